// FSWidget's reply line: a record or nothing, never an error; a record's values are finite and
// it is not the placeholder.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "intake/simulator_messages.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::optional<tarvel::GPSData> gps;
    try {
        gps = tarvel::parse_fswidget_data(text);
    } catch (...) {
        std::abort();
    }
    if (!gps) {
        return 0;
    }
    for (double value :
         {gps->latitude, gps->longitude, gps->altitude, gps->track, gps->magnetic_track,
          gps->indicated_air_speed, gps->ground_speed, gps->vertical_speed}) {
        if (!std::isfinite(value)) {
            std::abort();
        }
    }
    if ((gps->latitude == 0 && gps->longitude == 0 && gps->altitude == 0 && gps->track == 0) ||
        gps->raw_message.find_first_of("\r\n") != std::string::npos ||
        gps->source_type != tarvel::DataSourceType::FSWIDGET) {
        std::abort();
    }
    return 0;
}
