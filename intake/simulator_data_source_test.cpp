#include "intake/simulator_data_source.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "intake/shared_udp_port.h"
#include "intake/testing/fswidget_stand_in.h"
#include "intake/testing/repeating_sender.h"
#include "support/net_socket.h"
#include "support/testing/eventually.h"
#include "support/testing/held_udp_port.h"

namespace tarvel {
namespace {

using namespace std::chrono_literals;
using testing::FswidgetStandIn;
using testing::RepeatingSender;

constexpr const char* POSITION_REPLY = "50.1|8.5|3500|270|268|120|125|-500\r\n";

using testing::eventually;

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The status lines a source printed, each with its clock's time.
class LineLog {
  public:
    struct Line {
        double time;
        std::string text;
    };

    std::function<void(const std::string&)> sink(Clock& clock) {
        return [this, &clock](const std::string& text) {
            std::lock_guard lock(mutex_);
            lines_.push_back({clock.now(), text});
        };
    }
    std::vector<Line> lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    std::vector<Line> starting_with(const std::string& prefix) const {
        std::vector<Line> found;
        for (auto& line : lines()) {
            if (line.text.rfind(prefix, 0) == 0) {
                found.push_back(line);
            }
        }
        return found;
    }
    std::size_t count(const std::string& prefix) const { return starting_with(prefix).size(); }

  private:
    mutable std::mutex mutex_;
    std::vector<Line> lines_;
};

// Records handed to the listener, with the clock's time of each.
class Received {
  public:
    GpsUpdateListener::Callback callback(Clock& clock) {
        return [this, &clock](const GPSData& gps) {
            std::lock_guard lock(mutex_);
            records_.push_back(gps);
            times_.push_back(clock.now());
        };
    }
    std::vector<GPSData> records() const {
        std::lock_guard lock(mutex_);
        return records_;
    }
    std::vector<double> times() const {
        std::lock_guard lock(mutex_);
        return times_;
    }
    std::size_t size() const { return records().size(); }

  private:
    mutable std::mutex mutex_;
    std::vector<GPSData> records_;
    std::vector<double> times_;
};

SimulatorDataSourceTuning quick(LineLog& log, Clock& clock) {
    SimulatorDataSourceTuning tuning;
    tuning.udp_receive_timeout_s = 0.2;
    tuning.fswidget_connect_timeout_s = 0.5;
    tuning.fswidget_io_timeout_s = 0.2;
    tuning.udp_listen.receive_timeout_s = 0.1;
    tuning.udp_listen.own_address = "127.0.0.1";
    tuning.fswidget_scan.own_address = "127.0.0.1";
    tuning.print_line = log.sink(clock);
    return tuning;
}

int closed_tcp_port() {
    TcpListener listener;
    return listener.port();
}

// ---- UDP -------------------------------------------------------------------------------------

TEST(UdpDataSourceTest, XgpsDatagramsBecomeRecordsAndBadOnesAreReportedWithoutStopping) {
    ManualClock clock;
    LineLog log;
    Received received;
    SimulatorDataSource source(DataSourceType::UDP, 0, "localhost", FSWIDGET_PORT, false, clock,
                               quick(log, clock));
    source.start();
    ASSERT_TRUE(source.running());
    const int port = source.udp_port();
    ASSERT_GT(port, 0);
    source.on_gps_update = received.callback(clock);

    UdpSocket simulator;
    for (std::string text : {"XATTAerofly,1,2,3", "XGPS,0,0,0,90,0", "XGPS\xff,1,2,3,4,5",
                             "XGPS,12.3.4,2,3,4,5", "XGPSAerofly FS 4,8.5,50.1,100,270,10\n"}) {
        simulator.send_to(text, "127.0.0.1", port);
    }
    ASSERT_TRUE(eventually([&] { return source.messages_received() == 1; }));
    ASSERT_TRUE(eventually([&] { return received.size() == 1; }));

    auto gps = source.get_latest_gps();
    ASSERT_TRUE(gps);
    EXPECT_DOUBLE_EQ(gps->longitude, 8.5);
    EXPECT_DOUBLE_EQ(gps->latitude, 50.1);
    EXPECT_DOUBLE_EQ(gps->altitude, 328.084);
    EXPECT_DOUBLE_EQ(gps->ground_speed, 19.44);
    EXPECT_EQ(gps->raw_message, "XGPSAerofly FS 4,8.5,50.1,100,270,10");
    EXPECT_EQ(gps->source_type, DataSourceType::UDP);
    EXPECT_EQ(received.records().front(), *gps);
    EXPECT_EQ(source.last_gps_time(), clock.now());

    auto errors = log.starting_with("Error receiving UDP data: ");
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].text.find("UTF-8"), std::string::npos);
    EXPECT_NE(errors[1].text.find("12.3.4"), std::string::npos);
    source.stop();
}

