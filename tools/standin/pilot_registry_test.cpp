#include "tools/standin/pilot_registry.h"

#include <gtest/gtest.h>

#include <set>

#include "support/config_utils.h"

namespace tarvel::standin {
namespace {

PositionReport at(double lat, double lon, double ground_speed_kt = 120.0) {
    PositionReport report;
    report.latitude = lat;
    report.longitude = lon;
    report.altitude_ft = 5500.0;
    report.ground_speed_kt = ground_speed_kt;
    return report;
}

TEST(GreatCircleTest, KnownDistances) {
    struct Case {
        const char* what;
        double lat1, lon1, lat2, lon2, miles, tolerance;
    };
    const Case cases[] = {
        {"same point", 47.0, 15.0, 47.0, 15.0, 0.0, 1e-9},
        {"one degree of latitude", 47.0, 15.0, 48.0, 15.0, 69.094, 0.01},
        {"across the antimeridian", 0.0, 179.5, 0.0, -179.5, 69.094, 0.01},
        {"half the equator", 0.0, 0.0, 0.0, 180.0, 12436.94, 0.1},
        {"pole to pole", 90.0, 0.0, -90.0, 0.0, 12436.94, 0.1},
        {"Graz to Vienna", 46.9911, 15.4396, 48.1103, 16.5697, 93.58, 0.1},
        {"Heathrow to Kennedy", 51.4706, -0.4619, 40.6398, -73.7789, 3442.2, 1.0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(great_circle_miles(c.lat1, c.lon1, c.lat2, c.lon2), c.miles, c.tolerance)
            << c.what;
    }
}

TEST(PilotRegistryTest, TrafficIsWithinTheRadiusNearestFirst) {
    ManualClock clock;
    PilotRegistry registry(clock, 30.0);
    registry.put_position("far", at(49.0, 15.0));    // 138 miles north
    registry.put_position("near", at(47.5, 15.0));   // 35 miles
    registry.put_position("mid", at(48.0, 15.0));    // 69 miles
    registry.put_position("east", at(0.0, -179.5));  // 69 miles from (0, 179.5)

    auto traffic = registry.traffic_within(47.0, 15.0, 100.0);
    ASSERT_EQ(traffic.size(), 2u);
    EXPECT_EQ(traffic[0].icao_address, *compute_own_icao("near"));
    EXPECT_EQ(traffic[1].icao_address, *compute_own_icao("mid"));

    auto over_dateline = registry.traffic_within(0.0, 179.5, 100.0);
    ASSERT_EQ(over_dateline.size(), 1u);
    EXPECT_EQ(over_dateline[0].icao_address, *compute_own_icao("east"));
}

TEST(PilotRegistryTest, PositionsGoStaleButFlightPlansStay) {
    ManualClock clock;
    PilotRegistry registry(clock, 30.0);
    FlightPlan plan;
    plan.departure_airport = "LOWG";
    plan.callsign = "OE-KAT";
    registry.put_flight_plan("key", plan);
    registry.put_position("key", at(47.0, 15.4));

    clock.advance(30.0);
    EXPECT_EQ(registry.traffic_within(47.0, 15.4, 10.0).size(), 1u) << "30 s is still current";
    EXPECT_EQ(registry.active_count(), 1u);
    clock.advance(0.5);
    EXPECT_TRUE(registry.traffic_within(47.0, 15.4, 10.0).empty());
    EXPECT_EQ(registry.active_count(), 0u);

    registry.put_position("key", at(47.0, 15.4));
    auto traffic = registry.traffic_within(47.0, 15.4, 10.0);
    ASSERT_EQ(traffic.size(), 1u);
    EXPECT_EQ(traffic[0].callsign, "OE-KAT");
    EXPECT_EQ(traffic[0].departure_airport, "LOWG");
}

TEST(PilotRegistryTest, DeleteWithdrawsOnlyThePosition) {
    ManualClock clock;
    PilotRegistry registry(clock, 30.0);
    std::string callsign = registry.put_flight_plan("key", FlightPlan{});
    registry.put_position("key", at(10.0, 10.0));

    EXPECT_TRUE(registry.delete_position("key"));
    EXPECT_FALSE(registry.delete_position("key")) << "nothing left to withdraw";
    EXPECT_FALSE(registry.delete_position("never-seen"));
    EXPECT_TRUE(registry.traffic_within(10.0, 10.0, 12500.0).empty());

    EXPECT_EQ(registry.put_position("key", at(10.0, 10.0)), callsign);
}

TEST(PilotRegistryTest, AssignedCallsignsAreShortStableAndDistinct) {
    ManualClock clock;
    PilotRegistry registry(clock, 30.0);
    std::set<std::string> seen;
    for (int i = 0; i < 300; ++i) {
        std::string key = "key-" + std::to_string(i);
        std::string callsign = registry.put_position(key, at(0.0, 0.0));
        EXPECT_FALSE(callsign.empty());
        EXPECT_LE(callsign.size(), 8u) << callsign;
        EXPECT_TRUE(seen.insert(callsign).second) << "duplicate " << callsign;
        EXPECT_EQ(registry.put_flight_plan(key, FlightPlan{}), callsign) << "stable per key";
    }
    FlightPlan own;
    own.callsign = "  DLH4AB ";
    EXPECT_EQ(registry.put_flight_plan("key-7", own), "DLH4AB");
}

TEST(PilotRegistryTest, TrafficRecordCarriesPositionAndPlan) {
    ManualClock clock(1'700'000'000.0);
    PilotRegistry registry(clock, 30.0);
    FlightPlan plan;
    plan.departure_airport = "LOWG";
    plan.arrival_airport = "EDDM";
    plan.airplane_model = "C172";
    plan.airplane_livery = "N/A";
    plan.flightplan_route = "GRZ DCT MUN";
    registry.put_flight_plan("key", plan);
    PositionReport report = at(47.1, 15.2, 30.0);
    report.track_deg = 275.0;
    report.vertical_speed_fpm = -300.0;
    report.squawk_code = "7000";
    registry.put_position("key", report);
    registry.put_position("fast", at(47.1, 15.3, AIRBORNE_SPEED_KT));

    auto traffic = registry.traffic_within(47.1, 15.2, 50.0);
    ASSERT_EQ(traffic.size(), 2u);
    const TrafficAircraft& own = traffic[0];
    EXPECT_DOUBLE_EQ(own.latitude, 47.1);
    EXPECT_DOUBLE_EQ(own.altitude_ft, 5500.0);
    EXPECT_DOUBLE_EQ(own.heading_true, 275.0);
    EXPECT_DOUBLE_EQ(own.velocity_knots, 30.0);
    EXPECT_DOUBLE_EQ(own.vertical_speed_ft_min, -300.0);
    EXPECT_FALSE(own.airborne) << "30 kt is taxi speed";
    EXPECT_EQ(own.squawk_code, "7000");
    EXPECT_EQ(own.arrival_airport, "EDDM");
    EXPECT_EQ(own.airplane_model, "C172");
    EXPECT_EQ(own.flightplan_route, "GRZ DCT MUN");
    EXPECT_DOUBLE_EQ(own.last_update_s, 1'700'000'000.0);
    EXPECT_TRUE(traffic[1].airborne);
    EXPECT_FALSE(traffic[1].departure_airport) << "no flight plan, so no airports";
    EXPECT_FALSE(traffic[1].squawk_code);
}

}  // namespace
}  // namespace tarvel::standin
