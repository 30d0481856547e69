#include "connect/workers/simulator_monitor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "intake/simulator_data_source.h"
#include "support/net_socket.h"
#include "support/testing/eventually.h"

namespace tarvel {
namespace {

using namespace std::chrono_literals;

using testing::eventually;

TEST(SimulatorMonitor, NotesTheArrivalOfEveryDatagramByItsClock) {
    ManualClock clock(1000.0);
    SimulatorMonitor monitor(0, clock);
    ASSERT_EQ(monitor.start(), std::nullopt);
    EXPECT_TRUE(monitor.running());
    EXPECT_NE(monitor.port(), 0);
    EXPECT_EQ(monitor.last_udp_time(), 0.0);

    UdpSocket simulator;
    // The content is not read: anything counts as a sign of life.
    simulator.send_to("not a simulator message", "127.0.0.1", monitor.port());
    ASSERT_TRUE(eventually([&] { return monitor.last_udp_time() == 1000.0; }));

    clock.advance(7.5);
    simulator.send_to("XGPSAerofly FS,8.5,50.0,100,90,50", "127.0.0.1", monitor.port());
    EXPECT_TRUE(eventually([&] { return monitor.last_udp_time() == 1007.5; }));
}

TEST(SimulatorMonitor, ADataSourceOnTheSamePortSeesTheSameDatagrams) {
    SimulatorMonitor monitor(0);
    ASSERT_EQ(monitor.start(), std::nullopt);
    SimulatorDataSource source(DataSourceType::UDP, monitor.port());
    source.start();

    UdpSocket simulator;
    for (int i = 0; i < 3; ++i) {
        simulator.send_to("XGPSAerofly FS,8.5,50.0,100,90,50", "127.0.0.1", monitor.port());
    }
    EXPECT_TRUE(eventually([&] { return source.messages_received() == 3; }));
    // Each listener reads on its own thread: the monitor may note its copy a moment later.
    EXPECT_TRUE(eventually([&] { return monitor.last_udp_time() > 0.0; }));
    source.stop();
}

TEST(SimulatorMonitor, StopsAtOnceAndStartsAgain) {
    ManualClock clock;
    SimulatorMonitor monitor(0, clock);
    ASSERT_EQ(monitor.start(), std::nullopt);
    EXPECT_EQ(monitor.start(), std::nullopt);  // running already: nothing happens

    const auto before = std::chrono::steady_clock::now();
    monitor.stop();
    // The pending receive is woken; the one-second time-out is not waited out.
    EXPECT_LT(std::chrono::steady_clock::now() - before, 500ms);
    EXPECT_FALSE(monitor.running());

    ASSERT_EQ(monitor.start(), std::nullopt);
    UdpSocket simulator;
    simulator.send_to("x", "127.0.0.1", monitor.port());
    EXPECT_TRUE(eventually([&] { return monitor.last_udp_time() > 0.0; }));
}

}  // namespace
}  // namespace tarvel