TEST(UdpDataSourceTest, ListenerErrorIsPrintedAndTheRecordKept) {
    ManualClock clock;
    LineLog log;
    SimulatorDataSource source(DataSourceType::UDP, 0, "localhost", FSWIDGET_PORT, false, clock,
                               quick(log, clock));
    source.on_gps_update = [](const GPSData&) { throw std::runtime_error("boom"); };
    source.start();
    UdpSocket simulator;
    simulator.send_to("XGPS,1,2,3,4,5", "127.0.0.1", source.udp_port());
    simulator.send_to("XGPS,6,7,8,9,10", "127.0.0.1", source.udp_port());

    ASSERT_TRUE(eventually([&] { return log.count("Error in GPS update callback: boom") == 2; }));
    EXPECT_EQ(source.messages_received(), 2u);
    ASSERT_TRUE(source.get_latest_gps());
    EXPECT_DOUBLE_EQ(source.get_latest_gps()->longitude, 6);
    EXPECT_EQ(source.last_gps_time(), clock.now());
    EXPECT_EQ(log.lines().size(), 2u);
}

TEST(UdpDataSourceTest, AFloodOfGarbageGetsAFewLinesPerSecondAndOneCountOfTheRest) {
    ManualClock clock;
    LineLog log;
    SimulatorDataSource source(DataSourceType::UDP, 0, "localhost", FSWIDGET_PORT, false, clock,
                               quick(log, clock));
    source.start();
    UdpSocket simulator;
    constexpr int GARBAGE = 40;
    for (int i = 0; i < GARBAGE; ++i) {
        simulator.send_to("XGPS\xff,1,2,3,4,5", "127.0.0.1", source.udp_port());
    }
    // Datagrams on loopback arrive in order: once this one is read, all the garbage was.
    simulator.send_to("XGPS,1,2,3,4,5", "127.0.0.1", source.udp_port());
    ASSERT_TRUE(eventually([&] { return source.messages_received() == 1; }));
    const std::size_t shown = log.count("Error receiving UDP data: ");
    EXPECT_GE(shown, 1u);
    EXPECT_LE(shown, 5u);
    EXPECT_EQ(log.lines().size(), shown);

    // A second later the rest are counted in one line, without another bad datagram.
    clock.advance(1.0);
    const std::string count =
        std::to_string(GARBAGE - shown) + " more lines like this were dropped";
    ASSERT_TRUE(eventually([&] {
        auto lines = log.lines();
        return lines.size() == shown + 1 && lines.back().text.find(count) != std::string::npos;
    }));
    EXPECT_EQ(log.lines().back().text.rfind("Error receiving UDP data: ", 0), 0u);
    simulator.send_to("XGPS,1,2,3,4,5abc", "127.0.0.1", source.udp_port());
    simulator.send_to("XGPS,12.3.4,2,3,4,5", "127.0.0.1", source.udp_port());
    ASSERT_TRUE(eventually([&] { return log.count("Error receiving UDP data: ") == shown + 2; }));
    EXPECT_NE(log.lines().back().text.find("12.3.4"), std::string::npos);
    EXPECT_EQ(source.messages_received(), 2u);
    source.stop();
}

