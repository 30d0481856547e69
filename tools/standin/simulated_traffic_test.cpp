#include "tools/standin/simulated_traffic.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <set>

#include "tools/standin/service.h"
#include "tracker/control_tower.h"

namespace tarvel::standin {
namespace {

SimulatedTraffic make_traffic(int count, int towers) {
    return SimulatedTraffic(*simfeed::find_airport("EDDH"), *simfeed::find_airport("EKCH"), count,
                            towers);
}

TEST(SimulatedTraffic, UsersMoveWithTimeAndFileFlightPlans) {
    auto traffic = make_traffic(30, 3);
    auto now = traffic.aircraft_at(1'800'000'000.0);
    auto later = traffic.aircraft_at(1'800'000'060.0);
    ASSERT_EQ(now.size(), 30u);
    std::set<std::string> addresses;
    int towers = 0;
    int moved = 0;
    for (std::size_t i = 0; i < now.size(); ++i) {
        const auto& a = now[i];
        addresses.insert(a.icao_address);
        EXPECT_EQ(a.icao_address, later[i].icao_address);
        ASSERT_TRUE(a.squawk_code && a.departure_airport && a.arrival_airport);
        if (a.callsign.rfind("ATC_", 0) == 0) {
            ++towers;
            EXPECT_FALSE(a.airborne);
            EXPECT_EQ(a.velocity_knots, 0.0);
            EXPECT_EQ(*a.departure_airport, a.callsign.substr(4));
            // The map draws it as a tower only when the tower rule says so.
            ASSERT_TRUE(a.airplane_model && a.airplane_livery);
            EXPECT_EQ(*a.airplane_model, a.callsign.substr(4));
            kestrow::AirTrafficData record;
            record.callsign = a.callsign;
            record.airplane_model = *a.airplane_model;
            record.airplane_livery = *a.airplane_livery;
            testing::internal::CaptureStdout();
            EXPECT_TRUE(kestrow::is_control_tower(record)) << a.callsign;
            testing::internal::GetCapturedStdout();
        } else {
            EXPECT_TRUE(a.airplane_model && a.airplane_livery && a.flightplan_route);
            EXPECT_NE(*a.departure_airport, *a.arrival_airport);
            moved += a.latitude != later[i].latitude || a.longitude != later[i].longitude;
        }
        EXPECT_LT(std::abs(a.latitude - 54.6), 3.0) << "near the route";
    }
    EXPECT_EQ(addresses.size(), now.size());
    EXPECT_EQ(towers, 3);
    EXPECT_GT(moved, 20);
}

TEST(SimulatedTraffic, AppearsInTheServiceTrafficAnswers) {
    ServiceOptions options;
    options.api_keys = {"k"};
    Service service(options);
    service.start();
    service.set_traffic_source(std::make_shared<SimulatedTraffic>(make_traffic(12, 2)));
    httplib::Client http("127.0.0.1", service.port());
    httplib::Headers headers = {{"X-API-Key", "k"}};
    auto near = http.Get("/api/traffic?lat=53.63&lon=9.99&radius_miles=500", headers);
    ASSERT_TRUE(near);
    ASSERT_EQ(near->status, 200);
    auto body = nlohmann::json::parse(near->body);
    EXPECT_EQ(body["traffic"].size(), 12u);
    EXPECT_TRUE(body["traffic"][0].contains("squawk_code"));
    auto far = http.Get("/api/traffic?lat=-33.9&lon=151.2&radius_miles=50", headers);
    ASSERT_TRUE(far);
    EXPECT_EQ(nlohmann::json::parse(far->body)["traffic"].size(), 0u);
}

}  // namespace
}  // namespace tarvel::standin
