// The own-position datagram: any text gives a record, nothing or a conversion error, and a
// record holds what the text says.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "intake/simulator_messages.h"
#include "support/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        auto gps = tarvel::parse_udp_gps_data(text);
        if (gps) {
            // Digits, "-" and "." only: every number is finite and the record keeps the text.
            if (!std::isfinite(gps->latitude) || !std::isfinite(gps->longitude) ||
                !std::isfinite(gps->altitude) || !std::isfinite(gps->track) ||
                !std::isfinite(gps->ground_speed) || gps->raw_message != tarvel::trim(text) ||
                !text.starts_with("XGPS") || gps->source_type != tarvel::DataSourceType::UDP) {
                std::abort();
            }
        }
    } catch (const tarvel::FieldConversionError&) {
    }
    return 0;
}
