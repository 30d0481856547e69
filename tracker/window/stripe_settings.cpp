#include "tracker/window/stripe_settings.h"

#include <cmath>
#include <variant>

#include "support/number_text.h"
#include "support/text.h"
#include "tracker/float_text.h"
#include "tracker/udp_receiver.h"

namespace tarvel::kestrow {

std::optional<double> read_number(std::string_view text) {
    const std::variant<double, std::string> parsed = parse_decimal_number(text);
    if (const double* value = std::get_if<double>(&parsed)) {
        return *value;
    }
    return std::nullopt;
}

double read_traffic_radius(std::string_view text) {
    if (trim(text).empty()) {
        return DEFAULT_TRAFFIC_RADIUS;
    }
    const std::optional<double> value = read_number(text);
    if (!value || !std::isfinite(*value) || *value <= 0.0 || *value > MAX_TRAFFIC_RADIUS) {
        return DEFAULT_TRAFFIC_RADIUS;
    }
    return *value;
}

PollIntervalReading read_poll_interval(std::string_view text) {
    if (trim(text).empty()) {
        return {HTTP_POLL_INTERVAL, false};
    }
    const std::optional<double> value = read_number(text);
    if (!value || !std::isfinite(*value)) {
        return {HTTP_POLL_INTERVAL, false};
    }
    if (*value < MIN_POLL_INTERVAL) {
        return {MIN_POLL_INTERVAL, true};
    }
    return {*value, false};
}

ObserverReading read_observer_position(std::string_view lat_text, std::string_view lon_text) {
    ObserverReading reading;
    if (trim(lat_text).empty() || trim(lon_text).empty()) {
        return reading;
    }
    const std::optional<double> lat = read_number(lat_text);
    const std::optional<double> lon = read_number(lon_text);
    if (!lat || !lon || !std::isfinite(*lat) || !std::isfinite(*lon)) {
        reading.error = "Error: Invalid lat/lon format";
        return reading;
    }
    if (*lat < -90.0 || *lat > 90.0) {
        reading.error = "Error: Latitude must be -90 to 90";
        return reading;
    }
    if (*lon < -180.0 || *lon > 180.0) {
        reading.error = "Error: Longitude must be -180 to 180";
        return reading;
    }
    reading.lat = lat;
    reading.lon = lon;
    return reading;
}

std::optional<double> read_embedded_radius(std::string_view text) {
    if (trim(text).empty()) {
        return DEFAULT_TRAFFIC_RADIUS;
    }
    const std::optional<double> value = read_number(text);
    if (!value || !std::isfinite(*value)) {
        return std::nullopt;
    }
    if (*value <= 0.0 || *value > MAX_TRAFFIC_RADIUS) {
        return DEFAULT_TRAFFIC_RADIUS;
    }
    return *value;
}

std::string radius_display_text(double radius) {
    std::string text = format_float(radius);
    if (std::isfinite(radius) && radius == std::trunc(radius) && text.size() > 2 &&
        text.compare(text.size() - 2, 2, ".0") == 0) {
        text.resize(text.size() - 2);
    }
    return text;
}

}  // namespace tarvel::kestrow
