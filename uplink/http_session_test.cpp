#include "uplink/http_session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <set>
#include <thread>

#include "support/testing/child_process.h"
#include "support/testing/temp_dir.h"
#include "tools/standin/self_signed_certificate.h"
#include "tools/standin/service.h"

namespace tarvel {
namespace {

using nlohmann::json;
using standin::Fault;

const std::string KEY = "session-test-key-5c1e";

json position() {
    return {{"latitude", 47.0},   {"longitude", 15.4},     {"altitude", 3000.0},
            {"track", 90.0},      {"ground_speed", 100.0}, {"vertical_speed", 0.0},
            {"timestamp", 1.7e9}, {"squawk_code", "7000"}};
}

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

class HttpSessionTest : public ::testing::Test {
  protected:
    HttpSessionTest() : service_(options()) {}

    static standin::ServiceOptions options() {
        standin::ServiceOptions options;
        options.api_keys = {KEY};
        return options;
    }

    void SetUp() override { service_.start(); }

    std::string url(const std::string& path) const { return service_.base_url() + path; }

    standin::Service service_;
    HttpSession session_{KEY};
};

TEST_F(HttpSessionTest, EveryMethodCarriesTheKeyAndTheJsonContentType) {
    EXPECT_TRUE(session_.get(url("/api/health")).ok());
    EXPECT_TRUE(session_.put(url("/api/position"), position()).ok());
    EXPECT_TRUE(session_.del(url("/api/position")).ok());

    auto log = service_.requests();
    ASSERT_EQ(log.size(), 3u);
    const char* methods[] = {"GET", "PUT", "DELETE"};
    for (std::size_t i = 0; i < log.size(); ++i) {
        EXPECT_EQ(log[i].method, methods[i]);
        EXPECT_TRUE(log[i].carries_api_key(KEY)) << methods[i];
        EXPECT_EQ(log[i].header("Content-Type"), "application/json") << methods[i];
    }

    service_.clear_requests();
    HttpReply once = http_get_once(url("/api/client/version"), {{"variant", "beta"}}, 5.0);
    EXPECT_EQ(once.status, 200);
    EXPECT_EQ(json::parse(once.body)["latest_version"], "3.2.0");
    ASSERT_EQ(service_.requests().size(), 1u);
    EXPECT_FALSE(service_.requests()[0].has_api_key) << "the one-off request carries no key";
}

TEST_F(HttpSessionTest, QueryParametersAreUrlEncodedInOrder) {
    QueryParams query = {{"icao_code", "lo wg"}, {"note", "a&b=c/\xC3\xBC?#+%"}, {"empty", ""}};
    EXPECT_EQ(session_.get(url("/api/airport"), query).status, 404);
    session_.get(url("/api/airport?icao_code=LOWG"), {{"extra", "1"}});

    auto log = service_.requests();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].raw_query, "icao_code=lo%20wg&note=a%26b%3Dc%2F%C3%BC%3F%23%2B%25&empty=");
    EXPECT_EQ(log[0].query, query);
    EXPECT_EQ(log[1].raw_query, "icao_code=LOWG&extra=1") << "appended to a URL's own query";
}

TEST_F(HttpSessionTest, PutSendsUtf8Json) {
    json body = {{"text", "Z\xC3\xBCrich \xE2\x9C\x88"}, {"fraction", 1.25}, {"whole", 3}};
    EXPECT_EQ(session_.put(url("/api/flightplan"), body).status, 200);
    json broken = {{"callsign", std::string("AB\xFF\xFE")}};
    EXPECT_EQ(session_.put(url("/api/flightplan"), broken).status, 200)
        << "invalid UTF-8 is replaced, not sent raw";

    auto log = service_.requests();
    ASSERT_EQ(log.size(), 2u);
    ASSERT_TRUE(log[0].json);
    EXPECT_EQ(*log[0].json, body);
    ASSERT_TRUE(log[1].json) << log[1].body;
    EXPECT_EQ((*log[1].json)["callsign"].get<std::string>().substr(0, 2), "AB");
}

