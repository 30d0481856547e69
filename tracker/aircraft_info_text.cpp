#include "tracker/aircraft_info_text.h"

#include <cmath>

#include "support/text.h"

namespace tarvel::kestrow {

namespace {

constexpr const char* EM_DASH = "\u2014";
constexpr const char* DEGREE = "\u00b0";
// The payload shows this much of the route, then "...".
constexpr size_t PAYLOAD_ROUTE_CHARS = 50;

std::string or_default(const std::string& value, const char* fallback) {
    return value.empty() ? std::string(fallback) : value;
}

std::string fixed_text(double value, int decimals) {
    return std::isfinite(value) ? format_fixed(value, decimals) : std::string(EM_DASH);
}

}  // namespace

std::string whole_number_text(double value) {
    if (!std::isfinite(value)) {
        return EM_DASH;
    }
    const double whole = std::trunc(value);
    // A small negative value truncates to minus zero, which would print as "-0".
    return format_fixed(whole == 0.0 ? 0.0 : whole, 0);
}

std::vector<InfoLine> aircraft_info_lines(const AirTrafficData& record,
                                          std::optional<int> distance_nm) {
    const std::string distance = distance_nm ? std::to_string(*distance_nm) + " NM" : EM_DASH;
    return {
        {"callsign_label", "Callsign: " + or_default(record.callsign, "N/A")},
        {"icao_label", "ICAO: " + record.icao_address},
        {"squawk_label", "Squawk: " + or_default(record.squawk_code, "0000")},
        {"lat_label", "Latitude: " + fixed_text(record.latitude, 6) + DEGREE},
        {"lon_label", "Longitude: " + fixed_text(record.longitude, 6) + DEGREE},
        {"dist_label", "Distance: " + distance},
        {"alt_label", "Altitude: " + whole_number_text(record.altitude_ft) + " ft"},
        {"heading_label", "Heading: " + whole_number_text(record.heading_true) + DEGREE},
        {"speed_label", "Ground Speed: " + whole_number_text(record.velocity_knots) + " kts"},
        {"vs_label",
         "Vertical Speed: " + whole_number_text(record.vertical_speed_ft_min) + " ft/min"},
    };
}

std::vector<std::string> flight_plan_lines(const AirTrafficData& record) {
    return {
        "Departure: " + record.departure_airport,
        "Arrival: " + record.arrival_airport,
        "Model: " + record.airplane_model,
        "Livery: " + record.airplane_livery,
    };
}

std::string route_box_text(const AirTrafficData& record) {
    return record.flightplan_route == "NO DATA" ? "No route data available"
                                                : record.flightplan_route;
}

std::string format_traffic_payload(const AirTrafficData& record) {
    const std::pair<const char*, std::string> lines[] = {
        {"ICAO Address:     ", record.icao_address},
        {"Latitude:        ", fixed_text(record.latitude, 6)},
        {"Longitude:       ", fixed_text(record.longitude, 6)},
        {"Altitude (ft):   ", fixed_text(record.altitude_ft, 1)},
        {"VS (ft/min):     ", fixed_text(record.vertical_speed_ft_min, 1)},
        {"Airborne:        ", std::to_string(record.airborne_flag)},
        {"Heading:         ", fixed_text(record.heading_true, 1) + DEGREE},
        {"Velocity (kts):  ", fixed_text(record.velocity_knots, 1)},
        {"Callsign:        ", or_default(record.callsign, "N/A")},
        {"Squawk:          ", or_default(record.squawk_code, "0000")},
        {"Departure:       ", record.departure_airport},
        {"Arrival:         ", record.arrival_airport},
        {"Model:           ", record.airplane_model},
        {"Livery:          ", record.airplane_livery},
        {"Route:           ",
         first_characters(record.flightplan_route, PAYLOAD_ROUTE_CHARS) + "..."},
    };
    std::string text;
    for (const auto& [label, value] : lines) {
        if (!text.empty()) {
            text += '\n';
        }
        text += label;
        text += value;
    }
    return text;
}

}  // namespace tarvel::kestrow
