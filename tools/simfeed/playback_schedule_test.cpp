#include "tools/simfeed/playback_schedule.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tools/simfeed/datagram_format.h"
#include "tools/simfeed/test_messages.h"

namespace tarvel::simfeed {
namespace {

// The flight-phase rules the suite's uplink applies to each position it reports: speed in
// knots, altitude in feet MSL, the airports' elevations as the service knows them.
class PhaseRules {
  public:
    PhaseRules(double departure_ft, double arrival_ft, double cruise_ft = 30000.0)
        : departure_ft_(departure_ft), arrival_ft_(arrival_ft), cruise_ft_(cruise_ft) {}

    std::string step(double speed, double altitude) {
        const double ceiling = arrival_ft_ * 1.2 + 400.0;
        const double floor = cruise_ft_ * 0.9;
        const double top = cruise_ft_ * 1.1;
        if (speed == 0.0) {
            state_ = "ground";
        } else if (state_ == "ground") {
            state_ = speed > 60.0 ? "departing" : (speed > 0.0 ? "taxiing" : state_);
        } else if (state_ == "taxiing") {
            state_ = speed > 60.0 ? "departing" : state_;
        } else if (state_ == "departing") {
            state_ = altitude > departure_ft_ + 1000.0 ? "airborne" : state_;
        } else if (state_ == "airborne") {
            if (altitude <= ceiling && altitude < cruise_ft_ - 2000.0) {
                state_ = "descending";
            } else if (altitude > floor && altitude < top) {
                state_ = "cruising";
            }
        } else if (state_ == "cruising") {
            state_ = altitude < floor ? "descending" : state_;
        } else if (state_ == "descending") {
            state_ = altitude <= ceiling ? "landed" : state_;
        }
        return state_;
    }

  private:
    double departure_ft_, arrival_ft_, cruise_ft_;
    std::string state_ = "ground";
};

// The phases a listener sees that reads an XGPS datagram every `period_s` seconds of wall
// time, starting `offset_s` into the flight.
std::vector<std::string> phases_seen(const FlightProfile& profile, const PlaybackSchedule& schedule,
                                     PhaseRules rules, double period_s, double offset_s) {
    std::vector<std::string> seen;
    for (double wall = offset_s; wall <= schedule.wall_duration_s() + 2.0; wall += period_s) {
        const AircraftState state = profile.state_at(schedule.sim_time_at(wall));
        auto read = testing::read_xgps(format_xgps("Sim", state));
        EXPECT_TRUE(read);
        const std::string phase = rules.step(read->ground_speed_kts, read->altitude_ft);
        if (seen.empty() || seen.back() != phase) {
            seen.push_back(phase);
        }
    }
    return seen;
}

const std::vector<std::string> EVERY_PHASE = {"ground",   "taxiing",    "departing", "airborne",
                                              "cruising", "descending", "landed",    "ground"};

TEST(PlaybackSchedule, AOneMinuteFlightShowsEveryFlightPhaseToAOncePerSecondListener) {
    for (auto [from, to] : {std::pair{"EDDH", "EKCH"}, std::pair{"LOWG", "LOWW"}}) {
        const Airport departure = *find_airport(from);
        const Airport arrival = *find_airport(to);
        FlightProfile profile(Route(departure, arrival), FlightSettings{});
        const double compression = PlaybackSchedule::compression_for_duration(profile, 60.0, 3.0);
        PlaybackSchedule schedule(profile, compression, 3.0);
        EXPECT_NEAR(schedule.wall_duration_s(), 60.0, 0.5) << from;
        for (double period : {1.0, 1.1}) {
            for (double offset : {0.0, 0.35, 0.7}) {
                EXPECT_EQ(phases_seen(profile, schedule,
                                      PhaseRules(departure.elevation_ft, arrival.elevation_ft),
                                      period, offset),
                          EVERY_PHASE)
                    << from << " every " << period << " s from " << offset;
            }
        }
    }
}

TEST(PlaybackSchedule, DefaultRouteLandsEvenWhenTheServiceKnowsNoElevation) {
    FlightProfile profile(Route(*find_airport("EDDH"), *find_airport("EKCH")), FlightSettings{});
    PlaybackSchedule schedule(profile, PlaybackSchedule::compression_for_duration(profile, 60, 3),
                              3.0);
    EXPECT_EQ(phases_seen(profile, schedule, PhaseRules(0.0, 0.0), 1.0, 0.2), EVERY_PHASE);
}

TEST(PlaybackSchedule, RealTimeIsUntouchedByTheShortestDwell) {
    FlightProfile profile(Route(*find_airport("EDDH"), *find_airport("EKCH")), FlightSettings{});
    PlaybackSchedule real_time(profile, 1.0, 3.0);
    EXPECT_DOUBLE_EQ(real_time.wall_duration_s(), profile.duration_s());
    EXPECT_DOUBLE_EQ(real_time.sim_time_at(123.25), 123.25);
    EXPECT_EQ(real_time.sim_time_at(-1.0), 0.0);
    EXPECT_EQ(real_time.sim_time_at(1e9), profile.duration_s());

    PlaybackSchedule doubled(profile, 2.0, 0.0);
    EXPECT_DOUBLE_EQ(doubled.wall_duration_s(), profile.duration_s() / 2.0);
    EXPECT_DOUBLE_EQ(doubled.sim_time_at(100.0), 200.0);
}

TEST(PlaybackSchedule, StrongCompressionKeepsEverySegmentForTheDwell) {
    FlightProfile profile(Route(*find_airport("EDDH"), *find_airport("EKCH")), FlightSettings{});
    PlaybackSchedule schedule(profile, 1e6, 2.0);
    EXPECT_NEAR(schedule.wall_duration_s(), 2.0 * profile.segments().size(), 1e-6);
    // Simulated time never runs backwards.
    double previous = 0.0;
    for (double wall = 0.0; wall < schedule.wall_duration_s(); wall += 0.01) {
        const double sim = schedule.sim_time_at(wall);
        ASSERT_GE(sim, previous);
        previous = sim;
    }
    // Asking for less than the dwells allow gives the strongest compression.
    EXPECT_EQ(PlaybackSchedule::compression_for_duration(profile, 5.0, 2.0), 1e6);
    EXPECT_THROW(PlaybackSchedule(profile, 0.0, 1.0), std::invalid_argument);
    EXPECT_THROW(PlaybackSchedule(profile, -3.0, 1.0), std::invalid_argument);
}

}  // namespace
}  // namespace tarvel::simfeed
