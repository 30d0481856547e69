#include "tools/standin/service.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <future>
#include <thread>

#include "support/config_utils.h"
#include "support/testing/temp_dir.h"
#include "tools/standin/self_signed_certificate.h"

namespace tarvel::standin {
namespace {

using nlohmann::json;

const std::string KEY = "standin-test-key-alpha";
const std::string OTHER_KEY = "standin-test-key-bravo";

json with(json object, const char* key, json value) {
    object[key] = std::move(value);
    return object;
}

json position_at(double lat, double lon, double ground_speed = 110.0) {
    return {{"latitude", lat},
            {"longitude", lon},
            {"altitude", 4500.0},
            {"track", 90.0},
            {"ground_speed", ground_speed},
            {"vertical_speed", 500.0},
            {"timestamp", 1.7e9},
            {"squawk_code", "7000"}};
}

// A stand-in on a free loopback port with two known keys, its clock in the test's hand, and a
// plain HTTP client to talk to it.
class StandinTest : public ::testing::Test {
  protected:
    StandinTest() : service_(options()) {}

    ServiceOptions options() {
        ServiceOptions options;
        options.api_keys = {KEY, OTHER_KEY};
        options.clock = &clock_;
        return options;
    }

    void SetUp() override {
        service_.start();
        client_ = std::make_unique<httplib::Client>(service_.base_url());
        client_->set_read_timeout(5, 0);
        // One request before any test thread starts: the packaged httplib builds function-local
        // static regexes on first use, which ThreadSanitizer cannot see guarded when two
        // threads meet them first.
        client_->Get("/api/health");
        service_.clear_requests();
    }

    httplib::Headers key_headers(const std::string& key) const { return {{"X-API-Key", key}}; }

    httplib::Result get(const std::string& target, const std::string& key = KEY) {
        return key.empty() ? client_->Get(target) : client_->Get(target, key_headers(key));
    }
    httplib::Result put(const std::string& path, const std::string& body,
                        const std::string& key = KEY) {
        return client_->Put(path, key.empty() ? httplib::Headers{} : key_headers(key), body,
                            "application/json");
    }
    httplib::Result put(const std::string& path, const json& body, const std::string& key = KEY) {
        return put(path, body.dump(), key);
    }
    httplib::Result del(const std::string& path, const std::string& key = KEY) {
        return key.empty() ? client_->Delete(path) : client_->Delete(path, key_headers(key));
    }

    static json body_of(const httplib::Result& result) {
        return result ? json::parse(result->body, nullptr, false) : json();
    }

    json traffic(double lat, double lon, double radius, const std::string& key = KEY) {
        auto result =
            get("/api/traffic?lat=" + std::to_string(lat) + "&lon=" + std::to_string(lon) +
                    "&radius_miles=" + std::to_string(radius),
                key);
        EXPECT_TRUE(result && result->status == 200);
        return body_of(result);
    }

    ManualClock clock_;
    Service service_;
    std::unique_ptr<httplib::Client> client_;
};

TEST_F(StandinTest, HealthAndVersionAnswerWithoutKey) {
    clock_.advance(42.0);
    auto health = get("/api/health", "");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);
    EXPECT_EQ(health->get_header_value("Content-Type"), "application/json");
    EXPECT_DOUBLE_EQ(body_of(health)["uptime_seconds"].get<double>(), 42.0);

    auto version = get("/api/client/version?variant=beta", "");
    ASSERT_TRUE(version);
    EXPECT_EQ(version->status, 200);
    EXPECT_EQ(body_of(version)["latest_version"], "3.2.0");
    EXPECT_EQ(body_of(version)["variant"], "beta");