TEST_F(HttpSessionTest, ErrorStatusesAreWordedWithTheirUrl) {
    service_.set_fault("/api/traffic", Fault::answer(503));
    service_.set_fault("/api/client/version", Fault::text_body("", 204));
    struct Case {
        std::string target;
        long status;
        std::string error;
    };
    const Case cases[] = {
        {"/api/airport?icao_code=ZZZZ", 404,
         "404 Client Error: Not Found for url: " + url("/api/airport?icao_code=ZZZZ")},
        {"/api/airport", 422,
         "422 Client Error: Unprocessable Entity for url: " + url("/api/airport")},
        {"/api/traffic", 503,
         "503 Server Error: Service Unavailable for url: " + url("/api/traffic")},
        {"/api/health", 200, ""},
        {"/api/client/version", 204, ""},
    };
    for (const Case& c : cases) {
        HttpReply reply = session_.get(url(c.target));
        EXPECT_EQ(reply.status, c.status) << c.target;
        EXPECT_TRUE(reply.has_reply()) << c.target;
        EXPECT_EQ(reply.ok(), c.status < 400) << c.target;
        EXPECT_EQ(reply.error, c.error) << c.target;
    }
    HttpReply not_found = session_.get(url("/api/airport"), {{"icao_code", "ZZZZ"}});
    EXPECT_TRUE(json::parse(not_found.body)["detail"].is_string()) << "the body stays readable";

    HttpSession stranger("some-unknown-key");
    HttpReply refused = stranger.put(url("/api/position"), position());
    EXPECT_EQ(refused.status, 401);
    EXPECT_EQ(refused.error, "401 Client Error: Unauthorized for url: " + url("/api/position"));
}

TEST_F(HttpSessionTest, NoReplyIsAnErrorWithoutStatus) {
    int closed_port = testing::free_tcp_port();
    std::string closed = "http://127.0.0.1:" + std::to_string(closed_port) + "/api/health";
    HttpReply refused = session_.get(closed);
    EXPECT_FALSE(refused.has_reply());
    EXPECT_FALSE(refused.ok());
    EXPECT_NE(refused.error.find("for url: " + closed), std::string::npos) << refused.error;
    EXPECT_NE(refused.error.find("onnect"), std::string::npos) << refused.error;

    for (const std::string bad : {"", "not a url", "file:///etc/hostname",
                                  "ftp://127.0.0.1:1/api/health", "gopher://127.0.0.1:1/"}) {
        HttpReply reply = session_.get(bad);
        EXPECT_EQ(reply.status, 0) << bad;
        EXPECT_FALSE(reply.error.empty()) << bad;
        EXPECT_TRUE(reply.body.empty()) << bad;
    }
}

TEST_F(HttpSessionTest, TimeOutEndsASlowRequest) {
    service_.set_fault("/api/health", Fault::delay(3.0));
    HttpSession impatient(KEY, 0.3);
    auto start = std::chrono::steady_clock::now();
    HttpReply reply = impatient.get(url("/api/health"));
    EXPECT_LT(seconds_since(start), 2.5);
    EXPECT_EQ(reply.status, 0);
    EXPECT_NE(reply.error.find("timed out"), std::string::npos) << reply.error;

    HttpReply once = http_get_once(url("/api/health"), {}, 0.3);
    EXPECT_EQ(once.status, 0);
    EXPECT_NE(once.error.find("timed out"), std::string::npos) << once.error;
}

TEST_F(HttpSessionTest, NonJsonBodyIsHandedOverAsItCame) {
    service_.set_fault("/api/health", Fault::text_body("<html><body>Maintenance</body></html>"));
    HttpReply reply = session_.get(url("/api/health"));
    EXPECT_TRUE(reply.ok());
    EXPECT_EQ(reply.body, "<html><body>Maintenance</body></html>");
    EXPECT_TRUE(reply.error.empty());
}

// A reply announced beyond the cap is refused at its headers, before any of its body arrives
// (here the body would only come after the time-out); one without a length is cut off as soon
// as it passes the cap. A body cut short is an error without reply. The session works on.
TEST_F(HttpSessionTest, OversizedAndCutBodiesAreRefused) {
    Fault announced = Fault::large_body(100u << 20);
    announced.body_stall_s = 30.0;
    service_.set_fault("/api/health", announced);
    auto start = std::chrono::steady_clock::now();
    HttpReply reply = session_.get(url("/api/health"));
    EXPECT_LT(seconds_since(start), 2.5) << "refused at the announced length, not timed out";
    EXPECT_EQ(reply.status, 0);
    EXPECT_TRUE(reply.body.empty());
    EXPECT_NE(reply.error.find("larger than 32 MiB refused"), std::string::npos) << reply.error;

    // Taking in 32 MiB can outlast the session's time-out on a busy machine under a sanitizer.
    const RequestControl patient{nullptr, 120.0};
    service_.set_fault("/api/health", Fault::large_body(100u << 20, /*chunked=*/true));
    reply = session_.get(url("/api/health"), {}, patient);
    EXPECT_EQ(reply.status, 0);
    EXPECT_TRUE(reply.body.empty());
    EXPECT_NE(reply.error.find("larger than 32 MiB refused"), std::string::npos) << reply.error;

    service_.set_fault("/api/health", Fault::cut_body(1000, 100));
    reply = session_.get(url("/api/health"));
    EXPECT_FALSE(reply.has_reply());
    EXPECT_FALSE(reply.error.empty());

    // Just below the cap is still a reply.
    service_.set_fault("/api/health", Fault::large_body(MAX_HTTP_REPLY_BYTES));
    reply = session_.get(url("/api/health"), {}, patient);
    EXPECT_TRUE(reply.ok()) << reply.error;
    EXPECT_EQ(reply.body.size(), MAX_HTTP_REPLY_BYTES);

    service_.clear_faults();
    EXPECT_TRUE(session_.get(url("/api/health")).ok());
}

