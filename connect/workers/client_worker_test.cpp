#include "connect/workers/client_worker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "connect/workers/testing/ui_queue.h"
#include "support/config_utils.h"
#include "support/testing/standin_service.h"
#include "support/testing/temp_dir.h"
#include "tools/standin/service.h"
#include "uplink/tarvel_client.h"

namespace tarvel {
namespace {

using namespace std::chrono_literals;
using testing::has_line;

constexpr const char* KEY = "worker-key";

// One worker against the stand-in service, its reports collected on the test's thread.
class ClientWorkerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        set_base_dir_for_testing(program_dir.path().string());
        service = testing::start_standin_with_key(KEY);
    }
    void TearDown() override {
        finish();
        if (client) {
            client->stop();
        }
        set_base_dir_for_testing(std::nullopt);
    }

    // A tower client: it needs no simulator, so its start is quick and local.
    TarvelClientOptions tower_options(const std::string& key = KEY) const {
        TarvelClientOptions options;
        options.api_key = key;
        options.server_url = service->base_url();
        options.atc_mode_enabled = true;
        options.atc_latitude = 47.0;
        options.atc_longitude = 15.4;
        options.callsign = "ATC_LOWG_TWR";
        return options;
    }

    void start_worker(TarvelClientOptions options, ClientWorkerSettings settings = {}) {
        client = std::make_shared<TarvelClient>(std::move(options));
        ClientWorkerEvents events;
        events.log = [this](const std::string& line) { lines.push_back(line); };
        events.server_indicator = [this](bool connected, const std::string& text) {
            indicators.emplace_back(connected, text);
        };
        events.server_online = [this](bool online) { server_online = online; };
        events.key_refused = [this] { key_refused = true; };
        events.client_failed = [this] { client_failed = true; };
        worker = std::thread([this, settings, events] {
            run_client(client, settings, control, ui.poster(), events);
            worker_done = true;
        });
    }

    // Runs the reports until the worker has ended (or stays with a running client).
    void wait_for_worker_end() {
        ASSERT_TRUE(ui.run_until([&] { return worker_done.load(); }));
        ui.run_pending();
    }
    void wait_for_line(const std::string& line) {
        ASSERT_TRUE(ui.run_until([&] { return has_line(lines, line); })) << line;
    }
    void finish() {
        control.cancelled = true;
        control.wake.set();
        if (worker.joinable()) {
            worker.join();
        }
        ui.run_pending();
    }
    // Ends the last case's worker and client, so that the next case starts from nothing.
    void start_over() {
        finish();
        if (client) {
            client->stop();
        }
        lines.clear();
        worker_done = false;
        control.cancelled = false;
        control.wake.clear();
    }

    testing::TempDir program_dir;
    std::unique_ptr<standin::Service> service;
    std::shared_ptr<TarvelClient> client;
    ClientWorkerControl control;
    testing::UiQueue ui;
    std::thread worker;
    std::atomic<bool> worker_done{false};

    std::vector<std::string> lines;
    std::vector<std::pair<bool, std::string>> indicators;
    std::optional<bool> server_online;
    bool key_refused = false;
    bool client_failed = false;
};

TEST_F(ClientWorkerTest, ChecksTheServiceAndTheKeyThenStartsTheClient) {
    start_worker(tower_options());
    wait_for_line("ATC Mode: Using fixed position (47.000000, 15.400000)");
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "Making GET /api/health request...",
                         "Server is online (status: 200)",
                         "Making PUT /api/position request to validate API key...",
                         "API key validated successfully",
                         "Client started successfully",
                         "ATC Mode: Using fixed position (47.000000, 15.400000)",
                     }));
    EXPECT_EQ(indicators, (std::vector<std::pair<bool, std::string>>{{true, "Server online"},
                                                                     {true, "Connected"}}));
    EXPECT_TRUE(client->is_running());
    EXPECT_FALSE(worker_done);  // it stays with the running client

    // The panel's two requests come first, then the client's own start.
    const auto requests = service->requests();
    ASSERT_GE(requests.size(), 5u);
    EXPECT_EQ(requests[0].method + " " + requests[0].path, "GET /api/health");
    EXPECT_EQ(requests[1].method + " " + requests[1].path, "PUT /api/position");
    EXPECT_EQ(requests[2].method + " " + requests[2].path, "GET /api/health");
    EXPECT_EQ(requests[3].method + " " + requests[3].path, "PUT /api/flightplan");
    for (const auto& request : requests) {
        EXPECT_TRUE(request.carries_api_key(KEY)) << request.path;
    }
    // The key check's position carries no squawk code.
    ASSERT_TRUE(requests[1].json);
    EXPECT_FALSE(requests[1].json->contains("squawk_code"));
    EXPECT_EQ(requests[1].json->at("latitude"), 0.0);
    EXPECT_TRUE(requests[1].json->contains("timestamp"));

    // Once the client stops, the worker ends by itself within its once-a-second look.
    client->stop();
    wait_for_worker_end();
}

