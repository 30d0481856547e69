#include "tracker/aircraft_trails.h"

#include <gtest/gtest.h>

#include <memory>

namespace tarvel::kestrow {
namespace {

TrafficMap traffic_at(std::initializer_list<std::tuple<const char*, double, double>> aircraft) {
    TrafficMap traffic;
    for (const auto& [address, lat, lon] : aircraft) {
        AirTrafficData record;
        record.icao_address = address;
        record.latitude = lat;
        record.longitude = lon;
        traffic.insert_or_assign(address, std::make_shared<const AirTrafficData>(record));
    }
    return traffic;
}

TEST(AircraftTrails, KeepTenMinutesSpacedBoundedAndForgetAircraftThatLeave) {
    AircraftTrails trails;
    const double t0 = 1'700'000'000.0;
    // An hour of one refresh a second while one aircraft flies east.
    for (int s = 0; s <= 3600; ++s) {
        trails.update(traffic_at({{"AAAAAA", 53.0, 9.0 + s * 0.001}, {"BBBBBB", 50.0, 8.0}}),
                      t0 + s);
    }
    const std::deque<TrailFix>* moving = trails.trail("AAAAAA");
    ASSERT_NE(moving, nullptr);
    EXPECT_LE(moving->size(), AircraftTrails::MAX_FIXES);
    EXPECT_GE(moving->size(), 55u);
    EXPECT_LE(t0 + 3600 - moving->front().time_s, AircraftTrails::TRAIL_AGE_S);
    EXPECT_EQ(moving->back(), (TrailFix{t0 + 3600, 53.0, 9.0 + 3.6}))
        << "the newest fix is where the aircraft is";
    for (std::size_t i = 1; i + 1 < moving->size(); ++i) {
        EXPECT_GE((*moving)[i].time_s - (*moving)[i - 1].time_s, AircraftTrails::MIN_SPACING_S);
    }
    ASSERT_NE(trails.trail("BBBBBB"), nullptr);
    EXPECT_EQ(trails.trail("BBBBBB")->size(), 1u) << "standing still adds nothing";

    trails.update(traffic_at({{"BBBBBB", 50.0, 8.0}}), t0 + 3601);
    EXPECT_EQ(trails.trail("AAAAAA"), nullptr);
    EXPECT_EQ(trails.size(), 1u);
}

}  // namespace
}  // namespace tarvel::kestrow
