// The service poll of UDPReceiver against the stand-in service on 127.0.0.1.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/config_utils.h"
#include "support/testing/child_process.h"
#include "support/testing/standin_service.h"
#include "tools/standin/service.h"
#include "tracker/receiver_test_support.h"
#include "tracker/udp_receiver.h"

namespace tarvel::kestrow {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using testing::DatagramSender;
using testing::eventually;
using testing::HeldClock;
using testing::ReceiverLog;

constexpr double T0 = 1'700'000'000.0;
const std::string KEY = "traffic-poll-test-key";
const std::string OWN_ICAO = *compute_own_icao(KEY);

json aircraft(const std::string& address, const std::string& callsign) {
    return {{"icao_address", address},
            {"latitude", 50.05},
            {"longitude", 8.57},
            {"altitude_ft", 35000},
            {"vertical_speed_ft_min", -500},
            {"airborne_flag", 1},
            {"heading_true", 271.5},
            {"velocity_knots", 452.5},
            {"callsign", callsign}};
}

std::vector<std::string> order(const TrafficTable& table) {
    std::vector<std::string> seen;
    for (const auto& [address, entry] : table) {
        seen.push_back(address + "=" + entry.data->callsign);
    }
    return seen;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

class TrafficPoll : public ::testing::Test {
  protected:
    void SetUp() override {
        service = tarvel::testing::start_standin_accepting_any_key();
        // The receiver's position source, on the real clock so that only the poll waits on the
        // test's clock.
        source = std::make_shared<SimulatorDataSource>(DataSourceType::UDP, 0);
        UDPReceiverTuning tuning;
        log.attach(tuning);
        tuning.http_timeout_s = 2.0;
        receiver = std::make_unique<UDPReceiver>(0, 0, false, "localhost", false, source, clock,
                                                 std::move(tuning));
    }
    void TearDown() override {
        receiver.reset();
        source->stop();
    }

    void serve(const json& answer) {
        service->set_fault("/api/traffic", standin::Fault::text_body(answer.dump()));
    }

    // How many poll cycles have ended, whichever way.
    std::size_t cycles_ended() const {
        return log.debug_starting("[DEBUG KESTROW]   Traffic table now holds").size() +
               log.debug_starting("[DEBUG KESTROW]   Response text: ").size() +
               log.debug_starting("[DEBUG KESTROW]   No response object available").size() +
               log.errors().size();
    }
    // Waits for the first cycle of a poll that was just started.
    void first_cycle(std::size_t ended_before = 0) {
        ASSERT_TRUE(eventually([&] { return cycles_ended() > ended_before; }));
    }
    // Lets the running poll make its next request once it waits, and waits for its end.
    void next_cycle() { next_cycle_at(clock.now() + receiver->poll_interval()); }
    // The same with the clock set to `time_s`, at least one interval on.
    void next_cycle_at(double time_s) {
        const std::size_t ended = cycles_ended();
        const std::size_t sleeps = clock.sleep_calls();
        ASSERT_TRUE(eventually([&] { return clock.sleep_calls() > sleeps; }));
        clock.set(time_s);
        ASSERT_TRUE(eventually([&] { return cycles_ended() > ended; }));
    }
    std::vector<standin::RecordedRequest> traffic_requests() const {
        return service->requests_to("/api/traffic");
    }
    std::vector<ReceiverLog::DebugLine> errors_logged() const {
        return log.debug_starting("[DEBUG KESTROW] ERROR");
    }

    HeldClock clock{T0};
    ReceiverLog log;
    DatagramSender sender;
    std::unique_ptr<standin::Service> service;
    std::shared_ptr<SimulatorDataSource> source;
    std::unique_ptr<UDPReceiver> receiver;
};

TEST_F(TrafficPoll, AnAnswerBecomesTheTableWithDefaultsAndTheOwnCallsign) {
    std::string lower_own = OWN_ICAO;
    for (char& c : lower_own) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    json full = aircraft("AAAAAA", "DLH4AB");
    full.update(json{{"squawk_code", "7000"},
                     {"departure_airport", "EDDF"},
                     {"arrival_airport", "EGLL"},
                     {"airplane_model", "A320"},
                     {"airplane_livery", "Lufthansa"},
                     {"flightplan_route", "EDDF SULUS EGLL"}});
    serve({{"traffic",
            {full, aircraft(OWN_ICAO, "OWN42"), aircraft(lower_own, "WRONGCASE"),
             aircraft("BBBBBB", "BARE")}},
           {"count", 4},
           {"query", {{"radius_miles", 300}}}});
    receiver->start_receiving();
    receiver->set_http_api(service->base_url() + "//", KEY, 300.0, 0.5);
    first_cycle();

    EXPECT_TRUE(receiver->use_http_api());
    EXPECT_EQ(receiver->api_server_url(), service->base_url());
    EXPECT_EQ(receiver->poll_interval(), 1.0);
    EXPECT_EQ(receiver->own_icao(), OWN_ICAO);
    EXPECT_EQ(receiver->callsign(), "OWN42") << "only the exact address is the own aircraft";

    TrafficTable table = receiver->traffic_data();
    EXPECT_EQ(order(table), (std::vector<std::string>{"AAAAAA=DLH4AB", OWN_ICAO + "=OWN42",
                                                      lower_own + "=WRONGCASE", "BBBBBB=BARE"}));
    const AirTrafficData& taken = *table.find("AAAAAA")->data;
    EXPECT_EQ(taken.squawk_code, "7000");
    EXPECT_EQ(taken.airplane_livery, "Lufthansa");
    EXPECT_EQ(taken.flightplan_route, "EDDF SULUS EGLL");
    EXPECT_EQ(taken.velocity_knots, 452.5);
    const AirTrafficData& bare = *table.find("BBBBBB")->data;
    EXPECT_EQ(bare.squawk_code, "0000");
    EXPECT_EQ(bare.departure_airport, "N/C");
    EXPECT_EQ(bare.arrival_airport, "N/C");
    EXPECT_EQ(bare.airplane_model, "N/C");
    EXPECT_EQ(bare.airplane_livery, "N/C");
    EXPECT_EQ(bare.flightplan_route, "NO DATA");
    for (const auto& [address, entry] : table) {
        EXPECT_EQ(entry.receive_time, T0) << address;
    }
    EXPECT_TRUE(receiver->get_latest_data().connected);

    auto requests = traffic_requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].query_value("lat"), "0.0");
    EXPECT_EQ(requests[0].query_value("lon"), "0.0");
    EXPECT_EQ(requests[0].query_value("radius_miles"), "300.0");
    EXPECT_TRUE(requests[0].carries_api_key(KEY));
    EXPECT_EQ(requests[0].header("Content-Type"), "application/json");