TEST(UdpDataSourceTest, RecordCountsAsReceivingForLessThanFiveSeconds) {
    ManualClock clock(1000.0);
    LineLog log;
    SimulatorDataSource source(DataSourceType::UDP, 0, "localhost", FSWIDGET_PORT, false, clock,
                               quick(log, clock));
    EXPECT_FALSE(source.get_latest_gps());
    EXPECT_FALSE(source.is_receiving_data());
    EXPECT_EQ(source.last_gps_time(), 0.0);

    source.start();
    UdpSocket simulator;
    simulator.send_to("XGPS,1,2,3,4,5", "127.0.0.1", source.udp_port());
    ASSERT_TRUE(eventually([&] { return source.messages_received() == 1; }));
    EXPECT_EQ(source.last_gps_time(), 1000.0);

    clock.set(1004.9);
    EXPECT_TRUE(source.is_receiving_data());
    EXPECT_TRUE(source.is_receiving_data(5.0));
    clock.set(1005.0);
    EXPECT_FALSE(source.is_receiving_data());
    EXPECT_TRUE(source.is_receiving_data(5.5));
}

TEST(UdpDataSourceTest, SharesThePortWithOtherListenersOfTheProcess) {
    LineLog log;
    SimulatorDataSource source(DataSourceType::UDP, 0, "localhost", FSWIDGET_PORT, false,
                               system_clock(), quick(log, system_clock()));
    source.start();
    UdpPortSubscription attitude_listener(source.udp_port());

    UdpSocket simulator;
    simulator.send_to("XGPS,1,2,3,4,5", "127.0.0.1", source.udp_port());
    ASSERT_TRUE(eventually([&] { return source.messages_received() == 1; }));
    auto copy = attitude_listener.receive(2.0);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->data, "XGPS,1,2,3,4,5");
}

TEST(UdpDataSourceTest, StopEndsAPendingReceivePromptlyAndKeepsTheRecord) {
    SimulatorDataSource never_started;
    never_started.stop();
    never_started.stop();

    LineLog log;
    auto tuning = quick(log, system_clock());
    tuning.udp_receive_timeout_s = 1.0;
    SimulatorDataSource source(DataSourceType::UDP, 0, "localhost", FSWIDGET_PORT, false,
                               system_clock(), tuning);
    source.start();
    UdpSocket simulator;
    simulator.send_to("XGPS,1,2,3,4,5", "127.0.0.1", source.udp_port());
    ASSERT_TRUE(eventually([&] { return source.messages_received() == 1; }));
    std::this_thread::sleep_for(50ms);  // the thread waits in its next receive

    auto start = std::chrono::steady_clock::now();
    source.stop();
    EXPECT_LT(seconds_since(start), 0.5);
    EXPECT_FALSE(source.running());
    ASSERT_TRUE(source.get_latest_gps());
    EXPECT_DOUBLE_EQ(source.get_latest_gps()->longitude, 1);
    EXPECT_FALSE(is_shared_udp_port_open(source.udp_port()));
    source.stop();
    EXPECT_TRUE(log.lines().empty());
}

TEST(UdpDataSourceTest, SecondStartDoesNothingAndStartAfterStopRunsAgain) {
    LineLog log;
    SimulatorDataSource source(DataSourceType::UDP, 0, "localhost", FSWIDGET_PORT, true,
                               system_clock(), quick(log, system_clock()));
    source.start();
    source.start();
    EXPECT_TRUE(source.running());
    EXPECT_EQ(log.count("Warning: Could not auto-detect UDP simulator, will listen on all "
                        "interfaces"),
              1u);
    source.stop();

    source.start();
    ASSERT_TRUE(source.running());
    UdpSocket simulator;
    simulator.send_to("XGPS,1,2,3,4,5", "127.0.0.1", source.udp_port());
    EXPECT_TRUE(eventually([&] { return source.messages_received() == 1; }));
}

