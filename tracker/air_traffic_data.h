#pragma once

#include <string>

namespace tarvel::kestrow {

// One traffic aircraft, from the service's traffic query or from an XTRAFFIC datagram. The
// text placeholders differ by feed: "N/C" from the service, "N/B" from the UDP feed. A plain
// value: it is replaced whole, never changed in place.
struct AirTrafficData {
    std::string icao_address;
    double latitude = 0.0;
    double longitude = 0.0;
    double altitude_ft = 0.0;
    double vertical_speed_ft_min = 0.0;
    int airborne_flag = 0;
    double heading_true = 0.0;
    // Ground speed.
    double velocity_knots = 0.0;
    std::string callsign;
    std::string squawk_code = "0000";
    std::string departure_airport;
    std::string arrival_airport;
    std::string airplane_model;
    std::string airplane_livery;
    std::string flightplan_route = "NO DATA";

    bool operator==(const AirTrafficData&) const = default;
};

// An empty record whose airport, model and livery texts say `placeholder` ("N/C" or "N/B")
// until its feed fills them in; squawk "0000" and route "NO DATA" as always.
inline AirTrafficData traffic_with_placeholders(const std::string& placeholder) {
    AirTrafficData data;
    data.departure_airport = placeholder;
    data.arrival_airport = placeholder;
    data.airplane_model = placeholder;
    data.airplane_livery = placeholder;
    return data;
}

}  // namespace tarvel::kestrow
