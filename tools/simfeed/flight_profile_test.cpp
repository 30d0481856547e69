#include "tools/simfeed/flight_profile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "tracker/geodesy.h"

namespace tarvel::simfeed {
namespace {

Route route_between(const char* from, const char* to) {
    return Route(*find_airport(from), *find_airport(to));
}

std::vector<ScriptedPhase> phases_flown(const FlightProfile& profile, double step_s) {
    std::vector<ScriptedPhase> phases;
    for (double t = 0.0; t <= profile.duration_s() + step_s; t += step_s) {
        ScriptedPhase phase = profile.state_at(t).phase;
        if (phases.empty() || phases.back() != phase) {
            phases.push_back(phase);
        }
    }
    return phases;
}

TEST(FlightProfile, FliesEveryPartInOrder) {
    using P = ScriptedPhase;
    const std::vector<P> expected = {P::ground,  P::taxi,    P::takeoff, P::climb, P::cruise,
                                     P::descent, P::landing, P::taxi,    P::ground};
    for (auto [from, to] : {std::pair{"EDDH", "EKCH"}, std::pair{"LOWG", "LOWW"},
                            std::pair{"EGLL", "KSFO"}, std::pair{"NFFN", "PHNL"}}) {
        FlightProfile profile(route_between(from, to), FlightSettings{});
        EXPECT_EQ(phases_flown(profile, 1.0), expected) << from << " to " << to;
    }
}

TEST(FlightProfile, StartsAndEndsParkedAtTheAirports) {
    const Route route = route_between("EDDH", "EKCH");
    FlightProfile profile(route, FlightSettings{});
    const AircraftState first = profile.state_at(0.0);
    const AircraftState last = profile.state_at(profile.duration_s());
    EXPECT_EQ(first.ground_speed_kts, 0.0);
    EXPECT_EQ(last.ground_speed_kts, 0.0);
    EXPECT_EQ(first.altitude_ft, route.departure().elevation_ft);
    EXPECT_EQ(last.altitude_ft, route.arrival().elevation_ft);
    EXPECT_LT(
        kestrow::haversine_nm(first.latitude_deg, first.longitude_deg,
                              route.departure().latitude_deg, route.departure().longitude_deg),
        2.0);
    EXPECT_LT(kestrow::haversine_nm(last.latitude_deg, last.longitude_deg,
                                    route.arrival().latitude_deg, route.arrival().longitude_deg),
              2.0);
    // The landing roll ends at the arrival point: the route is flown, not cut short.
    for (const ProfileSegment& segment : profile.segments()) {
        if (segment.phase == ScriptedPhase::taxi && segment.start_distance_nm > 0) {
            EXPECT_NEAR(segment.start_distance_nm, route.length_nm(), 1e-6);
            break;
        }
    }
}

TEST(FlightProfile, MotionIsContinuousAndMatchesTheSpeed) {
    // Across the antimeridian too: Nadi to Honolulu.
    for (auto [from, to] : {std::pair{"EDDH", "EKCH"}, std::pair{"NFFN", "PHNL"}}) {
        FlightProfile profile(route_between(from, to), FlightSettings{});
        AircraftState previous = profile.state_at(0.0);
        for (double t = 1.0; t <= profile.duration_s(); t += 1.0) {
            const AircraftState state = profile.state_at(t);
            const double moved_nm =
                kestrow::haversine_nm(previous.latitude_deg, previous.longitude_deg,
                                      state.latitude_deg, state.longitude_deg);
            const double expected_nm =
                (previous.ground_speed_kts + state.ground_speed_kts) / 2.0 / 3600.0;
            ASSERT_NEAR(moved_nm, expected_nm, 0.002) << from << " at " << t;
            const double fastest_ft_min = std::max(std::abs(state.vertical_speed_ft_min),
                                                   std::abs(previous.vertical_speed_ft_min));
            ASSERT_LE(std::abs(state.altitude_ft - previous.altitude_ft),
                      fastest_ft_min / 60.0 + 1e-6)
                << from << " at " << t;
            ASSERT_GE(state.longitude_deg, -180.0);
            ASSERT_LT(state.longitude_deg, 180.0);
            ASSERT_GE(state.ground_speed_kts, 0.0);
            ASSERT_TRUE(state.ground_speed_kts > 0.0 || !state.airborne);
            previous = state;
        }
    }
}

TEST(FlightProfile, ShortHopsClimbSteeperButStillReachTheCruiseAltitude) {
    FlightProfile hop(route_between("LOWG", "LOWW"), FlightSettings{});
    FlightProfile longer(route_between("EDDF", "LOWW"), FlightSettings{});
    auto climb_rate = [](const FlightProfile& profile) {
        for (const ProfileSegment& segment : profile.segments()) {
            if (segment.phase == ScriptedPhase::climb) {
                return segment.vertical_speed_ft_min();
            }
        }
        return 0.0;
    };
    EXPECT_GT(climb_rate(hop), climb_rate(longer));
    EXPECT_NEAR(climb_rate(longer), 2200.0, 1.0);
    bool cruised = false;
    for (double t = 0; t < hop.duration_s(); t += 1.0) {
        cruised = cruised || hop.state_at(t).altitude_ft == 30000.0;
    }
    EXPECT_TRUE(cruised);
}

TEST(FlightProfile, FlightsThatCannotBeFlownAreRefused) {
    const Route hop = route_between("LOWG", "LOWW");
    EXPECT_THROW(FlightProfile(route_between("EDDH", "EDDH"), FlightSettings{}),
                 std::invalid_argument);
    const Route twenty_miles(Airport{"AAAA", "", 47.0, 15.0, 0},
                             Airport{"BBBB", "", 47.0 + 20.0 / 60.0, 15.0, 0});
    EXPECT_THROW(FlightProfile(twenty_miles, FlightSettings{}), std::invalid_argument);
    const Route forty_miles(Airport{"AAAA", "", 47.0, 15.0, 0},
                            Airport{"BBBB", "", 47.0 + 40.0 / 60.0, 15.0, 0});
    EXPECT_NO_THROW(FlightProfile(forty_miles, FlightSettings{5000, 250}));
    EXPECT_THROW(FlightProfile(hop, FlightSettings{3000, 450}), std::invalid_argument);
    EXPECT_THROW(FlightProfile(hop, FlightSettings{NAN, 450}), std::invalid_argument);
    EXPECT_THROW(FlightProfile(hop, FlightSettings{30000, 100}), std::invalid_argument);
    EXPECT_NO_THROW(FlightProfile(hop, FlightSettings{12000, 300}));
}

TEST(FlightProfile, StateIsHeldOutsideTheFlight) {
    FlightProfile profile(route_between("EDDH", "EKCH"), FlightSettings{});
    EXPECT_EQ(profile.state_at(-5).time_s, 0.0);
    EXPECT_EQ(profile.state_at(NAN).time_s, 0.0);
    EXPECT_EQ(profile.state_at(1e12).time_s, profile.duration_s());
}

}  // namespace
}  // namespace tarvel::simfeed
