// The shared data source's swap with real sources on loopback ports: each replace stops the old
// source before the new one starts, a failing start hands nothing over, a close ends a running
// search, and readers on other threads see whole sources while replace runs.
#include "apps/conmap/shared_source/shared_source_slot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "intake/simulator_data_source.h"
#include "support/net_socket.h"
#include "support/testing/eventually.h"
#include "support/testing/held_udp_port.h"

namespace tarvel {
namespace {

using namespace std::chrono_literals;

SimulatorDataSourceTuning quiet_tuning() {
    SimulatorDataSourceTuning tuning;
    tuning.udp_receive_timeout_s = 0.2;
    tuning.udp_listen.receive_timeout_s = 0.1;
    tuning.udp_listen.own_address = "127.0.0.1";
    tuning.fswidget_scan.own_address = "127.0.0.1";
    tuning.print_line = [](const std::string&) {};
    return tuning;
}

class SharedSourceSlotTest : public ::testing::Test {
  protected:
    std::shared_ptr<SharedSourceSlot> make_slot() {
        return std::make_shared<SharedSourceSlot>(
            [this](DataSourceType kind, const std::string& ip, bool auto_detect) {
                auto source = std::make_shared<SimulatorDataSource>(
                    kind, port.load(), ip, FSWIDGET_PORT, auto_detect, system_clock(), tuning);
                std::lock_guard lock(made_mutex);
                made.push_back(source);
                return source;
            },
            [this](const std::shared_ptr<SimulatorDataSource>& source) {
                handed_over.push_back(source);
            });
    }

    std::atomic<int> port{0};
    SimulatorDataSourceTuning tuning = quiet_tuning();
    // Written by whichever thread runs replace.
    std::mutex made_mutex;
    std::vector<std::shared_ptr<SimulatorDataSource>> made;
    std::size_t made_count() {
        std::lock_guard lock(made_mutex);
        return made.size();
    }
    std::vector<std::shared_ptr<SimulatorDataSource>> handed_over;
};

TEST_F(SharedSourceSlotTest, EachReplaceStopsTheOldSourceAndHandsOverTheNewOne) {
    auto slot = make_slot();
    EXPECT_EQ(slot->current(), nullptr);
    EXPECT_FALSE(slot->current_is_receiving(5.0));

    auto first = slot->replace(false, "localhost", false);
    ASSERT_TRUE(first->running());
    EXPECT_EQ(first->source_type(), DataSourceType::UDP);
    EXPECT_EQ(slot->current(), first);
    EXPECT_EQ(handed_over, std::vector{first});

    UdpSocket simulator;
    simulator.send_to("XGPS,8.5,50.0,100,90,60", "127.0.0.1", first->udp_port());
    EXPECT_TRUE(testing::eventually([&] { return slot->current_is_receiving(5.0); }));

    auto second = slot->replace(true, "127.0.0.1", false);
    EXPECT_FALSE(first->running());
    EXPECT_EQ(second->source_type(), DataSourceType::FSWIDGET);
    EXPECT_EQ(second->fswidget_ip(), "127.0.0.1");
    EXPECT_EQ(slot->current(), second);
    EXPECT_EQ(handed_over, (std::vector{first, second}));
    slot->close();
    EXPECT_FALSE(second->running());
}

TEST_F(SharedSourceSlotTest, AFailingStartKeepsTheStoppedSourceAndHandsNothingOver) {
    auto slot = make_slot();
    auto first = slot->replace(false, "localhost", false);

    testing::HeldUdpPort taken;
    port = taken.port();
    EXPECT_THROW(slot->replace(false, "localhost", false), SocketError);
    EXPECT_FALSE(first->running());
    EXPECT_EQ(slot->current(), first);
    EXPECT_EQ(handed_over, std::vector{first});

    port = 0;
    auto third = slot->replace(false, "localhost", false);
    EXPECT_TRUE(third->running());
    EXPECT_EQ(slot->current(), third);
    slot->close();
}

TEST_F(SharedSourceSlotTest, CloseEndsARunningSearchAndLaterReplacesThrow) {
    // A search on a network address lasts until its scan time runs out unless stopped.
    tuning.udp_listen.own_address = "192.0.2.10";  // only decides the kind of search
    tuning.udp_listen.scan_duration = 30.0;
    auto slot = make_slot();
    auto searching =
        std::async(std::launch::async, [slot] { return slot->replace(false, "localhost", true); });
    ASSERT_TRUE(testing::eventually([&] { return made_count() > 0; }));
    const auto closed_at = std::chrono::steady_clock::now();
    slot->close();
    EXPECT_THROW(searching.get(), SourceSlotClosed);
    EXPECT_LT(std::chrono::steady_clock::now() - closed_at, 2s);
    EXPECT_TRUE(handed_over.empty());
    EXPECT_FALSE(made.front()->running());
    EXPECT_EQ(slot->current(), nullptr);
    EXPECT_THROW(slot->replace(false, "localhost", false), SourceSlotClosed);
}

TEST_F(SharedSourceSlotTest, ReadersOnOtherThreadsSeeWholeSourcesWhileReplaceRuns) {
    auto slot = make_slot();
    std::atomic<bool> done{false};
    std::atomic<int> reads{0};
    std::thread reader([&] {
        while (!done) {
            if (auto source = slot->current()) {
                (void)source->is_receiving_data(5.0);
                (void)source->udp_port();
            }
            (void)slot->current_is_receiving(5.0);
            ++reads;
        }
    });
    std::thread replacer([&] {
        for (int i = 0; i < 5; ++i) {
            slot->replace(false, "localhost", false);
        }
    });
    replacer.join();
    EXPECT_TRUE(testing::eventually([&] { return reads > 10; }));
    done = true;
    reader.join();
    for (std::size_t i = 0; i + 1 < made.size(); ++i) {
        EXPECT_FALSE(made[i]->running()) << i;
    }
    EXPECT_EQ(slot->current(), made.back());
    slot->close();
}

}  // namespace
}  // namespace tarvel
