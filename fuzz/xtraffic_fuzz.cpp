// The traffic datagram: a record, nothing or a conversion error; a record's flag is 0 or 1, its
// address a word and its callsign never empty.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "intake/simulator_messages.h"
#include "support/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        auto traffic = tarvel::_parse_traffic_data(text);
        if (!traffic) {
            return 0;
        }
        if ((traffic->airborne_flag != 0 && traffic->airborne_flag != 1) ||
            traffic->icao_address.empty() || traffic->callsign.empty() ||
            traffic->icao_address.find(',') != std::string::npos ||
            !std::isfinite(traffic->latitude) || !std::isfinite(traffic->longitude) ||
            !std::isfinite(traffic->altitude_ft) ||
            !std::isfinite(traffic->vertical_speed_ft_min) ||
            !std::isfinite(traffic->heading_true) || !std::isfinite(traffic->velocity_knots)) {
            std::abort();
        }
        // The same datagram with blanks around it reads the same.
        const std::string padded = " \t" + std::string(text) + "\r\n";
        if (tarvel::_parse_traffic_data(padded) != traffic) {
            std::abort();
        }
    } catch (const tarvel::FieldConversionError&) {
    }
    return 0;
}
