#include "connect/workers/callsign_lookup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "connect/workers/testing/ui_queue.h"
#include "support/config_utils.h"
#include "support/net_socket.h"
#include "support/testing/eventually.h"
#include "support/testing/standin_service.h"
#include "tools/standin/service.h"
#include "uplink/tarvel_client.h"

namespace tarvel {
namespace {

using namespace std::chrono_literals;
using testing::has_line;

constexpr const char* KEY = "lookup-key";
constexpr double QUICK_INTERVAL_S = 0.02;

class CallsignLookupTest : public ::testing::Test {
  protected:
    void SetUp() override { service = testing::start_standin_with_key(KEY); }

    std::shared_ptr<TarvelClient> make_client(std::shared_ptr<SimulatorDataSource> source = {}) {
        TarvelClientOptions options;
        options.api_key = KEY;
        options.server_url = service->base_url();
        if (source) {
            options.data_source = std::move(source);
        } else {
            // A tower has no data source, which the lookup must cope with.
            options.atc_mode_enabled = true;
            options.atc_latitude = 47.0;
            options.atc_longitude = 15.4;
        }
        return std::make_shared<TarvelClient>(options);
    }

    std::unique_ptr<CallsignLookup> make_lookup(std::shared_ptr<TarvelClient> client,
                                                double interval_s = QUICK_INTERVAL_S) {
        return std::make_unique<CallsignLookup>(
            std::move(client), own_icao, ui.poster(),
            CallsignLookupEvents{[this](const std::string& line) { lines.push_back(line); },
                                 [this](const std::string& callsign) { found = callsign; }},
            interval_s);
    }

    std::size_t count_lines(const std::string& line) const {
        return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
    }

    std::unique_ptr<standin::Service> service;
    std::string own_icao = compute_own_icao(KEY).value();
    testing::UiQueue ui;
    std::vector<std::string> lines;
    std::optional<std::string> found;
};

TEST_F(CallsignLookupTest, FindsTheCallsignOnceTheOwnAircraftIsInTheTraffic) {
    auto client = make_client();
    auto lookup = make_lookup(client);
    lookup->start();
    EXPECT_TRUE(lookup->running());
    // Nothing has been reported yet, so the service does not list the own aircraft.
    ASSERT_TRUE(ui.run_until([&] {
        return has_line(lines, "Traffic query successful but own aircraft not found yet (poll #1)");
    }));
    EXPECT_EQ(lines[0], "Fetching callsign from server (using test coordinates 0,0)...");
    EXPECT_EQ(lines[1], "Making traffic API request (lat=0.0000, lon=0.0000)");

    const HttpReply report =
        client->http_session().put(client->api_url(), nlohmann::json{{"latitude", 47.0},
                                                                     {"longitude", 15.4},
                                                                     {"altitude", 1200.0},
                                                                     {"track", 0.0},
                                                                     {"ground_speed", 0.0},
                                                                     {"vertical_speed", 0.0},
                                                                     {"timestamp", 1.0}});
    ASSERT_EQ(report.status, 200);
    const std::string assigned = nlohmann::json::parse(report.body).at("callsign");

    ASSERT_TRUE(ui.run_until([&] { return found.has_value(); })) << ::testing::PrintToString(lines);
    EXPECT_EQ(*found, assigned);
    ASSERT_TRUE(ui.run_until(
        [&] { return has_line(lines, "Traffic polling stopped (callsign retrieved)"); }));
    EXPECT_TRUE(has_line(lines, "Callsign from server: " + assigned));
    lookup->join();
    EXPECT_FALSE(lookup->running());

    const auto polls = service->requests_to("/api/traffic");
    ASSERT_FALSE(polls.empty());
    EXPECT_TRUE(polls[0].carries_api_key(KEY));
    EXPECT_EQ(polls[0].query_value("lat"), "0.0");
    EXPECT_EQ(polls[0].query_value("lon"), "0.0");
    EXPECT_EQ(polls[0].query_value("radius_miles"), "12500.0");
    // The "not found" line is only for the first three polls, and "Fetching" only for the first.
    EXPECT_LE(count_lines("Traffic query successful but own aircraft not found yet (poll #4)"), 0u);
    EXPECT_EQ(count_lines("Fetching callsign from server (using test coordinates 0,0)..."), 1u);
}

TEST_F(CallsignLookupTest, AsksAroundTheSimulatorPositionWhenThereIsOne) {
    auto source = std::make_shared<SimulatorDataSource>(DataSourceType::UDP, 0);
    source->start();
    UdpSocket simulator;
    simulator.send_to("XGPSAerofly FS,8.5622,50.0379,110,250.0,0", "127.0.0.1", source->udp_port());
    ASSERT_TRUE(testing::eventually([&] { return source->get_latest_gps() != nullptr; }));

    auto lookup = make_lookup(make_client(source));
    lookup->start();
    ASSERT_TRUE(ui.run_until([&] { return lines.size() >= 2; }));
    EXPECT_EQ(lines[0], "Fetching callsign from server (using GPS position)...");
    EXPECT_EQ(lines[1], "Making traffic API request (lat=50.0379, lon=8.5622)");
    ASSERT_TRUE(service->wait_for_requests(1));
    const auto poll = service->requests_to("/api/traffic").at(0);
    EXPECT_EQ(poll.query_value("lat"), "50.0379");
    EXPECT_EQ(poll.query_value("lon"), "8.5622");
    lookup.reset();
    source->stop();
}

TEST_F(CallsignLookupTest, AnOwnEntryWithoutCallsignKeepsTheLookupGoing) {
    service->set_fault("/api/traffic",
                       standin::Fault::text_body(R"({"traffic": [{"icao_address": ")" + own_icao +
                                                 R"(", "callsign": ""}]})"));
    auto lookup = make_lookup(make_client());
    lookup->start();
    ASSERT_TRUE(ui.run_until([&] { return service->requests_to("/api/traffic").size() >= 4; }));
    ui.run_pending();
    EXPECT_TRUE(lookup->running());
    EXPECT_FALSE(found);
    // The entry was found, so the "not found" line never shows.
    for (const auto& line : lines) {
        EXPECT_FALSE(line.starts_with("Traffic query successful")) << line;
    }
}