    service_.set_latest_version("3.3.1", "https://example.invalid/tarvel-3.3.1.zip");
    json newer = body_of(get("/api/client/version?variant=beta", ""));
    EXPECT_EQ(newer["latest_version"], "3.3.1");
    EXPECT_EQ(newer["download_url"], "https://example.invalid/tarvel-3.3.1.zip");
}

TEST_F(StandinTest, KeyedEndpointsRefuseMissingAndUnknownKeys) {
    struct Case {
        const char* method;
        const char* target;
    };
    const Case cases[] = {
        {"PUT", "/api/position"},
        {"DELETE", "/api/position"},
        {"PUT", "/api/flightplan"},
        {"GET", "/api/airport?icao_code=LOWG"},
        {"GET", "/api/traffic?lat=0&lon=0&radius_miles=10"},
    };
    for (const Case& c : cases) {
        for (const std::string key : {"", "not-a-known-key", "   "}) {
            std::string method = c.method;
            auto result = method == "GET"   ? get(c.target, key)
                          : method == "PUT" ? put(c.target, position_at(1, 1), key)
                                            : del(c.target, key);
            ASSERT_TRUE(result) << c.target;
            EXPECT_EQ(result->status, 401) << c.method << " " << c.target << " key '" << key << "'";
            EXPECT_TRUE(body_of(result)["detail"].is_string()) << c.target;
        }
    }
    EXPECT_FALSE(service_.pilots().pilot("not-a-known-key")) << "refused keys leave no trace";
}

TEST_F(StandinTest, TrafficHoldsEveryCurrentAircraftWithItsFlightPlan) {
    json plan = {{"departure_airport", "LOWG"}, {"arrival_airport", "LOWW"},
                 {"airplane_model", "DA40"},    {"airplane_livery", "Austrian"},
                 {"callsign", "OE-DXA"},        {"flightplan_route", "GRZ DCT VIE"}};
    auto registered = put("/api/flightplan", plan);
    ASSERT_TRUE(registered);
    EXPECT_EQ(registered->status, 200);
    EXPECT_TRUE(body_of(registered)["message"].is_string());
    ASSERT_EQ(put("/api/position", position_at(47.0, 15.4))->status, 200);
    ASSERT_EQ(put("/api/position", position_at(47.2, 15.6, 10.0), OTHER_KEY)->status, 200);

    json answer = traffic(47.1, 15.5, 50.0, OTHER_KEY);
    ASSERT_EQ(answer["traffic"].size(), 2u);
    EXPECT_EQ(answer["count"], 2);
    EXPECT_DOUBLE_EQ(answer["query"]["radius_miles"].get<double>(), 50.0);

    std::map<std::string, json> by_address;
    for (const json& aircraft : answer["traffic"]) {
        for (const char* field :
             {"icao_address", "latitude", "longitude", "altitude_ft", "vertical_speed_ft_min",
              "airborne_flag", "heading_true", "velocity_knots", "callsign"}) {
            EXPECT_TRUE(aircraft.contains(field)) << field;
        }
        by_address[aircraft["icao_address"]] = aircraft;
    }
    json own = by_address.at(*compute_own_icao(KEY));
    EXPECT_EQ(own["callsign"], "OE-DXA");
    EXPECT_EQ(own["departure_airport"], "LOWG");
    EXPECT_EQ(own["arrival_airport"], "LOWW");
    EXPECT_EQ(own["airplane_model"], "DA40");
    EXPECT_EQ(own["airplane_livery"], "Austrian");
    EXPECT_EQ(own["flightplan_route"], "GRZ DCT VIE");
    EXPECT_EQ(own["squawk_code"], "7000");
    EXPECT_EQ(own["airborne_flag"], 1);
    EXPECT_DOUBLE_EQ(own["altitude_ft"].get<double>(), 4500.0);
    EXPECT_DOUBLE_EQ(own["velocity_knots"].get<double>(), 110.0);

    json other = by_address.at(*compute_own_icao(OTHER_KEY));
    std::string assigned = other["callsign"];
    EXPECT_FALSE(assigned.empty());
    EXPECT_LE(assigned.size(), 8u);
    EXPECT_EQ(other["airborne_flag"], 0);
    EXPECT_FALSE(other.contains("departure_airport")) << "no flight plan registered";

    EXPECT_EQ(traffic(47.1, 15.5, 50.0, KEY)["traffic"].size(), 2u) << "own aircraft included";
    EXPECT_TRUE(traffic(-33.9, 151.2, 500.0)["traffic"].empty()) << "Sydney is far away";
}

TEST_F(StandinTest, FlightPlanWithoutCallsignGetsOneThatSurvivesWithdrawal) {
    auto registered = put("/api/flightplan", json{{"airplane_livery", "N/A"}});
    ASSERT_TRUE(registered);
    ASSERT_EQ(registered->status, 200);
    std::string callsign = body_of(registered)["callsign"];
    EXPECT_FALSE(callsign.empty());
    EXPECT_LE(callsign.size(), 8u);

    ASSERT_EQ(put("/api/position", position_at(10, 10))->status, 200);
    auto withdrawn = del("/api/position");
    ASSERT_TRUE(withdrawn);
    EXPECT_EQ(withdrawn->status, 200);
    EXPECT_TRUE(traffic(10, 10, 100)["traffic"].empty());

    ASSERT_EQ(put("/api/position", position_at(10, 10))->status, 200);
    json answer = traffic(10, 10, 100);
    ASSERT_EQ(answer["traffic"].size(), 1u);
    EXPECT_EQ(answer["traffic"][0]["callsign"], callsign);
}

TEST_F(StandinTest, PositionsWithoutUpdateLeaveTheTraffic) {
    ASSERT_EQ(put("/api/position", position_at(47, 15))->status, 200);
    clock_.advance(29.0);
    EXPECT_EQ(traffic(47, 15, 10)["traffic"].size(), 1u);
    EXPECT_EQ(body_of(get("/api/health", ""))["active_aircraft"], 1);
    clock_.advance(2.0);
    EXPECT_TRUE(traffic(47, 15, 10)["traffic"].empty());
    EXPECT_EQ(body_of(get("/api/health", ""))["active_aircraft"], 0);

    ASSERT_EQ(put("/api/position", position_at(47, 15))->status, 200);
    EXPECT_EQ(traffic(47, 15, 10)["traffic"].size(), 1u);
}

TEST_F(StandinTest, AirportLookup) {
    auto graz = get("/api/airport?icao_code=LOWG");
    ASSERT_TRUE(graz);
    EXPECT_EQ(graz->status, 200);
    EXPECT_EQ(body_of(graz)["elevation_ft"], 1115);
    EXPECT_EQ(body_of(get("/api/airport?icao_code=eddf"))["elevation_ft"], 364)
        << "codes are matched in any case";

    auto unknown = get("/api/airport?icao_code=ZZZZ");
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->status, 404);
    EXPECT_TRUE(body_of(unknown)["detail"].is_string());