// A caller's cancel flag ends its request in flight at once and refuses later ones; requests
// without the flag go on in the same session.
TEST_F(HttpSessionTest, ACancelFlagEndsOnlyItsOwnRequests) {
    service_.set_fault("/api/position", Fault::black_hole_fault());
    std::atomic<bool> cancel{false};
    auto blocked = std::async(std::launch::async, [&] {
        return session_.put(url("/api/position"), position(), RequestControl{&cancel, 30.0});
    });
    ASSERT_TRUE(service_.wait_for_requests(1));
    auto start = std::chrono::steady_clock::now();
    cancel = true;
    session_.wake_requests();
    HttpReply reply = blocked.get();
    EXPECT_LT(seconds_since(start), 1.0);
    EXPECT_NE(reply.error.find("cancelled"), std::string::npos) << reply.error;
    EXPECT_NE(session_.get(url("/api/health"), {}, RequestControl{&cancel, std::nullopt})
                  .error.find("cancelled"),
              std::string::npos);
    EXPECT_TRUE(session_.get(url("/api/health")).ok());
    EXPECT_EQ(service_.requests_to("/api/health").size(), 1u) << "the cancelled one never left";
}

TEST_F(HttpSessionTest, ConnectionsAreReusedBetweenRequests) {
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(session_.get(url("/api/health")).ok());
        ASSERT_TRUE(session_.put(url("/api/position"), position()).ok());
    }
    std::set<int> client_ports;
    for (const auto& request : service_.requests()) {
        client_ports.insert(request.remote_port);
    }
    EXPECT_EQ(client_ports.size(), 1u) << "one connection for ten requests";
}

TEST_F(HttpSessionTest, ServesSeveralThreadsAtOnce) {
    constexpr int THREADS = 8;
    constexpr int REQUESTS = 25;
    std::vector<std::future<int>> workers;
    for (int t = 0; t < THREADS; ++t) {
        workers.push_back(std::async(std::launch::async, [this, t] {
            int ok = 0;
            for (int i = 0; i < REQUESTS; ++i) {
                HttpReply reply =
                    (i + t) % 2 == 0
                        ? session_.get(url("/api/traffic"),
                                       {{"lat", "47"}, {"lon", "15"}, {"radius_miles", "50"}})
                        : session_.put(url("/api/position"), position());
                ok += reply.ok() ? 1 : 0;
            }
            return ok;
        }));
    }
    for (auto& worker : workers) {
        EXPECT_EQ(worker.get(), REQUESTS);
    }
    auto log = service_.requests();
    ASSERT_EQ(log.size(), static_cast<std::size_t>(THREADS * REQUESTS));
    for (const auto& request : log) {
        EXPECT_TRUE(request.carries_api_key(KEY));
    }
}

TEST_F(HttpSessionTest, AbortEndsABlockedRequestAndAllLaterOnes) {
    service_.set_fault("/api/traffic", Fault::black_hole_fault());
    auto blocked = std::async(std::launch::async, [this] {
        return session_.get(url("/api/traffic"),
                            {{"lat", "0"}, {"lon", "0"}, {"radius_miles", "1"}});
    });
    ASSERT_TRUE(service_.wait_for_requests(1, 5.0));
    session_.abort();
    ASSERT_EQ(blocked.wait_for(std::chrono::seconds(2)), std::future_status::ready)
        << "abort must not wait for the 5 s time-out";
    HttpReply reply = blocked.get();
    EXPECT_EQ(reply.status, 0);
    EXPECT_NE(reply.error.find("aborted"), std::string::npos) << reply.error;

    HttpReply later = session_.get(url("/api/health"));
    EXPECT_EQ(later.status, 0);
    EXPECT_FALSE(later.error.empty());
    EXPECT_EQ(service_.requests().size(), 1u) << "nothing more reaches the service";
}

