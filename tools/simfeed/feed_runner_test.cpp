#include "tools/simfeed/feed_runner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tools/simfeed/test_messages.h"

namespace tarvel::simfeed {
namespace {

// Everything that arrives on one loopback port until `quiet_s` pass without a datagram.
std::vector<std::string> collect(UdpSocket& socket, double quiet_s) {
    std::vector<std::string> received;
    while (auto datagram = socket.receive(quiet_s, 2048)) {
        received.push_back(datagram->data);
    }
    return received;
}

class FeedRunnerTest : public ::testing::Test {
  protected:
    FeedRunnerTest()
        : route(*find_airport("EDDH"), *find_airport("EKCH")),
          profile(route, FlightSettings{}),
          // The whole flight in about 1.5 s.
          schedule(profile, PlaybackSchedule::compression_for_duration(profile, 1.5, 0.1), 0.1),
          traffic(route, 6, 2, 1) {
        options.host = "127.0.0.1";
        options.port = position_socket.local_port();
        options.traffic_port = traffic_socket.local_port();
        options.rate_hz = 20.0;
        options.traffic_interval_s = 0.25;
        options.keep_running_after_flight = false;
        options.status_interval_s = 0;
    }

    UdpSocket position_socket{0, "127.0.0.1"};
    UdpSocket traffic_socket{0, "127.0.0.1"};
    Route route;
    FlightProfile profile;
    PlaybackSchedule schedule;
    TrafficScenario traffic;
    FeedOptions options;
};

TEST_F(FeedRunnerTest, SendsAWholeFlightAsReadableDatagrams) {
    FeedRunner runner(profile, schedule, traffic, options);
    StopSignal stop;
    auto positions = std::async(std::launch::async, [&] { return collect(position_socket, 1.0); });
    auto traffic_seen =
        std::async(std::launch::async, [&] { return collect(traffic_socket, 1.0); });
    EXPECT_TRUE(runner.run(stop));

    std::map<std::string, int> by_tag;
    double highest_ft = 0.0;
    double fastest_kts = 0.0;
    std::optional<testing::ReadXgps> last;
    for (const std::string& text : positions.get()) {
        if (auto gps = testing::read_xgps(text)) {
            ++by_tag["XGPS"];
            EXPECT_EQ(gps->name, "Tarvel Simfeed");
            highest_ft = std::max(highest_ft, gps->altitude_ft);
            fastest_kts = std::max(fastest_kts, gps->ground_speed_kts);
            last = gps;
        } else if (testing::read_xatt(text)) {
            ++by_tag["XATT"];
        } else if (auto identity = testing::read_xaircraft(text)) {
            ++by_tag["XAIRCRAFT"];
            EXPECT_EQ((*identity)[3], "TVL101");
        } else {
            ADD_FAILURE() << "unreadable: " << text;
        }
    }
    EXPECT_GE(by_tag["XGPS"], 20);
    EXPECT_EQ(by_tag["XATT"], by_tag["XGPS"]);
    EXPECT_GE(by_tag["XAIRCRAFT"], 1);
    EXPECT_NEAR(highest_ft, 30000.0, 5.0);
    EXPECT_NEAR(fastest_kts, 450.0, 1.0);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->ground_speed_kts, 0.0);
    EXPECT_EQ(runner.counts().failed_sends, 0u);

    std::set<std::string> addresses;
    for (const std::string& text : traffic_seen.get()) {
        auto read = testing::read_xtraffic(text);
        ASSERT_TRUE(read) << text;
        addresses.insert(read->address);
    }
    EXPECT_EQ(addresses.size(), 6u);
    EXPECT_GE(runner.counts().traffic_datagrams, 24u);
}

TEST_F(FeedRunnerTest, FswidgetModeSendsNoPositionDatagramsButAnswers) {
    FswidgetServer server("127.0.0.1", 0);
    server.start();
    options.send_position_datagrams = false;
    options.keep_running_after_flight = true;
    FeedRunner runner(profile, schedule, traffic, options, &server);
    StopSignal stop;
    auto running = std::async(std::launch::async, [&] { return runner.run(stop); });

    TcpSocket client;
    client.connect("127.0.0.1", server.port(), 2.0);
    std::string reply;
    for (int attempt = 0; attempt < 20 && reply.find('\n') == std::string::npos; ++attempt) {
        client.send_all("req_gmap_dat\n", 1.0);
        if (auto part = client.receive(256, 0.5)) {
            reply += *part;
        }
    }
    EXPECT_TRUE(testing::read_fswidget(reply.substr(0, reply.find('\n') + 1))) << reply;

    // Parked after the flight, it goes on until stopped.
    EXPECT_EQ(running.wait_for(std::chrono::milliseconds(2500)), std::future_status::timeout);
    stop.set();
    EXPECT_TRUE(running.get());
    EXPECT_FALSE(position_socket.receive(0.2));
    EXPECT_GT(runner.counts().traffic_datagrams, 0u);
}

TEST_F(FeedRunnerTest, StopEndsTheFlightEarly) {
    PlaybackSchedule real_time(profile, 1.0, 0.0);
    FeedRunner runner(profile, real_time, traffic, options);
    StopSignal stop;
    auto running = std::async(std::launch::async, [&] { return runner.run(stop); });
    // The flight is under way once its first position arrives.
    EXPECT_TRUE(position_socket.receive(2.0));
    stop.set();
    ASSERT_EQ(running.wait_for(std::chrono::seconds(2)), std::future_status::ready);
    EXPECT_FALSE(running.get());
}

}  // namespace
}  // namespace tarvel::simfeed
