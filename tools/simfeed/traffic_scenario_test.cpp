#include "tools/simfeed/traffic_scenario.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "support/terminal_debug.h"
#include "tools/simfeed/test_messages.h"
#include "tracker/control_tower.h"
#include "tracker/geodesy.h"

namespace tarvel::simfeed {
namespace {

Route default_route() {
    return Route(*find_airport("EDDH"), *find_airport("EKCH"));
}

// The record the traffic map makes of an XTRAFFIC datagram, which carries no model or livery.
kestrow::AirTrafficData as_udp_traffic(const std::string& datagram) {
    auto read = testing::read_xtraffic(datagram);
    EXPECT_TRUE(read) << datagram;
    kestrow::AirTrafficData data;
    data.icao_address = read->address;
    data.callsign = read->callsign;
    data.airplane_model = "N/B";
    data.airplane_livery = "N/B";
    return data;
}

class TrafficScenarioTest : public ::testing::Test {
  protected:
    // The tower test explains itself on the console; keep the test output readable.
    void SetUp() override { apply_cli_terminal_debug("none"); }
    void TearDown() override { reset_terminal_debug_for_testing(); }
};

TEST_F(TrafficScenarioTest, TowersAreRecognisedByTheMapAndAircraftAreNot) {
    const Route route = default_route();
    TrafficScenario scenario(route, 40, 4, 7);
    ASSERT_EQ(scenario.aircraft().size(), 40u);
    int towers = 0;
    for (std::size_t i = 0; i < scenario.aircraft().size(); ++i) {
        const TrafficReport report = scenario.report_at(i, 100.0);
        const bool tower = kestrow::is_control_tower(as_udp_traffic(format_xtraffic("S", report)));
        EXPECT_EQ(tower, scenario.aircraft()[i].path == TrafficPath::tower) << report.callsign;
        if (tower) {
            ++towers;
            EXPECT_FALSE(report.airborne);
            EXPECT_EQ(report.speed_kts, 0.0);
            EXPECT_LE(report.callsign.size(), 8u);
        }
    }
    EXPECT_EQ(towers, 4);
    EXPECT_EQ(scenario.aircraft()[0].callsign, "ATC_EDDH");
    EXPECT_EQ(scenario.aircraft()[1].callsign, "ATC_EKCH");
}

TEST_F(TrafficScenarioTest, CountsAreHeldToWhatCanBeMade) {
    const Route route = default_route();
    EXPECT_TRUE(TrafficScenario(route, 0, 5, 1).aircraft().empty());
    EXPECT_EQ(TrafficScenario(route, 3, 10, 1).aircraft().size(), 3u);
    EXPECT_EQ(TrafficScenario(route, -4, 0, 1).aircraft().size(), 0u);
    EXPECT_EQ(TrafficScenario(route, MAX_TRAFFIC_AIRCRAFT + 50, 0, 1).aircraft().size(),
              static_cast<std::size_t>(MAX_TRAFFIC_AIRCRAFT));
}

TEST_F(TrafficScenarioTest, ThousandsOfAircraftHaveDistinctAddressesAndCallsigns) {
    TrafficScenario scenario(default_route(), 5000, 100, 3);
    std::set<std::string> addresses, callsigns;
    for (const TrafficAircraft& plane : scenario.aircraft()) {
        addresses.insert(plane.icao_address);
        callsigns.insert(plane.callsign);
        EXPECT_EQ(plane.icao_address.size(), 6u);
        EXPECT_TRUE(is_valid_traffic_callsign(plane.callsign)) << plane.callsign;
    }
    EXPECT_EQ(addresses.size(), 5000u);
    EXPECT_EQ(callsigns.size(), 5000u);
}

TEST_F(TrafficScenarioTest, TrafficFliesBelievablyNearTheRoute) {
    const Route route = default_route();
    TrafficScenario scenario(route, 300, 2, 11);
    std::set<int> headings, altitudes, speeds;
    std::set<TrafficPath> paths;
    for (std::size_t i = 0; i < scenario.aircraft().size(); ++i) {
        paths.insert(scenario.aircraft()[i].path);
        for (double t : {0.0, 600.0, 1800.0}) {
            const TrafficReport r = scenario.report_at(i, t);
            ASSERT_TRUE(std::isfinite(r.latitude_deg) && std::isfinite(r.longitude_deg));
            // Within reach of the route: its length plus the spread of centres and legs.
            const RoutePoint middle = route.at(route.length_nm() / 2);
            EXPECT_LT(kestrow::haversine_nm(middle.position.lat, middle.position.lon,
                                            r.latitude_deg, r.longitude_deg),
                      route.length_nm() / 2 + 150.0)
                << r.callsign;
            EXPECT_GE(r.altitude_ft, -100.0);
            EXPECT_LE(r.altitude_ft, 45000.0);
            EXPECT_GE(r.heading_deg, 0.0);
            EXPECT_LT(r.heading_deg, 360.0);
            if (r.airborne) {
                EXPECT_GE(r.speed_kts, 100.0);
            }
            headings.insert(static_cast<int>(r.heading_deg) / 30);
            altitudes.insert(static_cast<int>(r.altitude_ft) / 5000);
            speeds.insert(static_cast<int>(r.speed_kts) / 50);
        }
    }
    EXPECT_EQ(paths.size(), 4u);
    EXPECT_EQ(headings.size(), 12u);
    EXPECT_GE(altitudes.size(), 7u);
    EXPECT_GE(speeds.size(), 6u);
}

TEST_F(TrafficScenarioTest, AircraftMoveAtTheirSpeedAndTheSeedRepeatsTheTraffic) {
    TrafficScenario first(default_route(), 50, 2, 5);
    TrafficScenario again(default_route(), 50, 2, 5);
    for (std::size_t i = 0; i < first.aircraft().size(); ++i) {
        const TrafficReport a = first.report_at(i, 1000.0);
        const TrafficReport b = again.report_at(i, 1000.0);
        EXPECT_EQ(format_xtraffic("S", a), format_xtraffic("S", b));
        const TrafficReport later = first.report_at(i, 1001.0);
        const double moved_nm = kestrow::haversine_nm(a.latitude_deg, a.longitude_deg,
                                                      later.latitude_deg, later.longitude_deg);
        EXPECT_LE(moved_nm, a.speed_kts / 3600.0 + 1e-6) << a.callsign;
    }
}

}  // namespace
}  // namespace tarvel::simfeed