    auto warning = log.debug_starting(
        "[DEBUG KESTROW]   WARNING: Using default position (0,0) - traffic may not be accurate!");
    ASSERT_EQ(warning.size(), 1u);
    EXPECT_TRUE(warning[0].always);
    EXPECT_EQ(log.debug_starting("[DEBUG KESTROW] HTTP Request #1: GET " + service->base_url() +
                                 "/api/traffic")
                  .size(),
              1u);
    EXPECT_EQ(log.debug_starting("[DEBUG KESTROW]   Server count: 4").size(), 1u);
    for (const auto& line : log.debug()) {
        EXPECT_EQ(line.message.find(KEY), std::string::npos) << "the key never reaches a line";
    }

    // Leaving the poll keeps what was learned.
    receiver->disable_http_api();
    EXPECT_FALSE(receiver->use_http_api());
    EXPECT_FALSE(receiver->has_http_session());
    EXPECT_EQ(receiver->callsign(), "OWN42");
    EXPECT_EQ(receiver->own_icao(), OWN_ICAO);
    EXPECT_EQ(receiver->traffic_data().size(), 4u) << "the poll's records age out";

    // A new connection forgets the callsign until an answer brings it again.
    const std::size_t ended = cycles_ended();
    receiver->set_http_api(service->base_url(), "another-key");
    EXPECT_EQ(receiver->callsign(), std::nullopt);
    EXPECT_EQ(receiver->own_icao(), compute_own_icao("another-key"));
    first_cycle(ended);
    EXPECT_EQ(receiver->callsign(), std::nullopt);
}

