#include "uplink/tarvel_client.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "support/clock.h"
#include "support/config_utils.h"
#include "support/net_socket.h"
#include "support/testing/eventually.h"
#include "support/testing/standin_service.h"
#include "support/testing/temp_dir.h"
#include "tools/standin/service.h"

namespace tarvel {
namespace {

using namespace std::chrono_literals;

constexpr const char* KEY = "test-key-1";

using testing::eventually;

std::string xgps(double lon, double lat, double alt_m, double track, double speed_ms) {
    return "XGPSTest," + std::to_string(lon) + "," + std::to_string(lat) + "," +
           std::to_string(alt_m) + "," + std::to_string(track) + "," + std::to_string(speed_ms);
}

// A stand-in service, a simulator data source on a system-chosen port and a sender that plays
// the simulator, all on loopback. The client runs on a manual clock, so the send loop's seconds
// pass as fast as it runs; the source judges freshness in real seconds unless a test hands it
// the manual clock too.
class UplinkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        service = testing::start_standin_with_key(KEY);
        use_source(system_clock());
        set_base_dir_for_testing(program_dir.path().string());
    }
    void TearDown() override {
        client.reset();
        source->stop();
        set_base_dir_for_testing(std::nullopt);
    }

    void use_source(Clock& source_clock) {
        if (source) {
            source->stop();
        }
        source = std::make_shared<SimulatorDataSource>(DataSourceType::UDP, 0, "localhost",
                                                       FSWIDGET_PORT, false, source_clock);
        source->start();
    }

    TarvelClientOptions options() const {
        TarvelClientOptions o;
        o.api_key = KEY;
        o.server_url = service->base_url() + "//";
        o.data_source = source;
        return o;
    }

    void make_client(TarvelClientOptions o) {
        client = std::make_unique<TarvelClient>(std::move(o), clock);
    }

    // Sends one XGPS datagram and waits until the source has it.
    void fly(double lon, double lat, double alt_m, double track = 90.5, double speed_ms = 0.0) {
        auto before = source->messages_received();
        simulator.send_to(xgps(lon, lat, alt_m, track, speed_ms), "127.0.0.1", source->udp_port());
        ASSERT_TRUE(eventually([&] { return source->messages_received() > before; }));
    }

    // Waits until the client has made `count` successful reports in all.
    bool reports(int count) {
        return eventually([&] { return client->messages_sent() >= count; });
    }

    std::vector<std::string> request_lines() const {
        std::vector<std::string> lines;
        for (const auto& r : service->requests()) {
            lines.push_back(r.method + " " + r.path);
        }
        return lines;
    }

    ManualClock clock;
    testing::TempDir program_dir;
    std::unique_ptr<standin::Service> service;
    std::shared_ptr<SimulatorDataSource> source;
    UdpSocket simulator;
    std::unique_ptr<TarvelClient> client;
};

