#include "tools/simfeed/fswidget_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "tools/simfeed/test_messages.h"

namespace tarvel::simfeed {
namespace {

AircraftState state_at(double latitude_deg) {
    AircraftState state;
    state.latitude_deg = latitude_deg;
    state.longitude_deg = 16.5;
    state.altitude_ft = 4500;
    state.track_deg = 120;
    state.ground_speed_kts = 210;
    return state;
}

// Reads until `lines` line ends have arrived or `timeout_s` has passed.
std::string read_lines(TcpSocket& socket, int lines, double timeout_s = 3.0) {
    std::string text;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_s);
    while (std::count(text.begin(), text.end(), '\n') < lines &&
           std::chrono::steady_clock::now() < deadline) {
        auto part = socket.receive(256, 0.1);
        if (part && part->empty()) {
            break;
        }
        if (part) {
            text += *part;
        }
    }
    return text;
}

TEST(FswidgetServer, AnswersEachRequestWithTheLatestPosition) {
    FswidgetServer server("127.0.0.1", 0);
    server.publish(state_at(48.0));
    server.start();

    TcpSocket client;
    client.connect("127.0.0.1", server.port(), 2.0);
    client.send_all("req_gmap_dat\n", 1.0);
    const std::string first = read_lines(client, 1);
    auto fields = testing::read_fswidget(first);
    ASSERT_TRUE(fields) << first;
    EXPECT_EQ((*fields)[0], 48.0);
    EXPECT_EQ((*fields)[2], 4500.0);

    // Two requests in one write, and one split over two writes, get three replies.
    server.publish(state_at(49.0));
    client.send_all("req_gmap_dat\nreq_gmap_dat\nreq_gm", 1.0);
    client.send_all("ap_dat\n", 1.0);
    const std::string three = read_lines(client, 3);
    EXPECT_EQ(std::count(three.begin(), three.end(), '\n'), 3) << three;
    EXPECT_EQ(three.substr(0, 9), "49.000000");
    EXPECT_EQ(server.requests_answered(), 4u);
}

TEST(FswidgetServer, OtherLinesGetNoAnswer) {
    FswidgetServer server("127.0.0.1", 0);
    server.publish(state_at(48.0));
    server.start();
    TcpSocket client;
    client.connect("127.0.0.1", server.port(), 2.0);
    client.send_all("hello\nREQ_GMAP_DAT\nreq_gmap_dat\r\n", 1.0);
    const std::string reply = read_lines(client, 2, 0.8);
    EXPECT_EQ(std::count(reply.begin(), reply.end(), '\n'), 1) << reply;
    EXPECT_EQ(server.requests_answered(), 1u);
}

TEST(FswidgetServer, ServesAProbeBesideAPersistentConnectionAndStopsPromptly) {
    FswidgetServer server("127.0.0.1", 0);
    server.publish(state_at(47.0));
    server.start();

    TcpSocket data_source;
    data_source.connect("127.0.0.1", server.port(), 2.0);
    data_source.send_all("req_gmap_dat\n", 1.0);
    ASSERT_TRUE(testing::read_fswidget(read_lines(data_source, 1)));

    {
        // A discovery probe: connect, ask once, read up to 128 bytes, go away.
        TcpSocket probe;
        probe.connect("127.0.0.1", server.port(), 2.0);
        probe.send_all("req_gmap_dat\n", 1.0);
        auto reply = probe.receive(128, 2.0);
        ASSERT_TRUE(reply);
        EXPECT_GE(std::count(reply->begin(), reply->end(), '|'), 7);
    }

    data_source.send_all("req_gmap_dat\n", 1.0);
    ASSERT_TRUE(testing::read_fswidget(read_lines(data_source, 1)));

    const auto start = std::chrono::steady_clock::now();
    server.stop();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    // The connection is closed from the server's side.
    EXPECT_EQ(read_lines(data_source, 1, 1.0), "");
}

TEST(FswidgetServer, AnEndlessLineEndsTheConnection) {
    FswidgetServer server("127.0.0.1", 0);
    server.publish(state_at(47.0));
    server.start();
    TcpSocket client;
    client.connect("127.0.0.1", server.port(), 2.0);
    client.send_all(std::string(4000, 'x'), 1.0);
    bool closed = false;
    for (int i = 0; i < 30 && !closed; ++i) {
        try {
            auto part = client.receive(256, 0.1);
            closed = part && part->empty();
        } catch (const SocketError&) {
            closed = true;  // closed with data still unread: the peer sees a reset
        }
    }
    EXPECT_TRUE(closed);
}

}  // namespace
}  // namespace tarvel::simfeed