    auto missing = get("/api/airport");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 422);
    EXPECT_TRUE(body_of(missing)["detail"].is_array());
}

TEST_F(StandinTest, FlightPlansWithUnknownAirportsAreRejected) {
    struct Case {
        json plan;
        int status;
    };
    const Case cases[] = {
        {{{"departure_airport", "ZZZZ"}, {"arrival_airport", "LOWW"}}, 400},
        {{{"departure_airport", "LOWG"}, {"arrival_airport", "QQQQ"}}, 400},
        {{{"departure_airport", ""}}, 400},
        {{{"departure_airport", "lowg"}, {"arrival_airport", "EDDM"}}, 200},
        {{{"departure_airport", 42}}, 422},
        {{{"callsign", json::array()}}, 422},
        {json::object(), 200},
    };
    for (const Case& c : cases) {
        auto result = put("/api/flightplan", c.plan);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, c.status) << c.plan.dump();
        if (c.status == 400) {
            std::string detail = body_of(result)["detail"];
            EXPECT_NE(detail.find("invalid airport code"), std::string::npos) << detail;
        }
    }
    auto not_json = put("/api/flightplan", std::string("departure=LOWG"));
    ASSERT_TRUE(not_json);
    EXPECT_EQ(not_json->status, 422);
}

TEST_F(StandinTest, MalformedPositionReportsAreRejected) {
    json seven_keys = position_at(1, 2);
    seven_keys.erase("squawk_code");
    json without_latitude = position_at(1, 2);
    without_latitude.erase("latitude");
    struct Case {
        const char* what;
        std::string body;
        int status;
    };
    const Case cases[] = {
        {"key check without squawk", seven_keys.dump(), 200},
        {"not JSON", "latitude=1", 422},
        {"an array", "[1, 2]", 422},
        {"no latitude", without_latitude.dump(), 422},
        {"latitude as text", with(position_at(1, 2), "latitude", "47.1").dump(), 422},
        {"latitude beyond the pole", position_at(91, 2).dump(), 422},
        {"longitude beyond 180", position_at(1, 181).dump(), 422},
        {"squawk with a letter", with(position_at(1, 2), "squawk_code", "12A4").dump(), 422},
        {"squawk of five digits", with(position_at(1, 2), "squawk_code", "12345").dump(), 422},
        {"squawk as a number", with(position_at(1, 2), "squawk_code", 7000).dump(), 422},
    };
    for (const Case& c : cases) {
        auto result = put("/api/position", c.body);
        ASSERT_TRUE(result) << c.what;
        EXPECT_EQ(result->status, c.status) << c.what;
        if (c.status == 422) {
            EXPECT_TRUE(body_of(result)["detail"].is_array()) << c.what;
        }
    }
}