TEST_F(UplinkTest, ConnectSequenceReportsAndWithdrawsAtStop) {
    auto o = options();
    o.departure_airport = "eddh";
    o.arrival_airport = "EKCH";
    make_client(o);
    EXPECT_EQ(client->server_url(), service->base_url());
    EXPECT_EQ(client->api_url(), service->base_url() + "/api/position");
    client->start();
    fly(9.99, 53.63, 16.0);
    ASSERT_TRUE(reports(3));
    client->stop();
    EXPECT_TRUE(source->running()) << "a shared source is left running";

    auto lines = request_lines();
    ASSERT_GE(lines.size(), 8u);
    std::vector<std::string> head(lines.begin(), lines.begin() + 6);
    EXPECT_EQ(head, (std::vector<std::string>{"GET /api/health", "PUT /api/flightplan",
                                              "PUT /api/position", "GET /api/airport",
                                              "GET /api/airport", "PUT /api/position"}));
    EXPECT_EQ(lines.back(), "DELETE /api/position");
    auto airports = service->requests_to("/api/airport");
    ASSERT_EQ(airports.size(), 2u);
    EXPECT_EQ(airports[0].query_value("icao_code"), "eddh");  // as typed, departure first
    EXPECT_EQ(airports[1].query_value("icao_code"), "EKCH");

    for (const auto& r : service->requests()) {
        EXPECT_TRUE(r.carries_api_key(KEY)) << r.method << " " << r.path;
        EXPECT_EQ(r.header("content-type"), "application/json");
    }
    auto positions = service->requests_to("/api/position");
    const nlohmann::json initial = *positions[0].json;
    EXPECT_EQ(initial["latitude"], 0.0);
    EXPECT_EQ(initial["squawk_code"], "0000");
    const nlohmann::json report = *positions[1].json;
    // All eight keys, in the order the service documents them.
    std::vector<std::string> keys;
    auto ordered = nlohmann::ordered_json::parse(positions[1].body);
    for (auto it = ordered.begin(); it != ordered.end(); ++it) {
        keys.push_back(it.key());
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"latitude", "longitude", "altitude", "track",
                                              "ground_speed", "vertical_speed", "timestamp",
                                              "squawk_code"}));
    EXPECT_NEAR(report["altitude"].get<double>(), 16.0 * 3.28084, 1e-6);
    EXPECT_NEAR(report["latitude"].get<double>(), 53.63, 1e-9);
}

TEST_F(UplinkTest, SuccessfulReportsAreAtLeastOneSecondApart) {
    make_client(options());
    client->start();
    fly(9.99, 53.63, 16.0);
    ASSERT_TRUE(reports(4));
    client->stop();
    auto positions = service->requests_to("/api/position");
    for (size_t i = 2; i < positions.size() && i < 5; ++i) {
        double gap = (*positions[i].json)["timestamp"].get<double>() -
                     (*positions[i - 1].json)["timestamp"].get<double>();
        EXPECT_GE(gap, UPDATE_INTERVAL);
        EXPECT_LT(gap, UPDATE_INTERVAL + 0.15);
    }
}

TEST_F(UplinkTest, StaleDataIsWithdrawnOncePerSilence) {
    auto count_deletes = [&] {
        int n = 0;
        for (const auto& r : service->requests()) {
            n += r.method == "DELETE";
        }
        return n;
    };
    use_source(clock);
    make_client(options());
    client->start();
    fly(9.99, 53.63, 16.0);
    // Five silent seconds on the client's clock give one withdrawal, and a long silence no more.
    ASSERT_TRUE(eventually([&] { return count_deletes() == 1; }));
    double silent_until = clock.now() + 30.0;
    ASSERT_TRUE(eventually([&] { return clock.now() > silent_until; }));
    EXPECT_EQ(count_deletes(), 1);

    // Data returns: reporting resumes at once; a second silence sends a second withdrawal.
    int sent = client->messages_sent();
    fly(10.0, 53.7, 300.0);
    ASSERT_TRUE(reports(sent + 1));
    ASSERT_TRUE(eventually([&] { return count_deletes() == 2; }));
    client->stop();
    EXPECT_EQ(count_deletes(), 3);  // and the final one at stop
}

