#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarvel {

// UDP port on which Aerofly FS sends its position, attitude and identity datagrams.
inline constexpr int DEFAULT_AEROFLY_PORT = 49002;
// TCP port on which FSWidget answers position requests.
inline constexpr int FSWIDGET_PORT = 58585;
// The line that asks FSWidget for one position reply.
inline constexpr std::string_view FSWIDGET_REQUEST = "req_gmap_dat\n";

// Where a position record came from.
enum class DataSourceType { UDP, FSWIDGET };

// "udp" or "fswidget".
std::string_view data_source_type_value(DataSourceType type);
// The type whose value is `value`; nothing for any other text.
std::optional<DataSourceType> parse_data_source_type(std::string_view value);

// The own aircraft's position as one source reported it. Created whole for every accepted
// message and never changed afterwards.
struct GPSData {
    double latitude = 0.0;             // degrees
    double longitude = 0.0;            // degrees
    double altitude = 0.0;             // feet above mean sea level
    double track = 0.0;                // degrees true, over ground
    double magnetic_track = 0.0;       // degrees magnetic; 0.0 when the source lacks it
    double indicated_air_speed = 0.0;  // knots; 0.0 when the source lacks it
    double vertical_speed = 0.0;       // feet per minute; 0.0 when the source lacks it
    double ground_speed = 0.0;         // knots
    std::string raw_message;           // the cleaned message text the record was read from
    DataSourceType source_type = DataSourceType::UDP;

    bool operator==(const GPSData&) const = default;
};

}  // namespace tarvel
