#include "tracker/record_plausibility.h"

#include <cmath>
#include <cstdio>

namespace tarvel::kestrow {

namespace {

std::string number_text(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.10g", value);
    return text;
}

std::optional<std::string> not_finite(const char* name, double value) {
    if (std::isfinite(value)) {
        return std::nullopt;
    }
    return std::string(name) + " " + number_text(value) + " is not a number";
}

}  // namespace

std::optional<std::string> implausible_position(double latitude, double longitude,
                                                double altitude_ft) {
    if (auto why = not_finite("latitude", latitude)) {
        return why;
    }
    if (auto why = not_finite("longitude", longitude)) {
        return why;
    }
    if (auto why = not_finite("altitude", altitude_ft)) {
        return why;
    }
    if (std::abs(latitude) > 90.0) {
        return "latitude " + number_text(latitude) + " outside -90..90";
    }
    if (std::abs(longitude) > 180.0) {
        return "longitude " + number_text(longitude) + " outside -180..180";
    }
    if (std::abs(altitude_ft) > MAX_PLAUSIBLE_ALTITUDE_FT) {
        return "altitude " + number_text(altitude_ft) + " ft beyond 100000 ft";
    }
    return std::nullopt;
}

std::optional<std::string> implausible_value(const AirTrafficData& record) {
    if (auto why = implausible_position(record.latitude, record.longitude, record.altitude_ft)) {
        return why;
    }
    if (auto why = not_finite("heading", record.heading_true)) {
        return why;
    }
    if (auto why = not_finite("ground speed", record.velocity_knots)) {
        return why;
    }
    return not_finite("vertical speed", record.vertical_speed_ft_min);
}

RefusedRecords::RefusedRecords(Clock& clock, Outlet outlet)
    : limiter_(std::move(outlet), clock, 1, COLLAPSE_S) {}

void RefusedRecords::refuse(const std::string& what, const std::string& why) {
    ++total_;
    limiter_.print(KIND, "[DEBUG KESTROW] Refused " + what + ": " + why);
}

}  // namespace tarvel::kestrow