// An outage gets one attempt a second at most, then fewer: the wait doubles up to 10 s. Each
// attempt is counted; the first success brings back the once-a-second cadence.
TEST_F(UplinkTest, FailingReportsBackOffAndTheFirstSuccessRestoresTheCadence) {
    standin::Fault outage = standin::Fault::answer(503);
    outage.method = "PUT";
    service->set_fault("/api/position", outage);
    make_client(options());
    ::testing::internal::CaptureStdout();
    client->start();
    fly(9.99, 53.63, 16.0);
    ASSERT_TRUE(eventually([&] { return client->http_errors() >= 8; }));
    ReportStatus failing = client->report_status();
    EXPECT_GE(failing.consecutive_failures, 7);
    EXPECT_NE(failing.last_reason.find("503"), std::string::npos) << failing.last_reason;
    EXPECT_EQ(failing.retry_delay_s, RETRY_BACKOFF_MAX);

    service->clear_faults();
    ASSERT_TRUE(reports(3));
    client->stop();
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(client->report_status().consecutive_failures, 0);
    EXPECT_EQ(client->report_status().last_reason, "");

    struct Attempt {
        double stamp;
        bool ok;
    };
    std::vector<Attempt> attempts;  // every attempt after the initial report
    for (const auto& r : service->requests_to("/api/position")) {
        if (r.method == "PUT") {
            attempts.push_back({(*r.json)["timestamp"].get<double>(), r.status == 200});
        }
    }
    attempts.erase(attempts.begin());
    const auto first_success = static_cast<size_t>(
        std::find_if(attempts.begin(), attempts.end(), [](const Attempt& a) { return a.ok; }) -
        attempts.begin());
    const int errors = static_cast<int>(first_success);
    EXPECT_EQ(client->http_errors(), errors);
    ASSERT_GE(first_success, 7u);
    ASSERT_GE(attempts.size(), first_success + 3);
    const double expected[] = {1, 2, 4, 8, 10, 10};
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_NEAR(attempts[i + 1].stamp - attempts[i].stamp, expected[i], 0.15)
            << "after failure " << i + 1;
    }
    // The success came within one wait of the recovery, and the next report a second later.
    EXPECT_LE(attempts[first_success].stamp - attempts[first_success - 1].stamp,
              RETRY_BACKOFF_MAX + 0.15);
    EXPECT_NEAR(attempts[first_success + 1].stamp - attempts[first_success].stamp, UPDATE_INTERVAL,
                0.15);
    EXPECT_EQ(service->requests_to("/api/airport").size(), 0u);  // no airports given
    // One pair of error lines per attempt, not per pass.
    size_t error_lines = 0;
    for (auto at = out.find("HTTP error sending position"); at != std::string::npos;
         at = out.find("HTTP error sending position", at + 1)) {
        ++error_lines;
    }
    EXPECT_EQ(error_lines, static_cast<size_t>(errors));
}

TEST_F(UplinkTest, FailedAirportLookupsAreNotRetried) {
    auto o = options();
    o.departure_airport = "ZZZZ";
    o.arrival_airport = "EKCH";
    make_client(o);
    ::testing::internal::CaptureStdout();
    client->start();
    fly(9.99, 53.63, 16.0);
    ASSERT_TRUE(reports(4));
    client->stop();
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(service->requests_to("/api/airport").size(), 2u);
    EXPECT_NE(out.find("Airport ZZZZ not found in server database"), std::string::npos);
    EXPECT_NE(
        out.find("Warning: Airport ZZZZ not found in server database, using default altitude 0"),
        std::string::npos);
    EXPECT_NE(out.find("Airport EKCH elevation: 17 ft (from API)"), std::string::npos);
}

TEST_F(UplinkTest, SquawkChangeReachesTheNextReport) {
    auto o = options();
    o.squawk_code = "12";
    make_client(o);
    EXPECT_EQ(client->squawk_code(), "0012");
    client->start();
    fly(9.99, 53.63, 16.0);
    ASSERT_TRUE(reports(2));
    client->update_squawk_code("7700");
    int sent = client->messages_sent();
    ASSERT_TRUE(reports(sent + 2));
    client->stop();
    std::vector<std::string> squawks;
    for (const auto& r : service->requests_to("/api/position")) {
        if (r.method == "PUT") {
            squawks.push_back((*r.json)["squawk_code"].get<std::string>());
        }
    }
    ASSERT_GE(squawks.size(), 3u);
    EXPECT_EQ(squawks[1], "0012");
    EXPECT_EQ(squawks.back(), "7700");
}

struct FlightPlanCase {
    const char* name;
    TarvelClientOptions (*adjust)(TarvelClientOptions);
    nlohmann::json expected;
};