TEST_F(CallsignLookupTest, FailuresAreLoggedInTheFirstTwoPollsOnly) {
    struct Case {
        standin::Fault fault;
        std::string failure_prefix;
        bool unexpected_data;
    };
    const Case cases[] = {
        {standin::Fault::answer(503), "Traffic API error: 503", false},
        {standin::Fault::text_body("INFO:     GET /api/traffic HTTP/1.1 200 OK"),
         "Traffic API error: ", true},
        {standin::Fault::text_body("<html>maintenance</html>"), "Traffic API error: ", false},
    };
    for (const Case& c : cases) {
        service->clear_requests();
        lines.clear();
        service->set_fault("/api/traffic", c.fault);
        auto lookup = make_lookup(make_client());
        lookup->start();
        ASSERT_TRUE(ui.run_until([&] { return service->requests_to("/api/traffic").size() >= 5; }));
        lookup->stop();
        lookup->join();
        ui.run_pending();

        std::size_t failures = 0;
        std::size_t previews = 0;
        for (const auto& line : lines) {
            failures += line.starts_with(c.failure_prefix) ? 1 : 0;
            previews += line.starts_with(" - Response preview: INFO:") ? 1 : 0;
            EXPECT_LE(line.size(), 120u) << line;
        }
        EXPECT_EQ(failures, 2u) << c.failure_prefix;
        // The hint about unexpected data is given with every such reply.
        if (c.unexpected_data) {
            EXPECT_GE(previews, 5u);
            EXPECT_TRUE(has_line(lines,
                                 "ERROR: GET /api/traffic returned unexpected data. Please contact "
                                 "support@tarvel.net with the following information:"));
        } else {
            EXPECT_EQ(previews, 0u);
        }
        EXPECT_FALSE(found);
    }
}

TEST_F(CallsignLookupTest, StopEndsThePauseAtOnce) {
    auto lookup = make_lookup(make_client(), /*interval_s=*/60.0);
    lookup->start();
    ASSERT_TRUE(service->wait_for_requests(1));
    const auto before = std::chrono::steady_clock::now();
    lookup->stop();
    lookup->join();
    EXPECT_LT(std::chrono::steady_clock::now() - before, 1s);
    EXPECT_FALSE(lookup->running());
}

}  // namespace
}  // namespace tarvel