TEST_F(TrafficPoll, FailedAnswersKeepTheTableUntilItAgesOut) {
    const json good = {{"traffic", {aircraft("AAAAAA", "ONE"), aircraft("BBBBBB", "TWO")}}};
    serve(good);
    receiver->start_receiving();
    receiver->set_http_api(service->base_url(), KEY, 300.0, 1.0);
    first_cycle();
    ASSERT_EQ(receiver->traffic_data().size(), 2u);

    // A required key missing in one entry spoils the whole answer.
    json missing = {{"traffic", {aircraft("CCCCCC", "THREE"), aircraft("DDDDDD", "FOUR")}}};
    missing["traffic"][1].erase("callsign");
    serve(missing);
    receiver->set_traffic_radius(250.0);
    next_cycle();
    auto processing = log.debug_starting("[DEBUG KESTROW] ERROR processing HTTP traffic data: ");
    ASSERT_EQ(processing.size(), 1u);
    EXPECT_TRUE(processing[0].always);
    EXPECT_NE(processing[0].message.find("traffic entry 2: missing key \"callsign\""),
              std::string::npos)
        << processing[0].message;
    EXPECT_EQ(log.errors().size(), 1u) << "the detail goes to the error stream";
    EXPECT_EQ(traffic_requests().back().query_value("radius_miles"), "250.0");

    // An error status.
    service->set_fault("/api/traffic", standin::Fault::answer(500));
    next_cycle();
    auto polling = log.debug_starting("[DEBUG KESTROW] ERROR polling HTTP API for traffic: ");
    ASSERT_EQ(polling.size(), 1u);
    EXPECT_TRUE(polling[0].always);
    EXPECT_NE(polling[0].message.find("500"), std::string::npos) << polling[0].message;
    auto status = log.debug_starting("[DEBUG KESTROW]   Response status: ");
    ASSERT_EQ(status.size(), 1u);
    EXPECT_EQ(status[0].message, "[DEBUG KESTROW]   Response status: 500");
    EXPECT_TRUE(status[0].always);

    // A body that is not JSON, quoted up to 200 characters.
    service->set_fault("/api/traffic", standin::Fault::text_body(std::string(300, 'x')));
    next_cycle();
    auto text = log.debug_starting("[DEBUG KESTROW]   Response text: ");
    ASSERT_EQ(text.size(), 2u);
    EXPECT_EQ(text[1].message, "[DEBUG KESTROW]   Response text: " + std::string(200, 'x'));
    EXPECT_EQ(errors_logged().size(), 3u);

    // No service at all.
    const std::size_t ended = cycles_ended();
    receiver->set_http_api("http://127.0.0.1:" + std::to_string(tarvel::testing::free_tcp_port()),
                           KEY, 250.0, 1.0);
    first_cycle(ended);
    auto none = log.debug_starting("[DEBUG KESTROW]   No response object available");
    ASSERT_EQ(none.size(), 1u);
    EXPECT_TRUE(none[0].always);

    TrafficTable table = receiver->traffic_data();
    EXPECT_EQ(order(table), (std::vector<std::string>{"AAAAAA=ONE", "BBBBBB=TWO"}));
    EXPECT_EQ(table.find("AAAAAA")->receive_time, T0);
    EXPECT_EQ(receiver->last_receive_time(), T0);

    // All records of the last good answer go together, 30.0 s after it.
    clock.set(T0 + 29.999);
    EXPECT_EQ(receiver->get_latest_data().traffic.size(), 2u);
    clock.set(T0 + 30.0);
    EXPECT_TRUE(receiver->get_latest_data().traffic.empty());
}

// A service that quotes the key back, in an error body (cut just inside the key) and in an
// answer's entries: the map's lines never show it.
TEST_F(TrafficPoll, TheKeyQuotedBackByTheServiceIsNeverPrinted) {
    receiver->start_receiving();
    service->set_fault("/api/traffic", standin::Fault::text_body(std::string(195, '.') + KEY, 500));
    receiver->set_http_api(service->base_url(), KEY, 300.0, 1.0);
    first_cycle();
    serve({{"traffic", {aircraft("AAAAAA", KEY)}}, {"query", "key " + KEY}});
    next_cycle();
    ASSERT_EQ(receiver->traffic_data().size(), 1u);
    const auto text = log.debug_starting("[DEBUG KESTROW]   Response text: ");
    ASSERT_EQ(text.size(), 1u);
    EXPECT_EQ(text[0].message, "[DEBUG KESTROW]   Response text: " + std::string(195, '.') + "***");
    EXPECT_FALSE(log.debug_starting("[DEBUG KESTROW]   Server query: key ***").empty());
    for (const auto& line : log.debug_starting("")) {
        EXPECT_EQ(line.message.find(KEY), std::string::npos) << line.message;
    }
}