TEST_F(UplinkTest, FlightPlanKeysInBothModes) {
    const FlightPlanCase cases[] = {
        {"nothing given", [](TarvelClientOptions o) { return o; }, {{"airplane_livery", "N/A"}}},
        {"everything given",
         [](TarvelClientOptions o) {
             o.departure_airport = "eddf";
             o.arrival_airport = "lowg";
             o.airplane_model = "Airbus A320";
             o.airplane_livery = "  Lufthansa ";
             o.callsign = "DLH123";
             o.flightplan_route = "EDDF, DCT - LOWG";
             return o;
         },
         {{"departure_airport", "EDDF"},
          {"arrival_airport", "LOWG"},
          {"airplane_model", "Airbus A320"},
          {"airplane_livery", "Lufthansa"},
          {"callsign", "DLH123"},
          {"flightplan_route", "EDDF DCT  LOWG"}}},
        {"ATC mode with an airport code as model",
         [](TarvelClientOptions o) {
             o.atc_mode_enabled = true;
             o.atc_latitude = 47.0;
             o.atc_longitude = 15.4;
             o.departure_airport = "EDDF";
             o.airplane_model = "lowg";
             o.flightplan_route = "";
             return o;
         },
         {{"departure_airport", "LOWG"},
          {"arrival_airport", "LOWG"},
          {"airplane_model", "lowg"},
          {"airplane_livery", "N/A"},
          {"flightplan_route", "NO DATA"}}},
        {"ATC mode with a model that is no airport code",
         [](TarvelClientOptions o) {
             o.atc_mode_enabled = true;
             o.atc_latitude = 47.0;
             o.atc_longitude = 15.4;
             o.departure_airport = "EDDF";
             o.arrival_airport = "LOWG";
             o.airplane_model = "Tower1";
             return o;
         },
         {{"airplane_model", "Tower1"}, {"airplane_livery", "N/A"}}},
    };
    for (const auto& c : cases) {
        service->clear_requests();
        TarvelClient plan_client(c.adjust(options()), clock);
        EXPECT_TRUE(plan_client.register_flight_plan()) << c.name;
        auto plans = service->requests_to("/api/flightplan");
        ASSERT_EQ(plans.size(), 1u) << c.name;
        EXPECT_EQ(*plans[0].json, c.expected) << c.name;
    }
}

// An accepted status whose body is not JSON (a proxy's page, say) does not count as a
// registered flight plan; an accepted status without any body does.
TEST_F(UplinkTest, AFlightPlanReplyThatIsNotJsonIsAFailure) {
    make_client(options());
    service->set_fault("/api/flightplan", standin::Fault::text_body("<html>welcome</html>", 200));
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(client->register_flight_plan());
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("[DEBUG ATC] ERROR registering flight plan: "), std::string::npos) << out;
    EXPECT_NE(out.find("[DEBUG ATC]   No response object available"), std::string::npos) << out;
    EXPECT_EQ(out.find("Flight plan registered successfully"), std::string::npos) << out;

    service->set_fault("/api/flightplan", standin::Fault::text_body("", 204));
    EXPECT_TRUE(client->register_flight_plan());
}

TEST_F(UplinkTest, AtcModeReportsTheFixedPositionWithoutADataSource) {
    auto o = options();
    o.atc_mode_enabled = true;
    o.atc_latitude = 47.0;
    o.atc_longitude = 15.44;
    o.atc_altitude = 1115.0;
    o.atc_heading = 350.0;
    make_client(o);
    EXPECT_EQ(client->data_source(), nullptr);
    client->start();
    ASSERT_TRUE(reports(2));
    client->stop();
    const nlohmann::json report = *service->requests_to("/api/position")[1].json;
    EXPECT_EQ(report["latitude"], 47.0);
    EXPECT_EQ(report["longitude"], 15.44);
    EXPECT_EQ(report["altitude"], 1115.0);
    EXPECT_EQ(report["track"], 350.0);
    EXPECT_EQ(report["ground_speed"], 0.0);
}

