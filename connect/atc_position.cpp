#include "connect/atc_position.h"

#include <optional>

#include "support/number_text.h"
#include "support/text.h"

namespace tarvel {
namespace {

// One entry read as a number: the value, or the reason it is not one. A blank entry gives
// `if_blank`, or "{name} is required" when the entry may not be blank.
struct Reading {
    double value = 0.0;
    std::optional<std::string> reason;
};

Reading read_entry(const std::string& text, const char* name, std::optional<double> if_blank) {
    const std::string trimmed = trim(text);
    if (trimmed.empty()) {
        if (if_blank) {
            return {*if_blank, std::nullopt};
        }
        return {0.0, std::string(name) + " is required"};
    }
    auto parsed = parse_decimal_number(trimmed);
    if (auto* message = std::get_if<std::string>(&parsed)) {
        return {0.0, "Invalid number format: " + *message};
    }
    return {std::get<double>(parsed), std::nullopt};
}

}  // namespace

std::variant<AtcPosition, std::string> check_atc_position(const AtcPositionEntries& entries) {
    AtcPosition position;

    const Reading latitude = read_entry(entries.latitude, "Latitude", std::nullopt);
    if (latitude.reason) {
        return *latitude.reason;
    }
    if (latitude.value < -90.0 || latitude.value > 90.0) {
        return std::string("Latitude must be between -90.0 and 90.0");
    }
    position.latitude = latitude.value;

    const Reading longitude = read_entry(entries.longitude, "Longitude", std::nullopt);
    if (longitude.reason) {
        return *longitude.reason;
    }
    if (longitude.value < -180.0 || longitude.value > 180.0) {
        return std::string("Longitude must be between -180.0 and 180.0");
    }
    position.longitude = longitude.value;

    const Reading altitude = read_entry(entries.altitude, "Altitude", 0.0);
    if (altitude.reason) {
        return *altitude.reason;
    }
    position.altitude = altitude.value;

    const Reading heading = read_entry(entries.heading, "Heading", 0.0);
    if (heading.reason) {
        return *heading.reason;
    }
    if (heading.value < 0.0 || heading.value > 360.0) {
        return std::string("Heading must be between 0.0 and 360.0");
    }
    position.heading = heading.value;

    const Reading ground_speed = read_entry(entries.ground_speed, "Ground speed", 0.0);
    if (ground_speed.reason) {
        return *ground_speed.reason;
    }
    if (ground_speed.value < 0.0) {
        return std::string("Ground speed must be >= 0.0");
    }
    position.ground_speed = ground_speed.value;

    position.vertical_speed = 0.0;
    return position;
}

}  // namespace tarvel