TEST(UdpDataSourceTest, AutoDetectionNotesTheSimulatorAndStillAcceptsOtherSenders) {
    UdpPortSubscription keep_port(0);
    const int port = keep_port.port();
    LineLog log;
    SimulatorDataSource source(DataSourceType::UDP, port, "localhost", FSWIDGET_PORT, true,
                               system_clock(), quick(log, system_clock()));
    {
        RepeatingSender simulator("XGPS,1,2,3,4,5", port);
        source.start();
    }
    EXPECT_EQ(source.detected_ip(), "127.0.0.1");
    EXPECT_EQ(log.count("Auto-detected UDP simulator at: 127.0.0.1"), 1u);

    UdpSocket elsewhere(0, "127.0.11.5");
    elsewhere.send_to("XGPS,9,9,9,9,9", "127.0.0.1", port);
    ASSERT_TRUE(eventually([&] {
        auto gps = source.get_latest_gps();
        return gps && gps->raw_message == "XGPS,9,9,9,9,9";
    }));
}

TEST(UdpDataSourceTest, StopDuringDetectionMakesStartGiveUp) {
    LineLog log;
    auto tuning = quick(log, system_clock());
    tuning.udp_listen.own_address = "192.0.2.10";  // network case; nothing is sent to it
    tuning.udp_listen.scan_duration = 30.0;
    SimulatorDataSource source(DataSourceType::UDP, 0, "localhost", FSWIDGET_PORT, true,
                               system_clock(), tuning);
    auto starting = std::async(std::launch::async, [&] { source.start(); });
    std::this_thread::sleep_for(100ms);
    auto stopped_at = std::chrono::steady_clock::now();
    source.stop();
    starting.get();
    // The search itself gives up: within one receive time-out, not after the whole listen.
    EXPECT_LT(seconds_since(stopped_at), 2.0);
    EXPECT_FALSE(source.running());
}

#ifndef _WIN32
TEST(UdpDataSourceTest, PortThatCannotBeBoundFailsStart) {
    const testing::HeldUdpPort held;

    LineLog log;
    SimulatorDataSource source(DataSourceType::UDP, held.port(), "localhost", FSWIDGET_PORT, false,
                               system_clock(), quick(log, system_clock()));
    EXPECT_THROW(source.start(), SocketError);
    EXPECT_FALSE(source.running());
}
#endif

// ---- FSWidget --------------------------------------------------------------------------------

TEST(FswidgetDataSourceTest, PollsFswidgetAndStoresEachReply) {
    FswidgetStandIn fswidget(FswidgetStandIn::answer_every_request(POSITION_REPLY));
    LineLog log;
    Received received;
    SimulatorDataSource source(DataSourceType::FSWIDGET, DEFAULT_AEROFLY_PORT, "localhost",
                               fswidget.port(), false, system_clock(), quick(log, system_clock()));
    source.on_gps_update = received.callback(system_clock());
    source.start();
    ASSERT_TRUE(eventually([&] { return source.messages_received() >= 3; }));
    source.stop();

    auto gps = source.get_latest_gps();
    ASSERT_TRUE(gps);
    EXPECT_EQ(*gps, (GPSData{50.1, 8.5, 3500, 270, 268, 120, -500, 125,
                             "50.1|8.5|3500|270|268|120|125|-500", DataSourceType::FSWIDGET}));
    EXPECT_GE(received.size(), 3u);
    EXPECT_EQ(fswidget.connections(), 1);
    EXPECT_TRUE(log.lines().empty());
}