TEST_F(UplinkTest, ServiceFailuresArePrintedAndTheClientGoesOn) {
    service->set_fault("/api/flightplan",
                       standin::Fault::text_body("<html>bad gateway</html>", 502));
    service->set_fault("/api/position", standin::Fault::answer(500));
    auto o = options();
    o.departure_airport = "EDDH";
    o.arrival_airport = "EKCH";
    make_client(o);
    ::testing::internal::CaptureStdout();
    client->start();
    fly(9.99, 53.63, 16.0);
    ASSERT_TRUE(eventually([&] { return client->http_errors() >= 2; }));
    service->clear_faults();
    ASSERT_TRUE(reports(1));
    client->stop();
    std::string out = ::testing::internal::GetCapturedStdout();
    for (const char* line :
         {"[DEBUG ATC] ERROR registering flight plan: ", "[DEBUG ATC]   Response status: 502",
          "[DEBUG ATC]   Response text: <html>bad gateway</html>",
          "[DEBUG ATC] \u26a0 Warning: Could not register initial position: ",
          "[DEBUG ATC] \u2717 HTTP error sending position: ", "[DEBUG ATC]   Response: 500 - ",
          "Sent disconnect to server"}) {
        EXPECT_NE(out.find(line), std::string::npos) << line;
    }
    EXPECT_EQ(out.find(KEY), std::string::npos) << "the API key must never be printed";
}

// Every line that shows a reply body or an error is cleaned of the key, also when the key
// straddles the cut of an excerpt; the lines themselves stay.
TEST_F(UplinkTest, TheKeyQuotedBackByTheServiceIsNeverPrinted) {
    const std::string secret = "Zq9SecretKx7Lm";
    service->add_api_key(secret);
    auto o = options();
    o.api_key = secret;
    o.departure_airport = "EDDH";
    o.arrival_airport = "EKCH";
    make_client(o);
    auto fault = [](std::string body, int status, const char* method = "") {
        standin::Fault f = standin::Fault::text_body(std::move(body), status);
        f.method = method;
        return f;
    };
    const std::string detail = R"({"detail": "invalid airport code for key )" + secret + "\"}";
    ::testing::internal::CaptureStdout();
    service->set_fault("/api/flightplan", fault(detail, 400));
    EXPECT_FALSE(client->register_flight_plan());
    service->set_fault("/api/flightplan", fault(detail, 418));
    EXPECT_FALSE(client->register_flight_plan());
    service->set_fault("/api/flightplan", fault(std::string(195, '.') + secret, 502));
    EXPECT_FALSE(client->register_flight_plan());
    service->set_fault("/api/flightplan", fault(R"({"message": ")" + secret + "\"}", 200));
    EXPECT_TRUE(client->register_flight_plan());
    service->set_fault("/api/airport", fault(std::string(95, '.') + secret, 500));
    EXPECT_FALSE(client->get_airport_info("EDDH"));

    service->set_fault("/api/position", fault(std::string(95, '.') + secret, 500, "PUT"));
    client->start();
    fly(9.99, 53.63, 16.0);
    ASSERT_TRUE(eventually([&] { return client->http_errors() >= 1; }));
    service->set_fault("/api/position", fault(R"({"echo": ")" + secret + "\"}", 200, "PUT"));
    ASSERT_TRUE(reports(1));
    service->set_fault("/api/position", fault(std::string(195, '.') + secret, 200, "PUT"));
    const int sent = client->messages_sent();
    ASSERT_TRUE(reports(sent + 2));
    client->stop();
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find(secret.substr(0, 5)), std::string::npos) << out;
    for (const char* line :
         {"[DEBUG ATC] Error (400 Bad Request): invalid airport code for key ***",
          "[DEBUG ATC]   Response JSON: ",
          "[DEBUG ATC] Error (418): invalid airport code for key ***",
          "[DEBUG ATC]   Response text: ....", "[DEBUG ATC] Server response: {\"message\":\"***\"}",
          "Error fetching airport info for EDDH: 500 - ....", "[DEBUG ATC]   Response: 500 - ....",
          "[DEBUG ATC] Server response: {\"echo\":\"***\"}",
          "[DEBUG ATC] Server response (text): ...."}) {
        EXPECT_NE(out.find(line), std::string::npos) << line;
    }
}

