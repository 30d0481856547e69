// The uplink's reports against a service that misbehaves in every way we know of, one fault
// after the other on one running client: each gives its console lines and no crash, the first
// attempt after the service recovers succeeds, and the key never reaches the console.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>

#include "intake/testing/repeating_sender.h"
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
using standin::Fault;
using testing::eventually;

const std::string KEY = "matrix-Kq7Zr2-key";

// A fault case may have to wait out a request that times out, so waits allow more than usual.
constexpr auto WAIT = 15000ms;

// Under ThreadSanitizer's bookkeeping, taking in the 32 MiB that a body in chunks must reach
// before it is refused can outlast the client's 5 s time-out on a busy machine; the normal and
// the AddressSanitizer runs cover that case.
#if defined(__SANITIZE_THREAD__)
constexpr bool SLOW_TRANSFERS = true;
#else
constexpr bool SLOW_TRANSFERS = false;
#endif

// A fault on the reports only (PUT /api/position), so the withdrawal at stop still works.
Fault on_reports(Fault fault) {
    fault.method = "PUT";
    return fault;
}

struct FaultCase {
    const char* name;
    std::function<void(standin::Service&)> begin;
    std::function<void(standin::Service&)> end;
    bool fails;                         // the reports fail while it lasts
    std::vector<std::string> expected;  // console lines (their beginnings) it gives
    bool response_line;                 // a failure with a reply shows its "Response:" line
    bool needs_fast_transfers = false;  // takes in tens of megabytes within the time-out
};

void set_report_fault(standin::Service& service, Fault fault) {
    service.set_fault("/api/position", on_reports(std::move(fault)));
}

class ReportFaultMatrix : public ::testing::Test {
  protected:
    void SetUp() override {
        service = testing::start_standin_with_key(KEY);
        set_base_dir_for_testing(program_dir.path().string());
        source = std::make_shared<SimulatorDataSource>(DataSourceType::UDP, 0);
        source->start();
        // The simulator keeps sending, so the data stays fresh while a request hangs.
        feeder.emplace("XGPSTest,9.99,53.63,16.0,90.0,0.0", source->udp_port());
    }
    void TearDown() override {
        client.reset();
        feeder.reset();
        source->stop();
        set_base_dir_for_testing(std::nullopt);
    }

    struct Attempt {
        double stamp;
        int status;
    };
    std::vector<Attempt> attempts() const {
        std::vector<Attempt> found;
        for (const auto& r : service->requests_to("/api/position")) {
            if (r.method == "PUT" && r.json) {
                found.push_back({(*r.json)["timestamp"].get<double>(), r.status});
            }
        }
        return found;
    }

    ManualClock clock;
    testing::TempDir program_dir;
    std::unique_ptr<standin::Service> service;
    std::shared_ptr<SimulatorDataSource> source;
    std::optional<testing::RepeatingSender> feeder;
    std::unique_ptr<TarvelClient> client;
};