TEST_F(TrafficPoll, AnEmptyAnswerEmptiesTheTableAndStaysConnected) {
    serve({{"traffic", {aircraft("AAAAAA", "ONE")}}});
    receiver->start_receiving();
    receiver->set_http_api(service->base_url(), KEY);
    first_cycle();
    ASSERT_EQ(receiver->traffic_data().size(), 1u);

    serve({{"count", 0}});  // no "traffic" at all counts as an empty list
    next_cycle_at(T0 + 5.0);
    EXPECT_TRUE(receiver->traffic_data().empty());
    auto warning = log.debug_starting("[DEBUG KESTROW]   WARNING: No traffic aircraft received!");
    ASSERT_EQ(warning.size(), 1u);
    EXPECT_TRUE(warning[0].always);
    EXPECT_EQ(receiver->last_receive_time(), T0 + 5.0);
    clock.set(T0 + 9.9);
    ReceiverSnapshot snapshot = receiver->get_latest_data();
    EXPECT_TRUE(snapshot.connected);
    EXPECT_TRUE(snapshot.traffic.empty());
}

TEST_F(TrafficPoll, EntriesWithImpossibleValuesAreRefusedAndTheRestKept) {
    json far_north = aircraft("BAD001", "NORTH");
    far_north["latitude"] = 1e30;
    json too_high = aircraft("BAD002", "HIGH");
    too_high["altitude_ft"] = json::parse("9999999999999999999999999");
    json west = aircraft("BAD003", "WEST");
    west["longitude"] = -180.5;
    serve({{"traffic", {far_north, aircraft("AAAAAA", "GOOD"), too_high, west}}});
    receiver->start_receiving();
    receiver->set_http_api(service->base_url(), KEY);
    first_cycle();

    EXPECT_EQ(order(receiver->traffic_data()), (std::vector<std::string>{"AAAAAA=GOOD"}));
    EXPECT_EQ(receiver->refused_records(), 3);
    const auto refused = log.debug_starting("[DEBUG KESTROW] Refused ");
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].message,
              "[DEBUG KESTROW] Refused traffic record BAD001: latitude 1e+30 outside -90..90");
    EXPECT_TRUE(errors_logged().empty());
}

TEST_F(TrafficPoll, TheQueryFollowsTheOwnPositionElseTheObserver) {
    service->set_fault("/api/traffic", standin::Fault::answer(503));
    receiver->start_receiving();
    receiver->set_http_api(service->base_url(), KEY);
    first_cycle();
    EXPECT_FALSE(receiver->get_latest_data().connected) << "a failure is no sign of life";

    // An observer position makes the map connected at once.
    std::size_t ended = cycles_ended();
    receiver->set_http_api(service->base_url(), KEY, 12500.0, 2.0, 47.5, 11.25);
    EXPECT_TRUE(receiver->get_latest_data().connected);
    first_cycle(ended);
    EXPECT_EQ(traffic_requests().back().query_value("lat"), "47.5");
    EXPECT_EQ(traffic_requests().back().query_value("lon"), "11.25");
    EXPECT_EQ(log.debug_starting("[DEBUG KESTROW]   Observer Mode: Using manual position for "
                                 "traffic query")
                  .size(),
              1u);
    EXPECT_EQ(log.debug_starting("[DEBUG KESTROW]   Position: lat=47.500000, lon=11.250000, "
                                 "radius=12500.0 (source: Manual)")
                  .size(),
              1u);

    // A simulator position, whatever its age, comes first.
    source->start();
    sender.send("XGPS,8.25,49.75,1000,90,60", source->udp_port());
    ASSERT_TRUE(eventually([&] { return source->get_latest_gps() != nullptr; }));
    next_cycle();
    EXPECT_EQ(traffic_requests().back().query_value("lat"), "49.75");
    EXPECT_EQ(traffic_requests().back().query_value("lon"), "8.25");
    EXPECT_EQ(log.debug_starting("[DEBUG KESTROW]   Position: lat=49.750000, lon=8.250000, "
                                 "radius=12500.0 (source: GPS)")
                  .size(),
              1u);
    EXPECT_EQ(log.debug_starting("[DEBUG KESTROW]   WARNING: Using default position").size(), 1u);
}

