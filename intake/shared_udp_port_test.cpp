#include "intake/shared_udp_port.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "support/testing/held_udp_port.h"

namespace tarvel {
namespace {

using namespace std::chrono_literals;

TEST(SharedUdpPortTest, EveryListenerInTheProcessGetsEachUnicastDatagram) {
    UdpPortSubscription first(0);
    UdpPortSubscription second(first.port());
    UdpPortSubscription third(first.port());
    EXPECT_EQ(second.port(), first.port());

    UdpSocket sender;
    sender.send_to("XGPS,1,2,3,4,5", "127.0.0.1", first.port());

    for (auto* listener : {&first, &second, &third}) {
        auto datagram = listener->receive(2.0);
        ASSERT_TRUE(datagram.has_value());
        EXPECT_EQ(datagram->data, "XGPS,1,2,3,4,5");
        EXPECT_EQ(datagram->sender_address, "127.0.0.1");
        EXPECT_EQ(datagram->sender_port, sender.local_port());
    }
}

TEST(SharedUdpPortTest, EachListenerCutsToItsOwnBufferSizeAndKeepsOrder) {
    UdpPortSubscription small(0);
    UdpPortSubscription large(small.port());
    UdpSocket sender;
    sender.send_to(std::string(2000, 'a'), "127.0.0.1", small.port());
    sender.send_to("second", "127.0.0.1", small.port());

    auto cut = small.receive(2.0, 1024);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->data.size(), 1024u);
    auto whole = large.receive(2.0, 4096);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->data.size(), 2000u);
    auto next = small.receive(2.0, 1024);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->data, "second");
}

TEST(SharedUdpPortTest, ReceiveTimesOutAndCloseWakesAPendingReceive) {
    UdpPortSubscription listener(0);
    EXPECT_FALSE(listener.receive(0.05).has_value());

    auto start = std::chrono::steady_clock::now();
    auto pending = std::async(std::launch::async, [&] { return listener.receive(10.0); });
    std::this_thread::sleep_for(50ms);
    listener.close();
    EXPECT_THROW(pending.get(), SocketClosed);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    EXPECT_TRUE(listener.is_closed());
    EXPECT_THROW(listener.receive(0.0), SocketClosed);
    EXPECT_NO_THROW(listener.close());
}

TEST(SharedUdpPortTest, SocketClosesWithTheLastListenerAndOpensAgain) {
    auto first = std::make_unique<UdpPortSubscription>(0);
    const int port = first->port();
    auto second = std::make_unique<UdpPortSubscription>(port);
    first.reset();
    EXPECT_TRUE(is_shared_udp_port_open(port));

    // The remaining listener still hears the port after the other one left.
    UdpSocket sender;
    sender.send_to("still here", "127.0.0.1", port);
    auto datagram = second->receive(2.0);
    ASSERT_TRUE(datagram);
    EXPECT_EQ(datagram->data, "still here");

    second->close();
    EXPECT_FALSE(is_shared_udp_port_open(port));

    UdpPortSubscription again(port);
    sender.send_to("again", "127.0.0.1", port);
    auto later = again.receive(2.0);
    ASSERT_TRUE(later);
    EXPECT_EQ(later->data, "again");
}

#ifndef _WIN32
TEST(SharedUdpPortTest, PortHeldWithoutReuseByAnotherSocketFailsAtSubscription) {
    const testing::HeldUdpPort held;
    const int port = held.port();

    EXPECT_THROW(UdpPortSubscription subscription(port), SocketError);
    EXPECT_FALSE(is_shared_udp_port_open(port));
}
#endif

}  // namespace
}  // namespace tarvel