TEST_F(StandinTest, TrafficQueriesNeedNumbers) {
    const char* targets[] = {
        "/api/traffic?lat=1&lon=2",
        "/api/traffic?lat=abc&lon=2&radius_miles=10",
        "/api/traffic?lat=1&lon=2&radius_miles=-5",
        "/api/traffic?lat=100&lon=2&radius_miles=5",
    };
    for (const char* target : targets) {
        auto result = get(target);
        ASSERT_TRUE(result) << target;
        EXPECT_EQ(result->status, 422) << target;
    }
    EXPECT_TRUE(traffic(0, 0, 12500.0)["traffic"].is_array());
}

TEST_F(StandinTest, UnknownPathsAndMethodsGetJsonErrors) {
    auto unknown = get("/api/nothing");
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->status, 404);
    EXPECT_EQ(body_of(unknown)["detail"], "Not Found");

    auto wrong = client_->Delete("/api/health");
    ASSERT_TRUE(wrong);
    EXPECT_EQ(wrong->status, 405);
    EXPECT_EQ(wrong->get_header_value("Allow"), "GET");
    EXPECT_TRUE(body_of(wrong)["detail"].is_string());
}

TEST_F(StandinTest, RequestLogKeepsOrderAndDetailsButNotTheKey) {
    get("/api/traffic?lat=47.5&lon=-15.25&radius_miles=100&note=a%20b%26c%3D%C3%BC");
    put("/api/position", position_at(47, 15));
    del("/api/position", "");
    ASSERT_TRUE(service_.wait_for_requests(3, 5.0));

    auto log = service_.requests();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_LT(log[0].sequence, log[1].sequence);

    EXPECT_EQ(log[0].method, "GET");
    EXPECT_EQ(log[0].path, "/api/traffic");
    EXPECT_EQ(log[0].raw_query, "lat=47.5&lon=-15.25&radius_miles=100&note=a%20b%26c%3D%C3%BC");
    std::vector<std::pair<std::string, std::string>> expected_query = {
        {"lat", "47.5"}, {"lon", "-15.25"}, {"radius_miles", "100"}, {"note", "a b&c=\xC3\xBC"}};
    EXPECT_EQ(log[0].query, expected_query);
    EXPECT_EQ(log[0].query_value("radius_miles"), "100");
    EXPECT_EQ(log[0].status, 200);

    EXPECT_EQ(log[1].method, "PUT");
    ASSERT_TRUE(log[1].json);
    EXPECT_EQ((*log[1].json)["squawk_code"], "7000");
    EXPECT_EQ(log[1].header("content-type"), "application/json");
    EXPECT_EQ(log[1].header("X-API-Key"), "***");
    EXPECT_TRUE(log[1].carries_api_key(KEY));
    EXPECT_FALSE(log[1].carries_api_key(OTHER_KEY));
    EXPECT_EQ(log[1].api_key_icao, *compute_own_icao(KEY));

    EXPECT_EQ(log[2].method, "DELETE");
    EXPECT_FALSE(log[2].has_api_key);
    EXPECT_FALSE(log[2].header("x-api-key"));
    EXPECT_EQ(log[2].status, 401);

    for (const auto& request : log) {
        for (const auto& [name, value] : request.headers) {
            EXPECT_EQ(value.find(KEY), std::string::npos) << name;
        }
        EXPECT_EQ(request.body.find(KEY), std::string::npos);
    }
    EXPECT_EQ(service_.requests_to("/api/position").size(), 2u);
    service_.clear_requests();
    EXPECT_TRUE(service_.requests().empty());
}