TEST_F(TrafficPoll, APollSetBeforeTheStartBeginsWithIt) {
    serve({{"traffic", {aircraft("AAAAAA", "ONE")}}});
    receiver->set_http_api(service->base_url(), KEY);
    EXPECT_TRUE(receiver->use_http_api());
    EXPECT_TRUE(receiver->has_http_session());
    EXPECT_TRUE(traffic_requests().empty());
    EXPECT_FALSE(receiver->get_latest_data().connected);
    receiver->start_receiving();
    first_cycle();
    EXPECT_TRUE(receiver->find_traffic("AAAAAA"));
}

// A traffic answer that arrives late, so that the poll is inside its request.
standin::Fault late_answer(const json& answer, double delay_s) {
    standin::Fault fault = standin::Fault::text_body(answer.dump());
    fault.delay_s = delay_s;
    return fault;
}

TEST_F(TrafficPoll, HandOversLeaveOneFeedWritingAndEndAtOnce) {
    receiver->start_receiving();
    const int traffic_port = receiver->traffic_port();
    sender.send("XTRAFFIC,UDP001,50,8,1000,0,1,90,100,UDP ONE", traffic_port);
    ASSERT_TRUE(eventually([&] { return receiver->find_traffic("UDP001").has_value(); }));

    service->set_fault("/api/traffic",
                       late_answer({{"traffic", {aircraft("POLL01", "LATE")}}}, 0.6));
    auto begin = std::chrono::steady_clock::now();
    receiver->set_http_api(service->base_url(), KEY);
    EXPECT_LT(seconds_since(begin), 1.0) << "the UDP listener ends within its slice";
    ASSERT_TRUE(service->wait_for_requests(1, 5.0));

    // While the poll is the feed, traffic datagrams change nothing, then or later.
    sender.send("XTRAFFIC,UDP002,50,8,1000,0,1,90,100,UDP TWO", traffic_port);
    std::this_thread::sleep_for(50ms);

    begin = std::chrono::steady_clock::now();
    receiver->disable_http_api();
    EXPECT_LT(seconds_since(begin), 1.0) << "the request in flight is aborted";

    sender.send("XTRAFFIC,UDP003,50,8,1000,0,1,90,100,UDP THREE", traffic_port);
    ASSERT_TRUE(eventually([&] { return receiver->find_traffic("UDP003").has_value(); }));
    // Past the moment the late answer would have come: the service has written it.
    ASSERT_TRUE(eventually([&] { return traffic_requests().front().status != 0; }));
    TrafficTable table = receiver->traffic_data();
    EXPECT_FALSE(table.find("POLL01")) << "a handed-over poll writes nothing";
    EXPECT_FALSE(table.find("UDP002"));
    EXPECT_EQ(order(table), (std::vector<std::string>{"UDP001=UDP ONE", "UDP003=UDP THREE"}));
    EXPECT_TRUE(errors_logged().empty()) << "a hand-over is no failure";

    // And back to the poll, which replaces the table as a whole.
    service->set_fault("/api/traffic", late_answer({{"traffic", {aircraft("POLL02", "ON")}}}, 0));
    const std::size_t ended = cycles_ended();
    receiver->set_http_api(service->base_url(), KEY);
    first_cycle(ended);
    EXPECT_EQ(order(receiver->traffic_data()), (std::vector<std::string>{"POLL02=ON"}));
}

TEST_F(TrafficPoll, StopDuringARequestEndsAtOnceWithoutAnErrorLine) {
    service->set_fault("/api/traffic", standin::Fault::black_hole_fault());
    receiver->start_receiving();
    receiver->set_http_api(service->base_url(), KEY);
    // The request has arrived, so the poll is inside it.
    ASSERT_TRUE(service->wait_for_requests(1, 5.0));

    auto begin = std::chrono::steady_clock::now();
    receiver->stop();
    EXPECT_LT(seconds_since(begin), 1.0);
    EXPECT_FALSE(receiver->has_http_session());
    // The poll thread was joined, not left to end by itself, so all it printed is in.
    EXPECT_TRUE(log.debug_starting("[DEBUG KESTROW] A receiver thread did not end").empty());
    EXPECT_TRUE(errors_logged().empty());
    for (const std::string& line : log.lines()) {
        EXPECT_EQ(line.find("Error"), std::string::npos) << line;
    }
}

}  // namespace
}  // namespace tarvel::kestrow
