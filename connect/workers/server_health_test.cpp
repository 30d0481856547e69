#include "connect/workers/server_health.h"

#include <gtest/gtest.h>

#include "support/testing/standin_service.h"
#include "tools/standin/service.h"
#include "uplink/http_session.h"

namespace tarvel {
namespace {

constexpr const char* KEY = "health-key";

class ServerHealthTest : public ::testing::Test {
  protected:
    void SetUp() override { service = testing::start_standin_with_key(KEY); }

    ServerHealth check() { return check_server_health(session, service->base_url()); }

    std::unique_ptr<standin::Service> service;
    HttpSession session{KEY, 5.0};
};

TEST_F(ServerHealthTest, TheServiceUptimeIsShownInWholeSeconds) {
    const ServerHealth live = check();
    EXPECT_TRUE(live.online);
    EXPECT_TRUE(live.status.starts_with("OK (uptime: ")) << live.status;
    EXPECT_FALSE(live.log_line);
    ASSERT_EQ(service->requests_to("/api/health").size(), 1u);
    EXPECT_TRUE(service->requests_to("/api/health")[0].carries_api_key(KEY));

    struct Case {
        const char* body;
        const char* status;
    };
    const Case cases[] = {
        {R"({"status": "healthy", "uptime_seconds": 3600.4})", "OK (uptime: 3600s)"},
        {R"({"status": "healthy", "uptime_seconds": 59.6})", "OK (uptime: 60s)"},
        {R"({"status": "healthy"})", "OK (uptime: 0s)"},
    };
    for (const Case& c : cases) {
        service->set_fault("/api/health", standin::Fault::text_body(c.body));
        EXPECT_EQ(check(), (ServerHealth{true, c.status, std::nullopt})) << c.body;
    }
}

TEST_F(ServerHealthTest, AnErrorStatusIsShownWithItsNumber) {
    for (int status : {500, 503, 404}) {
        service->set_fault("/api/health", standin::Fault::answer(status));
        EXPECT_EQ(check(), (ServerHealth{false, "Health check error: " + std::to_string(status),
                                         std::nullopt}));
    }
}

TEST_F(ServerHealthTest, NoUsableAnswerMeansUnreachable) {
    service->set_fault("/api/health", standin::Fault::text_body("<html>gateway</html>"));
    ServerHealth html = check();
    EXPECT_FALSE(html.online);
    EXPECT_TRUE(html.status.starts_with("Server unreachable: ")) << html.status;
    EXPECT_FALSE(html.log_line);

    // A deployment that answers with its own log output is pointed out in the log.
    service->set_fault("/api/health",
                       standin::Fault::text_body("INFO:     127.0.0.1:5000 - \"GET /api/health\""));
    ServerHealth logs = check();
    EXPECT_FALSE(logs.online);
    EXPECT_EQ(logs.log_line, "ERROR: GET /api/health returned server logs in response!");

    service->set_fault("/api/health", standin::Fault::text_body(R"({"uptime_seconds": "long"})"));
    EXPECT_FALSE(check().online);

    // Idle kept-alive connections would hold the service's stop up.
    session.close();
    service->stop();
    HttpSession fresh(KEY, 5.0);
    ServerHealth down = check_server_health(fresh, service->base_url());
    EXPECT_FALSE(down.online);
    EXPECT_TRUE(down.status.starts_with("Server unreachable: ")) << down.status;
    // Only the start of the HTTP client's description is shown.
    EXPECT_LE(down.status.size(), std::string("Server unreachable: ").size() + 50);
}

}  // namespace
}  // namespace tarvel
