#include "uplink/report_outcome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "support/clock.h"
#include "support/config_utils.h"
#include "support/testing/eventually.h"
#include "support/testing/standin_service.h"
#include "support/testing/temp_dir.h"
#include "tools/standin/service.h"
#include "uplink/tarvel_client.h"

namespace tarvel {
namespace {

using namespace std::chrono_literals;
using testing::eventually;

constexpr const char* KEY = "outcome-key-1";

TEST(ReportOutcome, FailureReasonsAndWhichFlightPlansAreWorthSendingAgain) {
    struct Case {
        long status;
        const char* reason;
        const char* error;
        const char* expected;
        bool resend;
    };
    const Case cases[] = {
        {500, "Internal Server Error", "500 Server Error: ...", "500 Internal Server Error", true},
        {503, "Service Unavailable", "", "503 Service Unavailable", true},
        {429, "Too Many Requests", "", "429 Too Many Requests", true},
        {401, "Unauthorized", "", "401 Unauthorized", false},
        {400, "Bad Request", "", "400 Bad Request", false},
        {0, "", "Failed to connect to 127.0.0.1 port 9", "Failed to connect to 127.0.0.1 port 9",
         true},
        {0, "", "", "no reply", true},
    };
    for (const Case& c : cases) {
        HttpReply reply;
        reply.status = c.status;
        reply.reason = c.reason;
        reply.error = c.error;
        EXPECT_EQ(request_failure_reason(reply), c.expected) << c.status;
        EXPECT_EQ(flight_plan_worth_resending(reply), c.resend) << c.status;
    }
}

// A tower client (it reports its fixed position every second without a simulator) against the
// stand-in, on a manual clock so that the seconds pass as fast as the loop runs.
class ClientOutcomeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        service = testing::start_standin_with_key(KEY);
        set_base_dir_for_testing(program_dir.path().string());
    }
    void TearDown() override {
        if (client) {
            client->stop();
        }
        client.reset();
        set_base_dir_for_testing(std::nullopt);
    }

    void start_client() {
        TarvelClientOptions o;
        o.api_key = KEY;
        o.server_url = service->base_url();
        o.callsign = "ATC_LOWG_TOWER";
        o.flightplan_route = "LOWG DCT LOWW";
        o.atc_mode_enabled = true;
        o.atc_latitude = 46.99;
        o.atc_longitude = 15.44;
        client = std::make_unique<TarvelClient>(o, clock);
        client->start();
    }

    // "PUT /api/flightplan" and "PUT /api/position" in the order they arrived.
    std::vector<std::string> puts() const {
        std::vector<std::string> lines;
        for (const auto& request : service->requests()) {
            if (request.method == "PUT") {
                lines.push_back(request.path);
            }
        }
        return lines;
    }

    ManualClock clock;
    testing::TempDir program_dir;
    std::unique_ptr<standin::Service> service;
    std::unique_ptr<TarvelClient> client;
};

TEST_F(ClientOutcomeTest, FailingReportsAreCountedWithTheirReasonUntilOneGetsThrough) {
    service->set_fault("/api/position", standin::Fault::answer(500));
    start_client();
    ASSERT_TRUE(eventually([&] { return client->report_status().consecutive_failures >= 3; }));
    EXPECT_EQ(client->report_status().last_reason, "500 Internal Server Error");
    service->clear_faults();
    ASSERT_TRUE(eventually([&] { return client->report_status().consecutive_failures == 0; }));
    EXPECT_EQ(client->report_status().last_reason, "");
    EXPECT_EQ(client->report_status().flight_plan, FlightPlanState::registered);
}

TEST_F(ClientOutcomeTest, AFlightPlanTheServiceMissedIsSentBeforeTheNextReport) {
    standin::Fault outage = standin::Fault::answer(503);
    outage.remaining = 1;
    service->set_fault("/api/flightplan", outage);
    start_client();
    // The send thread may already have sent the plan again when start returns, so the pending
    // state in between shows only in the order of the requests below.
    ASSERT_TRUE(eventually([&] { return client->messages_sent() >= 3; }));
    EXPECT_EQ(client->report_status().flight_plan, FlightPlanState::registered);
    EXPECT_EQ(client->report_status().flight_plan_attempts, 2);
    const std::vector<std::string> sent = puts();
    ASSERT_GE(sent.size(), 5u);
    // The failed plan, the initial report, the plan again, then reports only.
    EXPECT_EQ(std::vector<std::string>(sent.begin(), sent.begin() + 5),
              (std::vector<std::string>{"/api/flightplan", "/api/position", "/api/flightplan",
                                        "/api/position", "/api/position"}));
    EXPECT_EQ(service->requests_to("/api/flightplan").size(), 2u);
    EXPECT_EQ(service->requests_to("/api/flightplan").back().json->at("callsign"),
              "ATC_LOWG_TOWER");
}

TEST_F(ClientOutcomeTest, AFlightPlanTheServiceRefusedIsNotSentAgain) {
    service->set_fault("/api/flightplan", standin::Fault::answer(400));
    start_client();
    EXPECT_EQ(client->report_status().flight_plan, FlightPlanState::refused);
    ASSERT_TRUE(eventually([&] { return client->messages_sent() >= 3; }));
    EXPECT_EQ(service->requests_to("/api/flightplan").size(), 1u);
}

TEST_F(ClientOutcomeTest, ARefusedFirstReportCountsBeforeTheSimulatorSendsAnything) {
    service->set_fault("/api/position", standin::Fault::answer(500));
    // A simulator that has sent nothing yet: only the initial report goes out.
    auto silent = std::make_shared<SimulatorDataSource>(DataSourceType::UDP, 0);
    TarvelClientOptions o;
    o.api_key = KEY;
    o.server_url = service->base_url();
    o.data_source = silent;
    client = std::make_unique<TarvelClient>(o, clock);
    client->start();
    const ReportStatus status = client->report_status();
    EXPECT_EQ(status.consecutive_failures, 1);
    EXPECT_EQ(status.last_reason, "500 Internal Server Error");
}

}  // namespace
}  // namespace tarvel