TEST_F(StandinTest, FaultsChangeTheChosenAnswers) {
    service_.set_fault("/api/traffic", Fault::answer(503));
    auto failing = get("/api/traffic?lat=0&lon=0&radius_miles=1");
    ASSERT_TRUE(failing);
    EXPECT_EQ(failing->status, 503);
    EXPECT_TRUE(body_of(failing)["detail"].is_string());
    EXPECT_EQ(get("/api/health", "")->status, 200) << "other paths answer as usual";

    Fault only_delete = Fault::answer(500);
    only_delete.method = "DELETE";
    service_.set_fault("/api/position", only_delete);
    EXPECT_EQ(put("/api/position", position_at(1, 1))->status, 200);
    EXPECT_EQ(del("/api/position")->status, 500);

    service_.set_fault("/api/health", Fault::text_body("<html>Bad Gateway</html>", 502));
    auto html = get("/api/health", "");
    ASSERT_TRUE(html);
    EXPECT_EQ(html->status, 502);
    EXPECT_EQ(html->body, "<html>Bad Gateway</html>");
    EXPECT_TRUE(json::parse(html->body, nullptr, false).is_discarded());

    Fault once = Fault::answer(429);
    once.remaining = 1;
    service_.set_fault("/api/client/version", once);
    EXPECT_EQ(get("/api/client/version?variant=beta", "")->status, 429);
    EXPECT_EQ(get("/api/client/version?variant=beta", "")->status, 200);

    service_.set_fault("*", Fault::redirect(307, "/api/health"));
    EXPECT_EQ(get("/api/traffic?lat=0&lon=0&radius_miles=1")->status, 503)
        << "the path's own fault wins over the every-path one";
    auto moved = get("/api/airport?icao_code=LOWG");
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->status, 307);
    EXPECT_EQ(moved->get_header_value("Location"), "/api/health");

    service_.clear_faults();
    EXPECT_EQ(get("/api/traffic?lat=0&lon=0&radius_miles=1")->status, 200);
    EXPECT_EQ(get("/api/airport?icao_code=LOWG")->status, 200);
}

TEST_F(StandinTest, DelayedAnswersComeLate) {
    service_.set_fault("/api/health", Fault::delay(0.3));
    auto started = std::chrono::steady_clock::now();
    auto result = get("/api/health", "");
    double waited_s =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    EXPECT_GE(waited_s, 0.3);
}