TEST(FswidgetDataSourceTest, JoinsPartialRepliesAndCutsLongLinesAfter101Bytes) {
    FswidgetStandIn fswidget([](TcpSocket& peer, int) {
        ASSERT_TRUE(FswidgetStandIn::read_request(peer));
        peer.send_all("50.1|8.5|35", 1.0);
        std::this_thread::sleep_for(50ms);
        peer.send_all("00|270|0|0|0|0\n", 1.0);
        // A line of 101 bytes and more: the rest stays in the stream and answers the next
        // request.
        ASSERT_TRUE(FswidgetStandIn::read_request(peer));
        peer.send_all(std::string(101, 'A') + "10|20|30|40|0|0|0|0\n", 1.0);
        while (FswidgetStandIn::read_request(peer)) {
        }
    });
    LineLog log;
    Received received;
    SimulatorDataSource source(DataSourceType::FSWIDGET, DEFAULT_AEROFLY_PORT, "127.0.0.1",
                               fswidget.port(), false, system_clock(), quick(log, system_clock()));
    source.on_gps_update = received.callback(system_clock());
    source.start();
    ASSERT_TRUE(eventually([&] { return received.size() >= 2; }));
    source.stop();

    auto records = received.records();
    EXPECT_DOUBLE_EQ(records[0].latitude, 50.1);
    EXPECT_DOUBLE_EQ(records[0].altitude, 3500);
    EXPECT_DOUBLE_EQ(records[1].latitude, 10);
    EXPECT_DOUBLE_EQ(records[1].track, 40);
    EXPECT_TRUE(log.lines().empty());
}

TEST(FswidgetDataSourceTest, SlowFswidgetGetsANewRequestAfterEachTimeout) {
    std::atomic<bool> asked_again{false};
    FswidgetStandIn fswidget([&](TcpSocket& peer, int) {
        ASSERT_TRUE(FswidgetStandIn::read_request(peer));
        // Answer only once the source, tired of waiting, asked again.
        asked_again = FswidgetStandIn::read_request(peer, 3.0);
        peer.send_all(POSITION_REPLY, 1.0);
        while (FswidgetStandIn::read_request(peer)) {
            peer.send_all(POSITION_REPLY, 1.0);
        }
    });
    LineLog log;
    SimulatorDataSource source(DataSourceType::FSWIDGET, DEFAULT_AEROFLY_PORT, "127.0.0.1",
                               fswidget.port(), false, system_clock(), quick(log, system_clock()));
    source.start();
    ASSERT_TRUE(eventually([&] { return source.messages_received() >= 1; }));
    source.stop();
    EXPECT_TRUE(asked_again);
    EXPECT_EQ(fswidget.connections(), 1);
    EXPECT_TRUE(log.lines().empty());
}

TEST(FswidgetDataSourceTest, ReplyThatIsNotUtf8DropsTheConnectionAndReconnectsAtOnce) {
    FswidgetStandIn fswidget([](TcpSocket& peer, int connection) {
        while (FswidgetStandIn::read_request(peer)) {
            peer.send_all(connection == 0 ? "\xff\xfe|1|2|3|4|5|6|7\n" : POSITION_REPLY, 1.0);
        }
    });
    ManualClock clock;
    LineLog log;
    Received received;
    SimulatorDataSource source(DataSourceType::FSWIDGET, DEFAULT_AEROFLY_PORT, "127.0.0.1",
                               fswidget.port(), false, clock, quick(log, clock));
    source.on_gps_update = received.callback(clock);
    source.start();
    ASSERT_TRUE(eventually([&] { return received.size() >= 1; }));
    source.stop();

    auto errors = log.starting_with("Error processing FSWidget data: ");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].text.find("0xff"), std::string::npos);
    EXPECT_EQ(log.count("FSWidget connection failed"), 0u);
    EXPECT_LT(received.times()[0] - errors[0].time, 1.0);
    EXPECT_EQ(fswidget.connections(), 2);
}