TEST_F(ReportFaultMatrix, EveryFaultIsReportedAndReportingResumesAtOnce) {
    auto clear = [](standin::Service& s) { s.clear_faults(); };
    const std::string elsewhere = "http://127.0.0.2:1/api/position";
    const FaultCase cases[] = {
        {"connection refused",
         [](standin::Service& s) { s.stop(); },
         [](standin::Service& s) { s.start(); },
         true,
         {"[DEBUG ATC] \u2717 HTTP error sending position: "},
         true},  // a report caught by the stop is answered "503 Service stopping"
        {"taken and never answered",
         [](standin::Service& s) { set_report_fault(s, Fault::black_hole_fault()); },
         clear,
         true,
         {"[DEBUG ATC] \u2717 HTTP error sending position: "},
         false},
        {"500",
         [](standin::Service& s) { set_report_fault(s, Fault::answer(500)); },
         clear,
         true,
         {"[DEBUG ATC] \u2717 HTTP error sending position: 500 Server Error",
          "[DEBUG ATC]   Response: 500 - {\"detail\""},
         true},
        {"503 quoting the key",
         [](standin::Service& s) {
             set_report_fault(s, Fault::text_body("{\"detail\": \"down, key " + KEY + "\"}", 503));
         },
         clear,
         true,
         {"[DEBUG ATC] \u2717 HTTP error sending position: 503 Server Error",
          "[DEBUG ATC]   Response: 503 - {\"detail\": \"down, key ***\"}"},
         true},
        {"200 that is not JSON",
         [](standin::Service& s) { set_report_fault(s, Fault::text_body("<html>hi</html>", 200)); },
         clear,
         false,
         {"[DEBUG ATC] Server response (text): <html>hi</html>"},
         false},
        {"a 100 MB body",
         [](standin::Service& s) { set_report_fault(s, Fault::large_body(100u << 20)); },
         clear,
         true,
         {"[DEBUG ATC] \u2717 HTTP error sending position: Reply larger than 32 MiB"},
         false},
        {"a 100 MB body in chunks",
         [](standin::Service& s) { set_report_fault(s, Fault::large_body(100u << 20, true)); },
         clear,
         true,
         {"[DEBUG ATC] \u2717 HTTP error sending position: Reply larger than 32 MiB"},
         false,
         true},
        {"a slow answer",
         [](standin::Service& s) { set_report_fault(s, Fault::delay(1.5)); },
         clear,
         false,
         {"[DEBUG ATC] Position update sent successfully: status=200"},
         false},
        {"a body cut short",
         [](standin::Service& s) { set_report_fault(s, Fault::cut_body(1000, 100)); },
         clear,
         true,
         {"[DEBUG ATC] \u2717 HTTP error sending position: "},
         false},
        {"a redirect to another host",
         [elsewhere](standin::Service& s) { set_report_fault(s, Fault::redirect(307, elsewhere)); },
         clear,
         true,
         {"[DEBUG ATC] \u2717 HTTP error sending position: Redirect to " + elsewhere + " refused"},
         false},
    };

    TarvelClientOptions options;
    options.api_key = KEY;
    options.server_url = service->base_url();
    options.data_source = source;
    client = std::make_unique<TarvelClient>(options, clock);
    client->start();
    ASSERT_TRUE(eventually([&] { return client->messages_sent() >= 2; }, WAIT));

    for (const FaultCase& c : cases) {
        if (SLOW_TRANSFERS && c.needs_fast_transfers) {
            continue;
        }
        SCOPED_TRACE(c.name);
        ::testing::internal::CaptureStdout();
        const int errors = client->http_errors();
        const int sent = client->messages_sent();
        c.begin(*service);
        if (c.fails) {
            ASSERT_TRUE(eventually([&] { return client->http_errors() > errors; }, WAIT));
            EXPECT_GE(client->report_status().consecutive_failures, 1);
            EXPECT_FALSE(client->report_status().last_reason.empty());
        } else {
            ASSERT_TRUE(eventually([&] { return client->messages_sent() >= sent + 2; }, WAIT));
        }
        c.end(*service);
        const double recovered_at = clock.now();
        const int sent_before_recovery = client->messages_sent();
        ASSERT_TRUE(
            eventually([&] { return client->messages_sent() > sent_before_recovery; }, WAIT));
        ASSERT_TRUE(
            eventually([&] { return client->messages_sent() > sent_before_recovery + 1; }, WAIT));
        const std::string out = ::testing::internal::GetCapturedStdout();

        for (const std::string& line : c.expected) {
            EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
        }
        if (c.fails && !c.response_line) {
            EXPECT_EQ(out.find("[DEBUG ATC]   Response: "), std::string::npos) << out;
        }
        EXPECT_EQ(out.find(KEY), std::string::npos) << "the key was printed";
        EXPECT_EQ(client->report_status().consecutive_failures, 0);

        // The first attempt after the recovery succeeded, within the longest wait.
        for (const Attempt& attempt : attempts()) {
            if (attempt.stamp > recovered_at) {
                EXPECT_EQ(attempt.status, 200) << "at " << attempt.stamp - recovered_at;
                EXPECT_LE(attempt.stamp - recovered_at, RETRY_BACKOFF_MAX + 0.15);
                break;
            }
        }
    }
    client->stop();
    EXPECT_TRUE(client->report_status().last_reason.empty());
}

}  // namespace
}  // namespace tarvel