TEST_F(HttpSessionTest, CloseEndsTheSession) {
    ASSERT_TRUE(session_.get(url("/api/health")).ok());
    session_.close();
    HttpReply after = session_.del(url("/api/position"));
    EXPECT_EQ(after.status, 0);
    EXPECT_FALSE(after.error.empty());
    EXPECT_EQ(service_.requests().size(), 1u);
}

TEST_F(HttpSessionTest, RedirectsAreFollowedOnlyOnTheSameServer) {
    service_.set_fault("/api/old-health", Fault::redirect(307, "/api/health"));
    service_.set_fault("/api/old-position", Fault::redirect(308, url("/api/position")));
    HttpReply moved = session_.get(url("/api/old-health"));
    EXPECT_EQ(moved.status, 200);
    EXPECT_TRUE(json::parse(moved.body).contains("uptime_seconds"));
    HttpReply put = session_.put(url("/api/old-position"), position());
    EXPECT_EQ(put.status, 200) << put.error;
    ASSERT_TRUE(service_.pilots().pilot(KEY));
    EXPECT_TRUE(service_.pilots().pilot(KEY)->position) << "the body went along";

    standin::Service elsewhere(options());
    elsewhere.start();
    std::string other_host = "http://localhost:" + std::to_string(elsewhere.port());
    service_.set_fault("/api/away", Fault::redirect(302, other_host + "/api/health?k=" + KEY));
    service_.set_fault("/api/away-port",
                       Fault::redirect(307, "http://127.0.0.1:" + std::to_string(elsewhere.port()) +
                                                "/api/health"));
    for (const char* path : {"/api/away", "/api/away-port"}) {
        HttpReply refused = session_.get(url(path));
        EXPECT_EQ(refused.status, 0) << path;
        EXPECT_NE(refused.error.find("refused"), std::string::npos) << refused.error;
        EXPECT_EQ(refused.error.find(KEY), std::string::npos) << refused.error;
    }
    EXPECT_TRUE(elsewhere.requests().empty()) << "the key never went to the other server";

    service_.set_fault("/api/loop", Fault::redirect(307, "/api/loop"));
    HttpReply loop = session_.get(url("/api/loop"));
    EXPECT_EQ(loop.status, 0);
    EXPECT_NE(loop.error.find("redirects"), std::string::npos) << loop.error;
}

TEST_F(HttpSessionTest, KeysWithLineBreaksAreNeverSent) {
    HttpSession smuggling(KEY + "\r\nX-Injected: 1");
    HttpReply reply = smuggling.get(url("/api/health"));
    EXPECT_EQ(reply.status, 0);
    EXPECT_FALSE(reply.error.empty());
    EXPECT_EQ(reply.error.find(KEY), std::string::npos) << reply.error;
    EXPECT_TRUE(service_.requests().empty());
}

TEST(HttpSessionHttpsTest, CertificatesAreVerifiedUnlessTrusted) {
    testing::TempDir dir;
    standin::CertificateFiles files = standin::write_self_signed_certificate(dir.path());
    standin::ServiceOptions options;
    options.api_keys = {KEY};
    options.tls_cert_file = files.certificate;
    options.tls_key_file = files.private_key;
    standin::Service service(options);
    service.start();
    std::string health = service.base_url() + "/api/health";

    HttpSession session(KEY);
    HttpReply rejected = session.get(health);
    EXPECT_EQ(rejected.status, 0);
    EXPECT_NE(rejected.error.find("certificate"), std::string::npos) << rejected.error;
    EXPECT_TRUE(service.requests().empty()) << "no request, so no key, went out";
    EXPECT_EQ(http_get_once(health, {}, 5.0).status, 0);

    session.set_ca_file(files.certificate.string());
    HttpReply trusted = session.get(health);
    EXPECT_EQ(trusted.status, 200) << trusted.error;
    ASSERT_EQ(service.requests().size(), 1u);
    EXPECT_TRUE(service.requests()[0].carries_api_key(KEY));

    // The same certificate on an address it does not name is refused even when trusted.
    standin::ServiceOptions elsewhere_options = options;
    elsewhere_options.host = "127.0.0.2";
    standin::Service elsewhere(elsewhere_options);
    elsewhere.start();
    HttpReply wrong_name = session.get(elsewhere.base_url() + "/api/health");
    EXPECT_EQ(wrong_name.status, 0);
    EXPECT_FALSE(wrong_name.error.empty());
    EXPECT_TRUE(elsewhere.requests().empty());
}

}  // namespace
}  // namespace tarvel
