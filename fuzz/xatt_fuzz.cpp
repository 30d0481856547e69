// The attitude datagram: a record, nothing or a conversion error, never anything else.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "intake/simulator_messages.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        auto attitude = tarvel::_parse_attitude_data(text);
        if (attitude && (!std::isfinite(attitude->true_heading) ||
                         !std::isfinite(attitude->pitch) || !std::isfinite(attitude->roll))) {
            std::abort();
        }
    } catch (const tarvel::FieldConversionError&) {
    }
    return 0;
}
