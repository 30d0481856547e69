#include "connect/workers/uplink_connection.h"

#include <gtest/gtest.h>

#include <chrono>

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

constexpr const char* KEY = "connection-key";

class UplinkConnectionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        set_base_dir_for_testing(program_dir.path().string());
        service = testing::start_standin_with_key(KEY);
    }
    void TearDown() override {
        connection.reset();
        set_base_dir_for_testing(std::nullopt);
    }

    void connect() {
        TarvelClientOptions options;
        options.api_key = KEY;
        options.server_url = service->base_url();
        options.atc_mode_enabled = true;
        options.atc_latitude = 47.0;
        options.atc_longitude = 15.4;
        connection = std::make_unique<UplinkConnection>(std::make_shared<TarvelClient>(options),
                                                        /*client_owns_source=*/false, ui.poster());
        ClientWorkerEvents events;
        events.log = [this](const std::string& line) { lines.push_back(line); };
        events.server_indicator = [](bool, const std::string&) {};
        events.server_online = [](bool) {};
        events.key_refused = [] {};
        events.client_failed = [] {};
        connection->start_worker({}, events);
        connection->start_callsign_lookup(
            compute_own_icao(KEY).value(),
            {[this](const std::string& line) { lines.push_back(line); },
             [this](const std::string& callsign) { callsign_found = callsign; }},
            0.05);
    }

    testing::TempDir program_dir;
    std::unique_ptr<standin::Service> service;
    testing::UiQueue ui;
    std::unique_ptr<UplinkConnection> connection;
    std::vector<std::string> lines;
    std::optional<std::string> callsign_found;
};

TEST_F(UplinkConnectionTest, AStopWithdrawsThePositionAndEndsEveryThread) {
    connect();
    ASSERT_TRUE(ui.run_until([&] { return callsign_found.has_value(); }));
    ASSERT_TRUE(ui.run_until([&] { return connection->client()->is_running(); }));

    bool stopped = false;
    connection->begin_stop(true, [&] { stopped = true; });
    EXPECT_TRUE(connection->stopping());
    ASSERT_TRUE(ui.run_until([&] { return stopped; }));
    EXPECT_FALSE(connection->client()->is_running());
    EXPECT_FALSE(connection->callsign_lookup_running());
    EXPECT_EQ(service->requests_to("/api/position").back().method, "DELETE");
}

TEST_F(UplinkConnectionTest, AStopDoesNotWaitForAHangingCheck) {
    service->set_fault("/api/health", standin::Fault::black_hole_fault());
    connect();
    ASSERT_TRUE(service->wait_for_requests(1));

    const auto before = std::chrono::steady_clock::now();
    bool stopped = false;
    connection->begin_stop(true, [&] { stopped = true; });
    // The caller goes on at once, long before the hanging check's 5 s time-out.
    EXPECT_LT(std::chrono::steady_clock::now() - before, 1s);
    ASSERT_TRUE(ui.run_until([&] { return stopped; }, 4s));
    // The check that hung was never answered and the client never started; the position is
    // still withdrawn, and the worker said nothing after the stop.
    EXPECT_TRUE(service->requests_to("/api/flightplan").empty());
    EXPECT_EQ(service->requests_to("/api/position").back().method, "DELETE");
    EXPECT_FALSE(has_line(lines, "Client started successfully"));
}

TEST_F(UplinkConnectionTest, AnAbandonedConnectionEndsAtOnceWhateverTheServiceDoes) {
    service->set_fault("*", standin::Fault::black_hole_fault());
    connect();
    ASSERT_TRUE(service->wait_for_requests(2));  // the worker's check and the lookup's poll

    const auto before = std::chrono::steady_clock::now();
    connection->abandon();
    connection.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - before, 1s);
}

TEST_F(UplinkConnectionTest, AbandoningWhileStoppingEndsTheStopToo) {
    service->set_fault("*", standin::Fault::black_hole_fault());
    connect();
    ASSERT_TRUE(service->wait_for_requests(2));  // the worker's check and the lookup's poll
    connection->begin_stop(true, [] {});
    ASSERT_TRUE(service->wait_for_requests(3));  // and the stop's withdrawal

    const auto before = std::chrono::steady_clock::now();
    connection.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - before, 1s);
}

}  // namespace
}  // namespace tarvel
