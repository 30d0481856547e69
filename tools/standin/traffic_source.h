#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tarvel::standin {

// One aircraft in the service's traffic answers, in the units of the traffic objects.
struct TrafficAircraft {
    std::string icao_address;
    double latitude = 0.0;
    double longitude = 0.0;
    double altitude_ft = 0.0;
    double vertical_speed_ft_min = 0.0;
    double heading_true = 0.0;
    double velocity_knots = 0.0;
    bool airborne = false;
    std::string callsign;
    // The optional fields are left out of the reply when absent, as the service does.
    std::optional<std::string> squawk_code;
    std::optional<std::string> departure_airport;
    std::optional<std::string> arrival_airport;
    std::optional<std::string> airplane_model;
    std::optional<std::string> airplane_livery;
    std::optional<std::string> flightplan_route;
    double last_update_s = 0.0;  // service time of the last position, seconds since the epoch
};

// The traffic object of GET /api/traffic.
nlohmann::json to_json(const TrafficAircraft& aircraft);

// Aircraft the service shows besides its users' own, for example simulated traffic. The
// service asks on every traffic request and applies the radius itself.
//
// Threads: aircraft_at is called from the service's request threads, possibly several at once.
class TrafficSource {
  public:
    virtual ~TrafficSource() = default;
    // The source's aircraft as they are at `now_s` (seconds since the epoch).
    virtual std::vector<TrafficAircraft> aircraft_at(double now_s) = 0;
};

}  // namespace tarvel::standin