TEST_F(ClientWorkerTest, ChecksThatFailEndTheWorkerWithoutAClient) {
    struct Case {
        const char* name;
        std::function<void(standin::Service&)> prepare;
        std::string key;
        std::vector<std::string> last_lines;
        std::pair<bool, std::string> indicator;
        bool key_refused;
    };
    const Case cases[] = {
        {.name = "health 503",
         .prepare =
             [](standin::Service& s) { s.set_fault("/api/health", standin::Fault::answer(503)); },
         .key = KEY,
         .last_lines = {"Making GET /api/health request...", "Server health check failed: 503"},
         .indicator = {false, "Server error: 503"},
         .key_refused = false},
        {.name = "unknown key",
         .prepare = [](standin::Service&) {},
         .key = "not-a-known-key",
         .last_lines = {"Making PUT /api/position request to validate API key...",
                        "ERROR: Invalid API key (401 Unauthorized)",
                        "Please check your API key and try again"},
         .indicator = {false, "Invalid API key"},
         .key_refused = true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service->clear_faults();
        service->clear_requests();
        lines.clear();
        indicators.clear();
        worker_done = false;
        key_refused = false;
        c.prepare(*service);
        start_worker(tower_options(c.key));
        wait_for_worker_end();
        worker.join();
        ASSERT_GE(lines.size(), c.last_lines.size());
        EXPECT_EQ(std::vector<std::string>(lines.end() - c.last_lines.size(), lines.end()),
                  c.last_lines);
        EXPECT_EQ(indicators.back(), c.indicator);
        EXPECT_EQ(key_refused, c.key_refused);
        EXPECT_FALSE(client->is_running());
        EXPECT_TRUE(service->requests_to("/api/flightplan").empty());
    }
    EXPECT_EQ(server_online, false);
}

TEST_F(ClientWorkerTest, AServiceThatCannotBeReachedIsNamedByItsRequest) {
    service->stop();
    start_worker(tower_options());
    wait_for_worker_end();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[1].starts_with("Warning: GET /api/health failed: ")) << lines[1];
    EXPECT_LE(lines[1].size(), std::string("Warning: GET /api/health failed: ").size() + 200);
    EXPECT_EQ(server_online, false);
    EXPECT_EQ(indicators.back(), (std::pair<bool, std::string>{false, "Connection failed"}));
}

TEST_F(ClientWorkerTest, AnOddKeyCheckAnswerIsReportedAndTheClientStartsAnyway) {
    struct Case {
        standin::Fault fault;
        std::vector<std::string> lines;
    };
    standin::Fault with_detail = standin::Fault::answer(422);
    standin::Fault without_detail = standin::Fault::text_body("<html>busy</html>", 500);
    const Case cases[] = {
        {with_detail, {}},
        {without_detail,
         {"Warning: API key check returned status 500", "Response: <html>busy</html>"}},
    };
    for (Case c : cases) {
        start_over();
        c.fault.method = "PUT";
        c.fault.remaining = 1;  // only the key check; the client's own reports pass
        service->set_fault("/api/position", c.fault);
        start_worker(tower_options());
        wait_for_line("Client started successfully");
        auto warning =
            std::find(lines.begin(), lines.end(),
                      "Warning: API key check returned status " + std::to_string(c.fault.status));
        ASSERT_NE(warning, lines.end());
        if (c.lines.empty()) {
            // The service's "detail" comes first, and no body preview follows.
            EXPECT_TRUE((warning - 1)->starts_with("ERROR: ")) << *(warning - 1);
            EXPECT_FALSE((warning + 1)->starts_with("Response: "));
        } else {
            EXPECT_EQ(std::vector<std::string>(warning, warning + 2), c.lines);
        }
        EXPECT_TRUE(client->is_running());
    }
}

