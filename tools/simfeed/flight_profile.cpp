#include "tools/simfeed/flight_profile.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace tarvel::simfeed {

namespace {

constexpr double SECONDS_PER_HOUR = 3600.0;
constexpr double FEET_PER_NM = 6076.12;

// Ground and circuit figures of an airliner.
constexpr double PARKED_S = 30.0;
constexpr double TAXI_SPEED_KTS = 15.0;
constexpr double TAXI_START_S = 15.0;
constexpr double TAXI_OUT_S = 150.0;
constexpr double TAXI_IN_S = 120.0;
constexpr double TAXI_STOP_S = 10.0;
constexpr double ROTATE_SPEED_KTS = 150.0;
constexpr double TAKEOFF_ROLL_S = 35.0;
constexpr double INITIAL_CLIMB_SPEED_KTS = 180.0;
constexpr double INITIAL_CLIMB_HEIGHT_FT = 1500.0;
constexpr double INITIAL_CLIMB_RATE_FT_MIN = 2500.0;
constexpr double CLIMB_RATE_FT_MIN = 2200.0;
constexpr double DESCENT_RATE_FT_MIN = 2200.0;
constexpr double APPROACH_HEIGHT_FT = 3000.0;
constexpr double APPROACH_SPEED_KTS = 250.0;
constexpr double TOUCHDOWN_SPEED_KTS = 140.0;
constexpr double APPROACH_RATE_FT_MIN = 750.0;
constexpr double ROLLOUT_SPEED_KTS = 20.0;
constexpr double LANDING_ROLL_S = 30.0;
constexpr double TAXI_IN_START_S = 10.0;
// The cruise lasts at least this long, however short the route.
constexpr double MIN_CRUISE_S = 60.0;
// Climb and descent may steepen to this share of their normal duration, no further.
constexpr double MIN_CLIMB_SHARE = 0.25;
constexpr double MIN_CRUISE_CLEARANCE_FT = 3000.0;

double distance_nm(double start_kts, double end_kts, double duration_s) {
    return (start_kts + end_kts) / 2.0 * duration_s / SECONDS_PER_HOUR;
}

}  // namespace

const char* phase_name(ScriptedPhase phase) {
    switch (phase) {
        case ScriptedPhase::ground:
            return "ground";
        case ScriptedPhase::taxi:
            return "taxi";
        case ScriptedPhase::takeoff:
            return "take-off";
        case ScriptedPhase::climb:
            return "climb";
        case ScriptedPhase::cruise:
            return "cruise";
        case ScriptedPhase::descent:
            return "descent";
        case ScriptedPhase::landing:
            return "landing";
    }
    return "ground";
}

double ProfileSegment::distance_nm() const {
    return simfeed::distance_nm(start_speed_kts, end_speed_kts, duration_s);
}

double ProfileSegment::vertical_speed_ft_min() const {
    if (duration_s <= 0.0) {
        return 0.0;
    }
    return (end_altitude_ft - start_altitude_ft) / duration_s * 60.0;
}

