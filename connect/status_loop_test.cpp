// The status tick's simulator indicator: the order of its cases, and the monitor hearing real
// datagrams, on the panel's clock.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include "connect/panel_test_fixture.h"
#include "connect/simulator_indicator.h"
#include "connect/status_indicator.h"
#include "support/clock.h"
#include "support/net_socket.h"

namespace tarvel {
namespace {

using testing::PanelTest;
using testing::ui;

constexpr double NOW = 1'700'000'100.0;

TEST(SimulatorIndication, TheFirstCaseThatAppliesDecides) {
    const std::string not_ready = "Sim Not Ready \u2014 please spawn somewhere";
    struct Case {
        const char* name;
        SimulatorSignals heard;
        SimulatorIndication shown;
    };
    const Case cases[] = {
        {"connected tower, whatever else is heard",
         {true, true, NOW - 1.0, NOW - 1.0, NOW, NOW},
         {true, "ATC Mode: Fixed Position", false, false}},
        {"connected, client data 0.34 s old",
         {true, false, NOW - 0.34, std::nullopt, 0.0, NOW},
         {true, "Receiving (last: 0.3s ago)", true, false}},
        {"connected, no client data, monitor hears",
         {true, false, std::nullopt, std::nullopt, NOW - 0.1, NOW},
         {false, "No data received", false, false}},
        {"idle, the handed source is fresh",
         {false, false, std::nullopt, NOW - 2.25, NOW, NOW},
         {true, "Receiving (last: 2.2s ago)", true, false}},
        {"idle tower: the ATC setting alone does not count",
         {false, true, std::nullopt, std::nullopt, NOW - 1.0, NOW},
         {true, "Receiving (last: 1.0s ago)", true, false}},
        {"idle, monitor 4.96 s ago",
         {false, false, std::nullopt, std::nullopt, NOW - 4.96, NOW},
         {true, "Receiving (last: 5.0s ago)", true, false}},
        {"idle, monitor 5 s ago",
         {false, false, std::nullopt, std::nullopt, NOW - 5.0, NOW},
         {false, "Stale data (5.0s old)", false, false}},
        {"idle, monitor 6 s ago",
         {false, false, std::nullopt, std::nullopt, NOW - 6.0, NOW},
         {false, "Stale data (6.0s old)", false, false}},
        {"idle, the clock stepped back",
         {false, false, std::nullopt, std::nullopt, NOW + 3.0, NOW},
         {true, "Receiving (last: 0.0s ago)", true, false}},
        {"nothing heard",
         {false, false, std::nullopt, std::nullopt, 0.0, NOW},
         {false, not_ready, false, true}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(simulator_indication(c.heard), c.shown) << c.name;
    }
}

// A panel on a manual clock whose ticks the test runs itself.
class StatusLoopTest : public PanelTest {
  protected:
    TarvelClientGUI& make_ticked_panel() {
        TarvelClientGUISettings settings = test_settings();
        settings.clock = &clock;
        settings.status_update_interval_ms = 3'600'000;
        return make_panel(settings);
    }

    ManualClock clock{NOW};
};

TEST_F(StatusLoopTest, TheMonitorTurnsTheIndicatorGreenAndSixSilentSecondsMakeItStale) {
    TarvelClientGUI& gui = make_ticked_panel();
    ASSERT_TRUE(gui.udp_monitor_running());
    EXPECT_EQ(ui(gui).sim_status_label->text(), "Sim Not Ready \u2014 please spawn somewhere");
    EXPECT_EQ(ui(gui).sim_status_dot->fill_color(), QColor("#888888"));

    UdpSocket simulator;
    simulator.send_to("XGPSAerofly FS,8.5622,50.0379,110.0,250.0,70.0", "127.0.0.1",
                      gui.udp_monitor_port());
    ASSERT_TRUE(QTest::qWaitFor([&] { return gui.last_udp_time() == NOW; }, 5000));
    clock.advance(0.3);
    const qsizetype mark = log_mark();
    gui.update_status_loop();
    EXPECT_EQ(ui(gui).sim_status_label->text(), "Receiving (last: 0.3s ago)");
    EXPECT_EQ(ui(gui).sim_status_dot->fill_color(), QColor("#00ff00"));
    EXPECT_EQ(log_since(mark), QStringList{"Connected to simulator"});

    clock.advance(1.0);
    gui.update_status_loop();
    EXPECT_EQ(ui(gui).sim_status_label->text(), "Receiving (last: 1.3s ago)");
    EXPECT_EQ(log_since(mark).size(), 1);  // logged once per stream

    clock.advance(4.7);
    gui.update_status_loop();
    EXPECT_EQ(ui(gui).sim_status_label->text(), "Stale data (6.0s old)");
    EXPECT_EQ(ui(gui).sim_status_dot->fill_color(), QColor("#888888"));
    EXPECT_EQ(ui(gui).server_status_label_left->text(), "Not connected");
}

TEST_F(StatusLoopTest, AMonitorPortThatCannotBeOpenedIsReportedAndThePanelWorksOn) {
    TarvelClientGUISettings settings = test_settings();
    settings.aerofly_port = 70000;
    TarvelClientGUI& gui = make_panel(settings);
    EXPECT_FALSE(gui.udp_monitor_running());
    const QStringList lines = log_messages();
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines[1].startsWith("Warning: Could not start Aerofly UDP monitor: "))
        << lines[1].toStdString();
    EXPECT_EQ(ui(gui).sim_status_label->text(), "Sim Not Ready \u2014 please spawn somewhere");
}

TEST_F(StatusLoopTest, TheTickRepeatsByItself) {
    TarvelClientGUISettings settings = test_settings();
    settings.clock = &clock;
    settings.status_update_interval_ms = 20;
    TarvelClientGUI& gui = make_panel(settings);
    UdpSocket simulator;
    simulator.send_to("XGPSAerofly FS,8.5622,50.0379,110.0,250.0,70.0", "127.0.0.1",
                      gui.udp_monitor_port());
    // No call from the test: the next ticks notice the datagram, then its age.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return ui(gui).sim_status_label->text() == "Receiving (last: 0.0s ago)"; }, 5000));
    clock.advance(6.0);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return ui(gui).sim_status_label->text() == "Stale data (6.0s old)"; }, 5000));
}

TEST_F(PanelTest, DataSourceLinesReachTheLogWithRepeatsCollapsed) {
    ManualClock clock(NOW);
    TarvelClientGUISettings settings = test_settings();
    settings.clock = &clock;
    settings.status_update_interval_ms = 3'600'000;  // the test runs the ticks itself
    TarvelClientGUI& gui = make_panel(settings);
    const qsizetype mark = log_mark();
    const std::string refused =
        "FSWidget connection failed: Connection refused, retrying in 1.0s...";
    for (int i = 0; i < 10; ++i) {
        gui.post_source_message(refused);
    }
    gui.post_source_message("Auto-detected FSWidget at: 127.0.0.1");
    QStringList expected(3, QString::fromStdString(refused));
    expected << "Auto-detected FSWidget at: 127.0.0.1";
    ASSERT_TRUE(QTest::qWaitFor([&] { return log_since(mark).size() == 4; }, 2000));
    EXPECT_EQ(log_since(mark), expected);

    // Once the minute is over the count of those held back follows at the next tick.
    clock.advance(61.0);
    gui.update_status_loop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return log_since(mark).size() == 5; }, 2000));
    EXPECT_TRUE(log_since(mark).back().startsWith("FSWidget connection failed: 7 more lines"))
        << log_since(mark).back().toStdString();
}

}  // namespace
}  // namespace tarvel