TEST_F(UplinkTest, NoReplyAtAllIsReportedWithoutAResponseLine) {
    int port = service->port();
    service->stop();
    auto o = options();
    o.server_url = "127.0.0.1:" + std::to_string(port);
    make_client(o);
    EXPECT_EQ(client->server_url(), "http://127.0.0.1:" + std::to_string(port));
    ::testing::internal::CaptureStdout();
    client->start();
    fly(9.99, 53.63, 16.0);
    ASSERT_TRUE(eventually([&] { return client->http_errors() >= 2; }));
    client->stop();
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("\u26a0 Warning: Could not reach server health endpoint: "),
              std::string::npos);
    EXPECT_NE(out.find("[DEBUG ATC]   No response object available"), std::string::npos);
    EXPECT_NE(out.find("[DEBUG ATC] \u2717 HTTP error sending position: "), std::string::npos);
    EXPECT_EQ(out.find("[DEBUG ATC]   Response: "), std::string::npos);
    EXPECT_EQ(out.find("Sent disconnect to server"), std::string::npos);
}

TEST_F(UplinkTest, StopWithoutStartStillWithdraws) {
    make_client(options());
    ::testing::internal::CaptureStdout();
    client->stop();
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Sent disconnect to server"), std::string::npos);
    EXPECT_EQ(request_lines(), std::vector<std::string>{"DELETE /api/position"});
}

// One compressed flight from the gate at EDDH to EKCH: exactly one finished logbook file.
TEST_F(UplinkTest, AWholeFlightLeavesExactlyOneLogbookFile) {
    auto o = options();
    o.departure_airport = "EDDH";
    o.arrival_airport = "EKCH";
    o.airplane_model = "A320";
    o.callsign = "DLH1";
    o.cruise_altitude = 10000;
    o.wendra_ledger_export = true;
    make_client(o);
    client->start();
    struct Step {
        double alt_ft;
        double speed_kt;
        const char* phase;
    };
    const Step steps[] = {{53, 0, "ground"},        {53, 15, "taxiing"},
                          {53, 140, "departing"},   {3000, 200, "airborne"},
                          {10000, 300, "cruising"}, {8000, 280, "descending"},
                          {300, 140, "landed"},     {20, 0, "ground"}};
    for (const Step& step : steps) {
        int sent = client->messages_sent();
        fly(10.0, 54.5, step.alt_ft / 3.28084, 90.5, step.speed_kt / 1.944);
        ASSERT_TRUE(reports(sent + 1));
        ASSERT_TRUE(eventually([&] { return client->get_aircraft_status() == step.phase; }))
            << "expected " << step.phase << ", got " << client->get_aircraft_status();
    }
    client->stop();
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(program_dir.path())) {
        files.push_back(entry.path());
    }
    ASSERT_EQ(files.size(), 1u);
    std::string name = files[0].filename().string();
    EXPECT_EQ(name.rfind("WendraLedger_EDDH_EKCH_", 0), 0u) << name;
    std::string content = testing::read_file(files[0]);
    EXPECT_EQ(content.find('\r'), std::string::npos);
    EXPECT_EQ(content.substr(0, content.find('\n')),
              "departure,arrival,aircraft,duration,date,flight_number");
    EXPECT_NE(content.find("EDDH,EKCH,a320,"), std::string::npos);
    EXPECT_NE(content.find(",DLH1\n"), std::string::npos);
}

TEST_F(UplinkTest, StoppingMidFlightLeavesNoLogbookFile) {
    auto o = options();
    o.departure_airport = "EDDH";
    o.arrival_airport = "EKCH";
    o.wendra_ledger_export = true;
    make_client(o);
    client->start();
    fly(10.0, 54.5, 16, 90.5, 140 / 1.944);
    // The work-in-progress file appears with the first "departing" step.
    ASSERT_TRUE(eventually([&] { return !std::filesystem::is_empty(program_dir.path()); }));
    client->stop();
    EXPECT_TRUE(std::filesystem::is_empty(program_dir.path()));
}

}  // namespace
}  // namespace tarvel
