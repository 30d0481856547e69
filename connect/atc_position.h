#pragma once

#include <string>
#include <variant>

namespace tarvel {

// The five ATC position entries as typed.
struct AtcPositionEntries {
    std::string latitude;
    std::string longitude;
    std::string altitude;
    std::string heading;
    std::string ground_speed;
};

// A checked fixed tower position, as the uplink client reports it in ATC mode.
struct AtcPosition {
    double latitude = 0.0;        // degrees, -90 to 90
    double longitude = 0.0;       // degrees, -180 to 180
    double altitude = 0.0;        // feet
    double heading = 0.0;         // degrees, 0 to 360
    double ground_speed = 0.0;    // knots, not negative
    double vertical_speed = 0.0;  // feet per minute; a tower does not climb

    bool operator==(const AtcPosition&) const = default;
};

// Checks the entries field by field (latitude, longitude, altitude, heading, ground speed) and
// returns the position, or the reason for the first entry that fails, e.g. "Latitude is
// required", "Latitude must be between -90.0 and 90.0" or "Invalid number format: ...".
// Blank altitude, heading and ground speed count as 0.
std::variant<AtcPosition, std::string> check_atc_position(const AtcPositionEntries& entries);

}  // namespace tarvel