TEST(FswidgetDataSourceTest, DroppedConnectionIsRetriedAtOnceThenBacksOffFromOneSecond) {
    FswidgetStandIn* stand_in = nullptr;
    FswidgetStandIn fswidget([&](TcpSocket& peer, int connection) {
        // One reply, then the connection closes while the source waits for the next one.
        if (FswidgetStandIn::read_request(peer)) {
            peer.send_all(POSITION_REPLY, 1.0);
        }
        FswidgetStandIn::read_request(peer);
        if (connection == 1) {
            stand_in->close_listener();  // FSWidget ends after the second connection
        }
    });
    stand_in = &fswidget;
    ManualClock clock;
    LineLog log;
    SimulatorDataSource source(DataSourceType::FSWIDGET, DEFAULT_AEROFLY_PORT, "127.0.0.1",
                               fswidget.port(), false, clock, quick(log, clock));
    source.start();
    ASSERT_TRUE(eventually([&] { return log.count("FSWidget connection failed: ") >= 1; }));
    source.stop();

    auto lines = log.lines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0].text, "FSWidget connection error: Connection closed by server");
    EXPECT_EQ(lines[1].text, "FSWidget connection error: Connection closed by server");
    EXPECT_EQ(lines[2].text.rfind("FSWidget connection failed: "), 0u);
    EXPECT_NE(lines[2].text.find(", retrying in 1.0s..."), std::string::npos);
    EXPECT_EQ(fswidget.connections(), 2);
    EXPECT_EQ(source.messages_received(), 2u);
    // The reconnect after each drop waited for nothing but the poll pause.
    EXPECT_LT(lines[1].time - lines[0].time, 1.0);
}

TEST(FswidgetDataSourceTest, UnreachableFswidgetIsRetriedAfterOneTwoFourEightTenTenSeconds) {
    ManualClock clock;
    LineLog log;
    SimulatorDataSource source(DataSourceType::FSWIDGET, DEFAULT_AEROFLY_PORT, "127.0.0.1",
                               closed_tcp_port(), false, clock, quick(log, clock));
    source.start();
    ASSERT_TRUE(eventually([&] { return log.count("FSWidget connection failed: ") >= 7; }));
    source.stop();

    auto failures = log.starting_with("FSWidget connection failed: ");
    const std::vector<std::string> waits{"1.0", "2.0", "4.0", "8.0", "10.0", "10.0", "10.0"};
    for (std::size_t i = 0; i < waits.size(); ++i) {
        EXPECT_NE(failures[i].text.find(", retrying in " + waits[i] + "s..."), std::string::npos)
            << failures[i].text;
        if (i > 0) {
            EXPECT_NEAR(failures[i].time - failures[i - 1].time, std::stod(waits[i - 1]), 1e-6);
        }
    }
}

TEST(FswidgetDataSourceTest, StopEndsAPendingConnectPromptly) {
    // A full backlog that nobody accepts leaves the next connect pending.
    TcpListener listener(0, "127.0.0.1", 0);
    TcpSocket filler;
    filler.connect("127.0.0.1", listener.port(), 1.0);

    LineLog log;
    auto tuning = quick(log, system_clock());
    tuning.fswidget_connect_timeout_s = 5.0;
    SimulatorDataSource source(DataSourceType::FSWIDGET, DEFAULT_AEROFLY_PORT, "127.0.0.1",
                               listener.port(), false, system_clock(), tuning);
    source.start();
    std::this_thread::sleep_for(100ms);
    auto start = std::chrono::steady_clock::now();
    source.stop();
    EXPECT_LT(seconds_since(start), 0.5);
    EXPECT_TRUE(log.lines().empty());
}