TEST_F(StandinTest, BlackHoleHoldsRequestsUntilReleasedOrStopped) {
    service_.set_fault("/api/health", Fault::black_hole_fault());
    client_->set_read_timeout(0, 300'000);
    EXPECT_FALSE(get("/api/health", "")) << "no answer within the client's time-out";
    ASSERT_EQ(service_.requests().size(), 1u);
    EXPECT_EQ(service_.requests()[0].status, 0) << "taken but never answered";

    // A held request is answered once the hole closes.
    auto held = std::async(std::launch::async, [this] {
        httplib::Client client(service_.base_url());
        client.set_read_timeout(10, 0);
        auto result = client.Get("/api/health");
        return result ? result->status : -1;
    });
    ASSERT_TRUE(service_.wait_for_requests(2, 5.0));
    service_.clear_fault("/api/health");
    EXPECT_EQ(held.get(), 200);

    // Stopping ends a held request too, rather than waiting for it forever.
    service_.set_fault("*", Fault::black_hole_fault());
    auto stopped = std::async(std::launch::async, [this] {
        httplib::Client client(service_.base_url());
        client.set_read_timeout(10, 0);
        return static_cast<bool>(client.Get("/api/traffic?lat=0&lon=0&radius_miles=1"));
    });
    ASSERT_TRUE(service_.wait_for_requests(3, 5.0));
    service_.stop();
    EXPECT_EQ(stopped.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_FALSE(service_.running());
}

TEST_F(StandinTest, OneShotBlackHoleHoldsOnlyTheFirstRequest) {
    Fault once = Fault::black_hole_fault();
    once.remaining = 1;
    service_.set_fault("/api/health", once);
    auto held = std::async(std::launch::async, [this] {
        httplib::Client client(service_.base_url());
        client.set_read_timeout(10, 0);
        auto result = client.Get("/api/health");
        return result ? result->status : -1;
    });
    ASSERT_TRUE(service_.wait_for_requests(1, 5.0));
    auto second = get("/api/health", "");
    ASSERT_TRUE(second) << "the second request passes";
    EXPECT_EQ(second->status, 200);
    EXPECT_EQ(held.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    service_.clear_faults();
    EXPECT_EQ(held.get(), 200);
}

TEST(StandinServiceTest, RequestLogCanKeepOnlyTheNewest) {
    ServiceOptions options;
    options.request_log_limit = 2;
    Service service(options);
    service.start();
    httplib::Client client(service.base_url());
    for (const char* path : {"/api/health", "/api/client/version", "/api/nothing"}) {
        client.Get(path);
    }
    EXPECT_TRUE(service.wait_for_requests(3, 5.0)) << "counts every arrival";
    auto log = service.requests();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].path, "/api/client/version");
    EXPECT_EQ(log[1].path, "/api/nothing");
    EXPECT_EQ(log[1].sequence, 3u);
}

TEST_F(StandinTest, RestartsOnTheSamePortWithItsState) {
    ASSERT_EQ(put("/api/position", position_at(5, 5))->status, 200);
    int port = service_.port();
    service_.stop();
    EXPECT_FALSE(get("/api/health", ""));
    EXPECT_EQ(service_.start(), port);
    client_ = std::make_unique<httplib::Client>(service_.base_url());
    EXPECT_EQ(traffic(5, 5, 10)["traffic"].size(), 1u);
}

class FixedTraffic : public TrafficSource {
  public:
    std::vector<TrafficAircraft> aircraft_at(double) override {
        TrafficAircraft near;
        near.icao_address = "ABC123";
        near.latitude = 47.05;
        near.longitude = 15.0;
        near.callsign = "SIM1";
        near.departure_airport = "LOWG";
        TrafficAircraft far = near;
        far.icao_address = "DEF456";
        far.latitude = 60.0;
        return {near, far};
    }
};

TEST_F(StandinTest, TrafficSourceAddsAircraftWithinTheRadius) {
    service_.set_traffic_source(std::make_shared<FixedTraffic>());
    ASSERT_EQ(put("/api/position", position_at(47.0, 15.0))->status, 200);
    json answer = traffic(47.0, 15.0, 20.0);
    ASSERT_EQ(answer["traffic"].size(), 2u);
    EXPECT_EQ(answer["traffic"][0]["icao_address"], *compute_own_icao(KEY)) << "nearest first";
    EXPECT_EQ(answer["traffic"][1]["icao_address"], "ABC123");
    EXPECT_EQ(answer["traffic"][1]["callsign"], "SIM1");
    EXPECT_EQ(answer["traffic"][1]["departure_airport"], "LOWG");
}

TEST(StandinServiceTest, AcceptAnyKeyAndKeysAddedLater) {
    ServiceOptions options;
    options.accept_any_key = true;
    Service open(options);
    open.start();
    httplib::Client client(open.base_url());
    auto result = client.Get("/api/airport?icao_code=LOWG", {{"X-API-Key", "whatever"}});
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    EXPECT_EQ(client.Get("/api/airport?icao_code=LOWG", {{"X-API-Key", " "}})->status, 401);

    Service closed;
    closed.start();
    httplib::Client other(closed.base_url());
    EXPECT_EQ(other.Get("/api/airport?icao_code=LOWG", {{"X-API-Key", "late"}})->status, 401);
    closed.add_api_key("late");
    EXPECT_EQ(other.Get("/api/airport?icao_code=LOWG", {{"X-API-Key", "late"}})->status, 200);
}

TEST(StandinServiceTest, RefusesOtherThanLoopbackAndBusyPorts) {
    for (const char* host : {"0.0.0.0", "192.168.1.10", "example.com", ""}) {
        ServiceOptions options;
        options.host = host;
        Service service(options);
        EXPECT_THROW(service.start(), std::runtime_error) << host;
    }
    Service first;
    int port = first.start();
    ServiceOptions same_port;
    same_port.port = port;
    Service second(same_port);
    EXPECT_THROW(second.start(), std::runtime_error);
    EXPECT_THROW(first.start(), std::runtime_error) << "already running";
}

TEST(StandinServiceTest, ServesHttpsWithTheGivenCertificate) {
    testing::TempDir dir;
    CertificateFiles files = write_self_signed_certificate(dir.path());
    ServiceOptions options;
    options.tls_cert_file = files.certificate;
    options.tls_key_file = files.private_key;
    Service service(options);
    service.start();
    ASSERT_EQ(service.base_url().rfind("https://127.0.0.1:", 0), 0u) << service.base_url();

    httplib::Client trusting(service.base_url());
    trusting.set_ca_cert_path(files.certificate.string());
    trusting.enable_server_certificate_verification(true);
    auto result = trusting.Get("/api/health");
    ASSERT_TRUE(result) << httplib::to_string(result.error());
    EXPECT_EQ(result->status, 200);

    ServiceOptions broken = options;
    broken.tls_key_file = dir.write("empty.pem", "");
    Service refused(broken);
    EXPECT_THROW(refused.start(), std::runtime_error);
    ServiceOptions half;
    half.tls_cert_file = files.certificate;
    Service incomplete(half);
    EXPECT_THROW(incomplete.start(), std::runtime_error);
}

}  // namespace
}  // namespace tarvel::standin