TEST_F(ClientWorkerTest, DebugModeLogsTheKeyCheckBodies) {
    start_worker(tower_options(), ClientWorkerSettings{true, DataSourceType::UDP});
    wait_for_line("API key validated successfully");
    auto payload = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.starts_with("[DEBUG] PUT /api/position payload:\n{\n  \"latitude\": 0.0,");
    });
    ASSERT_NE(payload, lines.end());
    EXPECT_EQ(*(payload + 1), "[DEBUG] PUT /api/position response status: 200");
    EXPECT_TRUE((payload + 2)->starts_with("[DEBUG] PUT /api/position response body:\n{\n  "))
        << *(payload + 2);
    for (const auto& line : lines) {
        EXPECT_EQ(line.find(KEY), std::string::npos) << "the key must never reach the log";
    }
}

// A service that quotes the key back: in a "detail", in a body preview (cut just inside the
// key) and in debug bodies. The log shows none of it, not even the key's first characters.
TEST_F(ClientWorkerTest, TheKeyQuotedBackByTheServiceNeverReachesTheLog) {
    const std::string quoted_detail = R"({"detail": "no such key: )" + std::string(KEY) + "\"}";
    const std::string quoted_text = std::string(195, '.') + KEY;
    for (const std::string& body : {quoted_detail, quoted_text}) {
        start_over();
        standin::Fault fault = standin::Fault::text_body(body, 500);
        fault.method = "PUT";
        fault.remaining = 1;
        service->set_fault("/api/position", fault);
        start_worker(tower_options(), ClientWorkerSettings{true, DataSourceType::UDP});
        wait_for_line("Client started successfully");
        bool quoted_line = false;
        for (const auto& line : lines) {
            EXPECT_EQ(line.find(std::string(KEY).substr(0, 4)), std::string::npos) << line;
            quoted_line = quoted_line || line.find("***") != std::string::npos;
        }
        EXPECT_TRUE(quoted_line) << "the lines that quote the body are still there";
    }
}

TEST_F(ClientWorkerTest, AClientThatCannotStartIsReported) {
    TarvelClientOptions options = tower_options();
    options.atc_mode_enabled = false;
    options.aerofly_port = 70000;  // the client's own data source cannot open it
    start_worker(options);
    wait_for_worker_end();
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines.back().starts_with("Client error: ")) << lines.back();
    EXPECT_TRUE(client_failed);
    EXPECT_FALSE(client->is_running());
}

TEST_F(ClientWorkerTest, ACancelledWorkerGivesUpQuietly) {
    service->set_fault("/api/health", standin::Fault::black_hole_fault());
    start_worker(tower_options());
    ASSERT_TRUE(service->wait_for_requests(1));
    control.cancelled = true;
    control.wake.set();
    client->http_session().abort();
    wait_for_worker_end();
    EXPECT_EQ(lines, std::vector<std::string>{"Making GET /api/health request..."});
    EXPECT_TRUE(indicators.empty());
    EXPECT_FALSE(client->is_running());
}

TEST(ClientSourceLine, SaysWhereTheClientReadsItsData) {
    TarvelClientOptions fswidget;
    fswidget.server_url = "http://127.0.0.1:9";
    fswidget.use_fswidget = true;
    fswidget.fswidget_ip = "127.0.0.2";
    EXPECT_EQ(client_source_line(TarvelClient(fswidget), DataSourceType::FSWIDGET),
              "Connecting to FSWidget at 127.0.0.2:58585");

    TarvelClientOptions udp;
    udp.server_url = "http://127.0.0.1:9";
    udp.aerofly_port = 49002;
    EXPECT_EQ(client_source_line(TarvelClient(udp), DataSourceType::UDP),
              "Listening for Aerofly data on port 49002");

    TarvelClientOptions tower = udp;
    tower.atc_mode_enabled = true;
    tower.atc_latitude = -33.9461;
    tower.atc_longitude = 151.177;
    EXPECT_EQ(client_source_line(TarvelClient(tower), DataSourceType::UDP),
              "ATC Mode: Using fixed position (-33.946100, 151.177000)");
}

}  // namespace
}  // namespace tarvel
