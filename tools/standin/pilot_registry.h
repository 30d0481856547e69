#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "support/clock.h"
#include "tools/standin/traffic_source.h"

namespace tarvel::standin {

// A position report as PUT /api/position carries it.
struct PositionReport {
    double latitude = 0.0;
    double longitude = 0.0;
    double altitude_ft = 0.0;
    double track_deg = 0.0;
    double ground_speed_kt = 0.0;
    double vertical_speed_fpm = 0.0;
    double timestamp = 0.0;  // the sender's clock
    std::optional<std::string> squawk_code;
};

// A flight plan as PUT /api/flightplan carries it; absent keys stay empty.
struct FlightPlan {
    std::optional<std::string> departure_airport;
    std::optional<std::string> arrival_airport;
    std::optional<std::string> airplane_model;
    std::optional<std::string> airplane_livery;
    std::optional<std::string> callsign;
    std::optional<std::string> flightplan_route;
};

// What the service holds for one API key.
struct Pilot {
    std::string icao_address;  // compute_own_icao of the key
    std::string callsign;      // the plan's, or one the service assigned
    std::optional<PositionReport> position;
    double position_time_s = 0.0;  // service time of the last report
    std::optional<FlightPlan> flight_plan;
};

// Ground speed from which an aircraft counts as airborne in the traffic answers.
inline constexpr double AIRBORNE_SPEED_KT = 50.0;

// Great-circle distance in statute miles on a sphere of the Earth's mean radius.
double great_circle_miles(double lat1_deg, double lon1_deg, double lat2_deg, double lon2_deg);

// The service's memory: positions and flight plans per API key, and the traffic around a point.
// Positions older than `stale_after_s` (service time) drop out of the traffic answers.
//
// Threads: every operation may be called from the service's request threads at once; the
// table is under `mutex_`. The traffic source is asked outside the lock.
class PilotRegistry {
  public:
    PilotRegistry(const Clock& clock, double stale_after_s);
    PilotRegistry(const PilotRegistry&) = delete;
    PilotRegistry& operator=(const PilotRegistry&) = delete;

    // Stores the key's latest position and returns the aircraft's callsign.
    std::string put_position(const std::string& api_key, const PositionReport& report);
    // Withdraws the key's position (its flight plan and callsign stay for the next report);
    // whether there was one.
    bool delete_position(const std::string& api_key);
    // Replaces the key's flight plan and returns the callsign in use: the plan's, or an
    // assigned one of at most 8 characters when the plan has none.
    std::string put_flight_plan(const std::string& api_key, const FlightPlan& plan);
    std::optional<Pilot> pilot(const std::string& api_key) const;

    // Every current aircraft within `radius_miles` of the point, nearest first, the users' own
    // and the traffic source's.
    std::vector<TrafficAircraft> traffic_within(double lat_deg, double lon_deg,
                                                double radius_miles) const;
    // How many users have a current position.
    std::size_t active_count() const;

    void set_traffic_source(std::shared_ptr<TrafficSource> source);

  private:
    Pilot& pilot_for(const std::string& api_key);
    std::string assigned_callsign(const std::string& api_key, const std::string& icao) const;
    bool is_current(const Pilot& pilot, double now_s) const;

    const Clock& clock_;
    const double stale_after_s_;
    mutable std::mutex mutex_;
    std::map<std::string, Pilot> pilots_;  // by API key
    std::shared_ptr<TrafficSource> source_;
};

}  // namespace tarvel::standin