TEST(FswidgetDataSourceTest, StopEndsAPendingReadPromptly) {
    std::atomic<bool> asked{false};
    FswidgetStandIn silent([&](TcpSocket& peer, int) {
        asked = FswidgetStandIn::read_request(peer);
        peer.receive(1, 10.0);  // never answers
    });
    LineLog log;
    auto tuning = quick(log, system_clock());
    tuning.fswidget_io_timeout_s = 1.0;
    SimulatorDataSource source(DataSourceType::FSWIDGET, DEFAULT_AEROFLY_PORT, "127.0.0.1",
                               silent.port(), false, system_clock(), tuning);
    source.start();
    ASSERT_TRUE(eventually([&] { return asked.load(); }));
    auto start = std::chrono::steady_clock::now();
    source.stop();
    EXPECT_LT(seconds_since(start), 0.5);
    EXPECT_TRUE(log.lines().empty());
}

TEST(FswidgetDataSourceTest, AutoDetectionOnALoopbackMachineUsesLocalhost) {
    FswidgetStandIn fswidget(FswidgetStandIn::answer_every_request(POSITION_REPLY));
    LineLog log;
    auto tuning = quick(log, system_clock());
    tuning.fswidget_scan.own_address = "127.0.0.1";
    tuning.fswidget_scan.probe_port = fswidget.port();
    SimulatorDataSource source(DataSourceType::FSWIDGET, DEFAULT_AEROFLY_PORT, "localhost",
                               fswidget.port(), true, system_clock(), tuning);
    source.start();
    EXPECT_EQ(source.fswidget_ip(), "localhost");
    EXPECT_EQ(source.detected_ip(), "localhost");
    EXPECT_EQ(log.count("Auto-detected FSWidget at: localhost"), 1u);
    EXPECT_TRUE(eventually([&] { return source.messages_received() >= 1; }));
}

TEST(FswidgetDataSourceTest, AutoDetectionFindsTheHostOnTheNetworkOrKeepsTheSetting) {
    FswidgetStandIn fswidget(FswidgetStandIn::answer_every_request(POSITION_REPLY), "127.0.12.40");
    LineLog log;
    auto tuning = quick(log, system_clock());
    tuning.fswidget_scan.own_address = "127.0.12.5";
    tuning.fswidget_scan.network_prefix = "127.0.12";
    tuning.fswidget_scan.probe_port = fswidget.port();
    SimulatorDataSource source(DataSourceType::FSWIDGET, DEFAULT_AEROFLY_PORT, "localhost",
                               fswidget.port(), true, system_clock(), tuning);
    source.start();
    EXPECT_EQ(source.fswidget_ip(), "127.0.12.40");
    EXPECT_EQ(log.count("Auto-detected FSWidget at: 127.0.12.40"), 1u);
    EXPECT_TRUE(eventually([&] { return source.messages_received() >= 1; }));
    source.stop();

    tuning.fswidget_scan.network_prefix = "127.0.13";
    tuning.fswidget_scan.own_address = "127.0.13.5";
    SimulatorDataSource nothing_there(DataSourceType::FSWIDGET, DEFAULT_AEROFLY_PORT, "127.0.0.1",
                                      closed_tcp_port(), true, system_clock(), tuning);
    nothing_there.start();
    EXPECT_EQ(nothing_there.fswidget_ip(), "127.0.0.1");
    EXPECT_EQ(nothing_there.detected_ip(), std::nullopt);
    EXPECT_EQ(log.count("Warning: Could not auto-detect FSWidget, using default: localhost"), 1u);
}

TEST(DataSourceTypeTest, HasItsTextValues) {
    EXPECT_EQ(data_source_type_value(DataSourceType::UDP), "udp");
    EXPECT_EQ(data_source_type_value(DataSourceType::FSWIDGET), "fswidget");
    EXPECT_EQ(parse_data_source_type("fswidget"), DataSourceType::FSWIDGET);
    EXPECT_EQ(parse_data_source_type("udp"), DataSourceType::UDP);
    EXPECT_EQ(parse_data_source_type("UDP"), std::nullopt);
}

}  // namespace
}  // namespace tarvel