FlightProfile::FlightProfile(const Route& route, const FlightSettings& settings)
    : route_(route), settings_(settings) {
    const double departure_ft = route.departure().elevation_ft;
    const double arrival_ft = route.arrival().elevation_ft;
    const double cruise_ft = settings.cruise_altitude_ft;
    const double cruise_kts = settings.cruise_speed_kts;
    if (!std::isfinite(cruise_ft) ||
        cruise_ft < std::max(departure_ft, arrival_ft) + MIN_CRUISE_CLEARANCE_FT ||
        cruise_ft > 60000.0) {
        throw std::invalid_argument(
            "the cruise altitude must lie between 3000 ft above the higher airport and 60000 ft");
    }
    if (!std::isfinite(cruise_kts) || cruise_kts < INITIAL_CLIMB_SPEED_KTS || cruise_kts > 700.0) {
        throw std::invalid_argument("the cruise speed must lie between 180 and 700 knots");
    }

    auto add = [this](ScriptedPhase phase, double duration_s, double start_kts, double end_kts,
                      double start_ft, double end_ft, bool airborne) {
        ProfileSegment segment;
        segment.phase = phase;
        segment.duration_s = duration_s;
        segment.start_speed_kts = start_kts;
        segment.end_speed_kts = end_kts;
        segment.start_altitude_ft = start_ft;
        segment.end_altitude_ft = end_ft;
        segment.airborne = airborne;
        segments_.push_back(segment);
    };
    using P = ScriptedPhase;
    const double initial_top_ft = departure_ft + INITIAL_CLIMB_HEIGHT_FT;
    const double approach_ft = arrival_ft + APPROACH_HEIGHT_FT;
    double climb_s = (cruise_ft - initial_top_ft) / CLIMB_RATE_FT_MIN * 60.0;
    double descent_s = (cruise_ft - approach_ft) / DESCENT_RATE_FT_MIN * 60.0;
    const double initial_climb_s = INITIAL_CLIMB_HEIGHT_FT / INITIAL_CLIMB_RATE_FT_MIN * 60.0;
    const double approach_s = APPROACH_HEIGHT_FT / APPROACH_RATE_FT_MIN * 60.0;

    // From the start of the take-off roll to the end of the landing roll the aircraft covers
    // the route; the cruise takes what climb and descent leave.
    const double fixed_nm =
        distance_nm(TAXI_SPEED_KTS, ROTATE_SPEED_KTS, TAKEOFF_ROLL_S) +
        distance_nm(ROTATE_SPEED_KTS, INITIAL_CLIMB_SPEED_KTS, initial_climb_s) +
        distance_nm(APPROACH_SPEED_KTS, TOUCHDOWN_SPEED_KTS, approach_s) +
        distance_nm(TOUCHDOWN_SPEED_KTS, ROLLOUT_SPEED_KTS, LANDING_ROLL_S);
    const double climb_nm = distance_nm(INITIAL_CLIMB_SPEED_KTS, cruise_kts, climb_s);
    const double descent_nm = distance_nm(cruise_kts, APPROACH_SPEED_KTS, descent_s);
    const double min_cruise_nm = cruise_kts * MIN_CRUISE_S / SECONDS_PER_HOUR;
    double cruise_nm = route.length_nm() - fixed_nm - climb_nm - descent_nm;
    if (cruise_nm < min_cruise_nm) {
        const double share =
            (route.length_nm() - fixed_nm - min_cruise_nm) / (climb_nm + descent_nm);
        if (share < MIN_CLIMB_SHARE) {
            const double needed_nm =
                fixed_nm + min_cruise_nm + MIN_CLIMB_SHARE * (climb_nm + descent_nm);
            throw std::invalid_argument(
                "the airports are " + std::to_string(static_cast<int>(route.length_nm())) +
                " NM apart; climbing to " + std::to_string(static_cast<int>(cruise_ft)) +
                " ft needs at least " + std::to_string(static_cast<int>(std::ceil(needed_nm))) +
                " NM: choose airports further apart or a lower cruise altitude");
        }
        climb_s *= share;
        descent_s *= share;
        cruise_nm = min_cruise_nm;
    }
    const double cruise_s = cruise_nm / cruise_kts * SECONDS_PER_HOUR;

    add(P::ground, PARKED_S, 0, 0, departure_ft, departure_ft, false);
    add(P::taxi, TAXI_START_S, 0, TAXI_SPEED_KTS, departure_ft, departure_ft, false);
    add(P::taxi, TAXI_OUT_S, TAXI_SPEED_KTS, TAXI_SPEED_KTS, departure_ft, departure_ft, false);
    const std::size_t takeoff_index = segments_.size();
    add(P::takeoff, TAKEOFF_ROLL_S, TAXI_SPEED_KTS, ROTATE_SPEED_KTS, departure_ft, departure_ft,
        false);
    add(P::takeoff, initial_climb_s, ROTATE_SPEED_KTS, INITIAL_CLIMB_SPEED_KTS, departure_ft,
        initial_top_ft, true);
    add(P::climb, climb_s, INITIAL_CLIMB_SPEED_KTS, cruise_kts, initial_top_ft, cruise_ft, true);
    add(P::cruise, cruise_s, cruise_kts, cruise_kts, cruise_ft, cruise_ft, true);
    add(P::descent, descent_s, cruise_kts, APPROACH_SPEED_KTS, cruise_ft, approach_ft, true);
    add(P::landing, approach_s, APPROACH_SPEED_KTS, TOUCHDOWN_SPEED_KTS, approach_ft, arrival_ft,
        true);
    add(P::landing, LANDING_ROLL_S, TOUCHDOWN_SPEED_KTS, ROLLOUT_SPEED_KTS, arrival_ft, arrival_ft,
        false);
    add(P::taxi, TAXI_IN_START_S, ROLLOUT_SPEED_KTS, TAXI_SPEED_KTS, arrival_ft, arrival_ft, false);
    add(P::taxi, TAXI_IN_S, TAXI_SPEED_KTS, TAXI_SPEED_KTS, arrival_ft, arrival_ft, false);
    add(P::taxi, TAXI_STOP_S, TAXI_SPEED_KTS, 0, arrival_ft, arrival_ft, false);
    add(P::ground, PARKED_S, 0, 0, arrival_ft, arrival_ft, false);

    // Times run from the start; distances from the start of the take-off roll, so that the
    // taxi out ends at the departure point.
    double taxi_out_nm = 0.0;
    for (std::size_t i = 0; i < takeoff_index; ++i) {
        taxi_out_nm += segments_[i].distance_nm();
    }
    double time_s = 0.0;
    double at_nm = -taxi_out_nm;
    for (ProfileSegment& segment : segments_) {
        segment.start_s = time_s;
        segment.start_distance_nm = at_nm;
        time_s += segment.duration_s;
        at_nm += segment.distance_nm();
    }
}

