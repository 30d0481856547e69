#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tools/simfeed/route.h"

namespace tarvel::simfeed {

// The parts of the scripted flight, in the order they are flown (taxi and ground come twice).
enum class ScriptedPhase { ground, taxi, takeoff, climb, cruise, descent, landing };

// "ground", "taxi", "take-off", "climb", "cruise", "descent" or "landing".
const char* phase_name(ScriptedPhase phase);

struct FlightSettings {
    // The flight-phase tracking of the suite expects 30000 ft unless the pilot plans another.
    double cruise_altitude_ft = 30000.0;
    double cruise_speed_kts = 450.0;
};

// One stretch of the flight with evenly changing ground speed and altitude.
struct ProfileSegment {
    ScriptedPhase phase = ScriptedPhase::ground;
    double start_s = 0.0;
    double duration_s = 0.0;
    double start_distance_nm = 0.0;
    double start_speed_kts = 0.0;
    double end_speed_kts = 0.0;
    double start_altitude_ft = 0.0;
    double end_altitude_ft = 0.0;
    bool airborne = false;

    double end_s() const { return start_s + duration_s; }
    double distance_nm() const;
    double vertical_speed_ft_min() const;
};

// The simulated aircraft at one moment, in the suite's units (feet, knots, degrees).
struct AircraftState {
    double time_s = 0.0;
    ScriptedPhase phase = ScriptedPhase::ground;
    std::size_t segment_index = 0;
    double distance_nm = 0.0;
    double latitude_deg = 0.0;
    double longitude_deg = 0.0;
    double altitude_ft = 0.0;
    double track_deg = 0.0;
    double magnetic_track_deg = 0.0;
    double heading_deg = 0.0;
    double ground_speed_kts = 0.0;
    double indicated_airspeed_kts = 0.0;
    double vertical_speed_ft_min = 0.0;
    double pitch_deg = 0.0;
    double roll_deg = 0.0;
    bool airborne = false;
};

// The whole scripted flight from parked at the departure airport to parked at the arrival
// airport, as a function of simulated time. Climb and descent steepen on short routes so that
// the cruise altitude is still reached.
class FlightProfile {
  public:
    // Throws std::invalid_argument when the flight cannot be flown: a cruise altitude less than
    // 3000 ft above either airport, a speed out of range, or a route too short to reach the
    // cruise altitude.
    FlightProfile(const Route& route, const FlightSettings& settings);

    const Route& route() const { return route_; }
    const FlightSettings& settings() const { return settings_; }
    const std::vector<ProfileSegment>& segments() const { return segments_; }
    double duration_s() const;

    // The state at `time_s`, held at the ends outside [0, duration_s()].
    AircraftState state_at(double time_s) const;

  private:
    Route route_;
    FlightSettings settings_;
    std::vector<ProfileSegment> segments_;
};

// Magnetic variation the scripted aircraft flies with (east positive).
inline constexpr double MAGNETIC_VARIATION_DEG = 3.0;

}  // namespace tarvel::simfeed
