#include "support/net_socket.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <set>
#include <thread>
#include <vector>

namespace tarvel {
namespace {

using namespace std::chrono_literals;
using steady = std::chrono::steady_clock;

double seconds_since(steady::time_point start) {
    return std::chrono::duration<double>(steady::now() - start).count();
}

TEST(UdpSocketTest, DeliversDatagramWithSenderAddressAndCutsToBufferSize) {
    UdpSocket receiver(0, "127.0.0.1");
    ASSERT_GT(receiver.local_port(), 0);
    UdpSocket sender;
    sender.send_to("XGPS,1,2,3,4,5", "127.0.0.1", receiver.local_port());

    auto datagram = receiver.receive(2.0);
    ASSERT_TRUE(datagram.has_value());
    EXPECT_EQ(datagram->data, "XGPS,1,2,3,4,5");
    EXPECT_EQ(datagram->sender_address, "127.0.0.1");
    EXPECT_EQ(datagram->sender_port, sender.local_port());

    sender.send_to("0123456789", "127.0.0.1", receiver.local_port());
    auto cut = receiver.receive(2.0, 4);
    ASSERT_TRUE(cut.has_value());
    EXPECT_EQ(cut->data, "0123");
}

TEST(UdpSocketTest, ReceiveTimesOutWithNothing) {
    UdpSocket receiver(0, "127.0.0.1");
    auto start = steady::now();
    EXPECT_FALSE(receiver.receive(0.15).has_value());
    EXPECT_GE(seconds_since(start), 0.14);
}

TEST(UdpSocketTest, SecondSocketMayBindTheSamePort) {
    UdpSocket first(0);
    EXPECT_NO_THROW(UdpSocket second(first.local_port()));
}

// Sockets that allow reuse may be handed one port by the system, and would then split each
// other's datagrams; among 800 at once that happens about a dozen times unless the bind avoids it.
TEST(UdpSocketTest, PortsOfTheSystemsChoiceAreNeverShared) {
    std::vector<UdpSocket> sockets;
    std::set<int> ports;
    for (int i = 0; i < 800; ++i) {
        sockets.emplace_back(0);
        EXPECT_TRUE(ports.insert(sockets.back().local_port()).second)
            << "port " << sockets.back().local_port() << " given twice";
    }
}

TEST(UdpSocketTest, CloseFromAnotherThreadEndsPendingReceive) {
    UdpSocket receiver(0, "127.0.0.1");
    auto start = steady::now();
    auto pending = std::async(std::launch::async, [&] { return receiver.receive(10.0); });
    std::this_thread::sleep_for(50ms);
    receiver.close();
    EXPECT_THROW(pending.get(), SocketClosed);
    EXPECT_LT(seconds_since(start), 1.0);
    EXPECT_TRUE(receiver.is_closed());
    EXPECT_THROW(receiver.receive(0.01), SocketClosed);
}

TEST(UdpSocketTest, BindFailureIsReported) {
    EXPECT_THROW(UdpSocket(0, "not-an-address"), SocketError);
    EXPECT_THROW(UdpSocket(65536), SocketError);
    EXPECT_THROW(UdpSocket(-1), SocketError);
}

TEST(TcpSocketTest, ExchangesBytesAndSeesPeerClose) {
    TcpListener listener;
    ASSERT_GT(listener.port(), 0);
    auto server = std::async(std::launch::async, [&] {
        auto peer = listener.accept(5.0);
        EXPECT_TRUE(peer.has_value());
        std::string request;
        while (request.find('\n') == std::string::npos) {
            auto part = peer->receive(64, 5.0);
            if (!part || part->empty()) {
                break;
            }
            request += *part;
        }
        peer->send_all("ok|reply\n", 5.0);
        return request;
    });

    TcpSocket client;
    client.connect("localhost", listener.port(), 2.0);
    client.send_all("req_gmap_dat\n", 1.0);
    std::string reply;
    for (;;) {
        auto byte = client.receive(1, 2.0);
        ASSERT_TRUE(byte.has_value());
        if (byte->empty()) {
            break;
        }
        EXPECT_EQ(byte->size(), 1u);
        reply += *byte;
    }
    EXPECT_EQ(server.get(), "req_gmap_dat\n");
    EXPECT_EQ(reply, "ok|reply\n");
}

TEST(TcpSocketTest, ReceiveTimesOutWithNothingWhilePeerIsSilent) {
    TcpListener listener;
    TcpSocket client;
    client.connect("127.0.0.1", listener.port(), 2.0);
    auto peer = listener.accept(2.0);
    ASSERT_TRUE(peer.has_value());
    EXPECT_FALSE(client.receive(16, 0.1).has_value());
}

TEST(TcpSocketTest, RefusedConnectIsAnErrorNotATimeout) {
    int port = 0;
    {
        TcpListener listener;
        port = listener.port();
    }
    TcpSocket client;
    try {
        client.connect("127.0.0.1", port, 2.0);
        FAIL() << "connect succeeded";
    } catch (const SocketTimeout&) {
        FAIL() << "refused connect reported as time-out";
    } catch (const SocketError& error) {
        EXPECT_NE(std::string(error.what()).find("127.0.0.1"), std::string::npos);
    }
}

// A listener whose backlog is full and that never accepts leaves further connects pending, the
// way an unreachable host does.
struct FullBacklog {
    TcpListener listener{0, "127.0.0.1", 0};
    TcpSocket filler;
    FullBacklog() { filler.connect("127.0.0.1", listener.port(), 1.0); }
};

TEST(TcpSocketTest, ConnectTimesOutAndCloseEndsAPendingConnect) {
    FullBacklog full;
    TcpSocket waiting;
    EXPECT_THROW(waiting.connect("127.0.0.1", full.listener.port(), 0.2), SocketTimeout);

    TcpSocket pending;
    auto start = steady::now();
    auto attempt = std::async(std::launch::async,
                              [&] { pending.connect("127.0.0.1", full.listener.port(), 10.0); });
    std::this_thread::sleep_for(50ms);
    pending.close();
    EXPECT_THROW(attempt.get(), SocketClosed);
    EXPECT_LT(seconds_since(start), 1.0);
}

TEST(TcpSocketTest, CloseBeforeConnectMakesConnectFail) {
    TcpListener listener;
    TcpSocket client;
    client.close();
    EXPECT_THROW(client.connect("127.0.0.1", listener.port(), 1.0), SocketClosed);
}

TEST(TcpListenerTest, AcceptTimesOutAndCloseEndsAPendingAccept) {
    TcpListener listener;
    EXPECT_FALSE(listener.accept(0.05).has_value());

    auto start = steady::now();
    auto pending = std::async(std::launch::async, [&] { return listener.accept(10.0); });
    std::this_thread::sleep_for(50ms);
    listener.close();
    EXPECT_THROW(pending.get(), SocketClosed);
    EXPECT_LT(seconds_since(start), 1.0);
}

TEST(TcpListenerTest, BindsAnyLoopbackAddress) {
    TcpListener listener(0, "127.0.3.7");
    TcpSocket client;
    EXPECT_NO_THROW(client.connect("127.0.3.7", listener.port(), 1.0));
}

}  // namespace
}  // namespace tarvel