double FlightProfile::duration_s() const {
    return segments_.back().end_s();
}

AircraftState FlightProfile::state_at(double time_s) const {
    const double t = std::clamp(std::isfinite(time_s) ? time_s : 0.0, 0.0, duration_s());
    std::size_t index = 0;
    while (index + 1 < segments_.size() && t >= segments_[index].end_s()) {
        ++index;
    }
    const ProfileSegment& segment = segments_[index];
    const double into_s = std::min(t - segment.start_s, segment.duration_s);
    const double share = segment.duration_s > 0.0 ? into_s / segment.duration_s : 1.0;
    const double speed_change = segment.end_speed_kts - segment.start_speed_kts;

    AircraftState state;
    state.time_s = t;
    state.phase = segment.phase;
    state.segment_index = index;
    state.ground_speed_kts = segment.start_speed_kts + speed_change * share;
    state.distance_nm =
        segment.start_distance_nm +
        (segment.start_speed_kts * into_s + speed_change * into_s * share / 2.0) / SECONDS_PER_HOUR;
    state.altitude_ft =
        segment.start_altitude_ft + (segment.end_altitude_ft - segment.start_altitude_ft) * share;
    state.vertical_speed_ft_min = segment.vertical_speed_ft_min();
    state.airborne = segment.airborne;

    const RoutePoint point = route_.at(state.distance_nm);
    state.latitude_deg = point.position.lat;
    state.longitude_deg = point.position.lon;
    state.track_deg = point.track_deg;
    state.heading_deg = point.track_deg;
    state.magnetic_track_deg = normalize_deg(point.track_deg - MAGNETIC_VARIATION_DEG);
    if (state.airborne) {
        // True airspeed grows about 2 % per 1000 ft over the indicated one; no wind.
        state.indicated_airspeed_kts =
            state.ground_speed_kts / (1.0 + 0.02 * std::max(0.0, state.altitude_ft) / 1000.0);
        const double climb_angle_deg =
            std::atan2(state.vertical_speed_ft_min / 60.0,
                       state.ground_speed_kts * FEET_PER_NM / SECONDS_PER_HOUR) *
            180.0 / std::numbers::pi;
        state.pitch_deg = climb_angle_deg + 2.5;
    } else {
        state.indicated_airspeed_kts = state.ground_speed_kts;
    }
    return state;
}

}  // namespace tarvel::simfeed
