// The Connect panel against the stand-in service on 127.0.0.1, with real simulator datagrams:
// connecting and disconnecting, the key and health checks, the squawk on its way to the
// service, the assigned callsign, the data-source factory, and a window that never freezes.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <memory>

#include "connect/panel_test_fixture.h"
#include "connect/status_indicator.h"
#include "intake/simulator_data_source.h"
#include "intake/testing/repeating_sender.h"
#include "support/stop_signal.h"
#include "support/testing/standin_service.h"
#include "tools/standin/service.h"
#include "uplink/tarvel_client.h"

namespace tarvel {
namespace {

using testing::frozen;
using testing::IDLE_ATC_OFF;
using testing::PanelTest;
using testing::shown_states;
using testing::ui;

constexpr const char* KEY = "panel-key-0001";
// Idle with "Aerofly UDP" chosen: the simulator IP entry has no use then.
const InputStates IDLE_UDP = [] {
    InputStates states = IDLE_ATC_OFF;
    states.simulator_ip = false;
    return states;
}();
// The simulator over Frankfurt: 110 m up, heading 250, 70 m/s.
constexpr const char* XGPS = "XGPSAerofly FS,8.5622,50.0379,110.0,250.0,70.0";

class PanelConnectionTest : public PanelTest {
  protected:
    void SetUp() override {
        PanelTest::SetUp();
        service = testing::start_standin_with_key(KEY);
        write_config(KEY);
    }
    void TearDown() override {
        sender.reset();
        PanelTest::TearDown();
    }

    void write_config(const std::string& key) {
        dir.write("pondro.json",
                  R"({"api_key": ")" + key + R"(", "server": ")" + service->base_url() + R"("})");
    }

    // A panel whose client reads Aerofly datagrams on the panel's own test port.
    TarvelClientGUI& make_udp_panel(TarvelClientGUISettings settings = test_settings()) {
        TarvelClientGUI& gui = make_panel(settings);
        ui(gui).udp_radio->click();
        return gui;
    }

    // The simulator starts sending to the port the monitor and the client's source share.
    void start_simulator() {
        sender = std::make_unique<testing::RepeatingSender>(XGPS, panel->udp_monitor_port());
    }

    bool wait_for_log(const QString& line, int timeout_ms = 10000) {
        return QTest::qWaitFor([&] { return log_messages().contains(line); }, timeout_ms);
    }

    std::vector<std::string> request_lines() const {
        std::vector<std::string> lines;
        for (const auto& request : service->requests()) {
            lines.push_back(request.method + " " + request.path);
        }
        return lines;
    }

    std::unique_ptr<standin::Service> service;
    std::unique_ptr<testing::RepeatingSender> sender;
};

// Records the longest time the event loop went without running a 10 ms timer.
class StallWatch {
  public:
    StallWatch() {
        clock_.start();
        QObject::connect(&timer_, &QTimer::timeout,
                         [this] { longest_ms_ = std::max(longest_ms_, clock_.restart()); });
        timer_.start(10);
    }
    qint64 longest_ms() const { return longest_ms_; }

  private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 longest_ms_ = 0;
};

TEST_F(PanelConnectionTest, ConnectsReportsAndDisconnects) {
    TarvelClientGUI& gui = make_udp_panel();
    start_simulator();
    ui(gui).callsign_entry->setText("DLH4AB");
    ui(gui).departure_airport_entry->setText("EDDF");
    ui(gui).arrival_airport_entry->setText("LOWG");

    const qsizetype mark = log_mark();
    ui(gui).connect_button->click();
    // The panel is connected at once; the service's answers come later, off this thread.
    EXPECT_EQ(gui.connection_state(), ConnectionState::connected);
    EXPECT_EQ(shown_states(gui), frozen(true, "Disconnect", true));
    const QString listening =
        "Listening for Aerofly data on port " + QString::number(gui.udp_monitor_port());
    EXPECT_EQ(log_since(mark),
              (QStringList{"Connecting to " + QString::fromStdString(service->base_url()) + "...",
                           "Using user-provided callsign: DLH4AB", "Client started successfully",
                           listening}));

    ASSERT_TRUE(wait_for_log("API key validated successfully"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return log_since(mark).count(listening) == 2; }, 10000));
    QStringList worker = log_since(mark).mid(4);
    EXPECT_EQ(
        worker.mid(0, 6),
        (QStringList{"Making GET /api/health request...", "Server is online (status: 200)",
                     "Making PUT /api/position request to validate API key...",
                     "API key validated successfully", "Client started successfully", listening}));
    const auto requests = request_lines();
    ASSERT_GE(requests.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(requests.begin(), requests.begin() + 4),
              (std::vector<std::string>{"GET /api/health", "PUT /api/position", "GET /api/health",
                                        "PUT /api/flightplan"}));
    EXPECT_FALSE(gui.traffic_poll_running());  // a callsign was typed

    // Simulator data flows and the service answers the periodic health request.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return ui(gui).sim_status_label->text().startsWith("Receiving (last: "); }, 5000));
    EXPECT_EQ(ui(gui).sim_status_dot->fill_color(), QColor("#00ff00"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return ui(gui).server_status_label_left->text().startsWith("OK (uptime: "); }, 5000));
    EXPECT_TRUE(gui.server_online());
    EXPECT_EQ(ui(gui).server_status_dot_left->fill_color(), QColor("#00ff00"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            auto pilot = service->pilots().pilot(KEY);
            return pilot && pilot->position && pilot->position->latitude > 50.0;
        },
        5000));
    EXPECT_EQ(log_messages().count("Connected to simulator"), 1);

    const qsizetype before_disconnect = log_mark();
    ui(gui).connect_button->click();
    // The client's stop runs off this thread; until it is over the button waits.
    EXPECT_EQ(ui(gui).connect_button->text(), "Disconnecting...");
    EXPECT_FALSE(ui(gui).connect_button->isEnabled());
    ASSERT_TRUE(wait_for_log("Disconnected"));
    EXPECT_EQ(log_since(before_disconnect),
              (QStringList{"Disconnecting...", "ATC Mode disabled - Using simulator data source",
                           "Disconnected"}));
    EXPECT_EQ(gui.connection_state(), ConnectionState::idle);
    EXPECT_EQ(shown_states(gui), IDLE_UDP);
    EXPECT_FALSE(gui.client());
    EXPECT_EQ(ui(gui).server_status_label_left->text(), "Not connected");
    EXPECT_EQ(service->requests_to("/api/position").back().method, "DELETE");
    EXPECT_FALSE(service->pilots().pilot(KEY)->position);
    EXPECT_TRUE(QTest::qWaitFor([&] { return gui.ending_connections() == 0; }, 2000));
}

TEST_F(PanelConnectionTest, ARefusedKeyDisconnects) {
    write_config("not-a-known-key");
    TarvelClientGUI& gui = make_udp_panel();
    ui(gui).connect_button->click();
    ASSERT_TRUE(wait_for_log("Disconnected"));
    const QStringList lines = log_messages();
    const qsizetype refused = lines.indexOf("ERROR: Invalid API key (401 Unauthorized)");
    ASSERT_GE(refused, 0);
    EXPECT_EQ(lines.mid(refused, 3),
              (QStringList{"ERROR: Invalid API key (401 Unauthorized)",
                           "Please check your API key and try again", "Disconnecting..."}));
    EXPECT_EQ(gui.connection_state(), ConnectionState::idle);
    EXPECT_EQ(shown_states(gui), IDLE_UDP);
    EXPECT_EQ(ui(gui).server_status_label_left->text(), "Not connected");
    // The client was never started: no flight plan went out.
    EXPECT_TRUE(service->requests_to("/api/flightplan").empty());
    EXPECT_FALSE(ui(gui).api_key_entry->text().isEmpty());
    EXPECT_FALSE(ui(gui).status_text->toPlainText().contains("not-a-known-key"));
}

TEST_F(PanelConnectionTest, AFailingHealthCheckLeavesThePanelConnectedAndSaysSo) {
    ManualClock clock;
    TarvelClientGUISettings settings = test_settings();
    settings.clock = &clock;
    settings.status_update_interval_ms = 3'600'000;  // the test runs the ticks itself
    service->set_fault("/api/health", standin::Fault::answer(503));
    TarvelClientGUI& gui = make_udp_panel(settings);

    ui(gui).connect_button->click();
    ASSERT_TRUE(wait_for_log("Server health check failed: 503"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return ui(gui).server_status_label_left->text() == "Server error: 503"; }, 5000));
    EXPECT_EQ(ui(gui).server_status_dot_left->fill_color(), QColor("#ff0000"));
    EXPECT_FALSE(gui.server_online());
    EXPECT_EQ(gui.connection_state(), ConnectionState::connected);
    EXPECT_EQ(ui(gui).connect_button->text(), "Disconnect");
    EXPECT_TRUE(service->requests_to("/api/flightplan").empty());
    EXPECT_EQ(service->requests_to("/api/health").size(), 1u);

    // The periodic check: once per 5 s however often the tick runs; the indicator and the
    // kept status change when its answer arrives.
    gui.update_status_loop();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return gui.health_status() == "Health check error: 503"; }, 5000));
    EXPECT_EQ(ui(gui).server_status_label_left->text(), "Health check error: 503");
    // One second later the tick does not start a check at all.
    const double checked_at = gui.last_health_check();
    clock.advance(1.0);
    gui.update_status_loop();
    EXPECT_EQ(gui.last_health_check(), checked_at);
    EXPECT_EQ(service->requests_to("/api/health").size(), 2u);
    clock.advance(4.0);
    gui.update_status_loop();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return service->requests_to("/api/health").size() == 3u; }, 5000));

    // Once the service is well again, the next check says so.
    service->clear_faults();
    clock.advance(5.0);
    // The third check's answer may still be on its way, and no tick starts a check meanwhile,
    // so the ticks go on until one starts.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            gui.update_status_loop();
            return ui(gui).server_status_label_left->text().startsWith("OK (uptime: ");
        },
        5000));
    EXPECT_TRUE(gui.server_online());
}

TEST_F(PanelConnectionTest, AnAppliedSquawkReachesTheNextPositionReport) {
    TarvelClientGUI& gui = make_udp_panel();
    start_simulator();
    ui(gui).squawk_code_input->setText("2000");
    ui(gui).squawk_apply_button->click();
    ui(gui).connect_button->click();

    auto reported = [&](const char* squawk) {
        for (const auto& request : service->requests_to("/api/position")) {
            if (request.method == "PUT" && request.json && request.json->contains("squawk_code") &&
                request.json->at("squawk_code") == squawk) {
                return true;
            }
        }
        return false;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return reported("2000"); }, 10000));
    EXPECT_TRUE(ui(gui).squawk_code_input->isEnabled());  // while connected too

    ui(gui).squawk_code_input->setText("7700");
    ui(gui).squawk_apply_button->click();
    EXPECT_EQ(ui(gui).transponder_display->text(), "7700");
    EXPECT_EQ(gui.client()->squawk_code(), "7700");
    ASSERT_TRUE(QTest::qWaitFor([&] { return reported("7700"); }, 5000));

    // The ATC box is locked while connected: the client reports the simulator's position, and
    // so does the indicator.
    EXPECT_FALSE(ui(gui).atc_mode_checkbox->isEnabled());
    ui(gui).atc_mode_checkbox->click();
    gui.update_status_loop();
    EXPECT_FALSE(gui.atc_mode_enabled());
    EXPECT_TRUE(ui(gui).sim_status_label->text().startsWith("Receiving"));
    EXPECT_FALSE(gui.client()->options().atc_mode_enabled);
    service->clear_requests();
    ASSERT_TRUE(QTest::qWaitFor([&] { return reported("7700"); }, 5000));
    EXPECT_NEAR(service->requests_to("/api/position").back().json->at("latitude").get<double>(),
                50.0379, 1e-6);
}

TEST_F(PanelConnectionTest, TheAssignedCallsignAppearsInTheDisabledEntry) {
    TarvelClientGUISettings settings = test_settings();
    settings.traffic_poll_interval_s = 0.05;
    TarvelClientGUI& gui = make_udp_panel(settings);
    start_simulator();
    ui(gui).connect_button->click();
    EXPECT_TRUE(gui.own_icao());
    EXPECT_TRUE(
        log_messages().contains("Traffic polling started (will fetch callsign from server)"));

    ASSERT_TRUE(QTest::qWaitFor([&] { return !ui(gui).callsign_entry->text().isEmpty(); }, 10000));
    const std::string assigned = service->pilots().pilot(KEY)->callsign;
    EXPECT_EQ(ui(gui).callsign_entry->text().toStdString(), assigned);
    EXPECT_FALSE(ui(gui).callsign_entry->isEnabled());
    EXPECT_EQ(gui.server_callsign(), assigned);
    ASSERT_TRUE(wait_for_log("Traffic polling stopped (callsign retrieved)"));
    EXPECT_TRUE(
        log_messages().contains(QString::fromStdString("Callsign from server: " + assigned)));
    EXPECT_FALSE(gui.traffic_poll_running());

    // After a disconnect the callsign stays, so the next connection uses it as typed.
    ui(gui).connect_button->click();
    ASSERT_TRUE(wait_for_log("Disconnected"));
    EXPECT_EQ(ui(gui).callsign_entry->text().toStdString(), assigned);
    EXPECT_TRUE(ui(gui).callsign_entry->isEnabled());
    const qsizetype mark = log_mark();
    ui(gui).connect_button->click();
    EXPECT_TRUE(log_since(mark).contains(
        QString::fromStdString("Using user-provided callsign: " + assigned)));
    EXPECT_FALSE(gui.traffic_poll_running());
}

TEST_F(PanelConnectionTest, ATowerLooksUpItsCallsignAroundTheOrigin) {
    TarvelClientGUISettings settings = test_settings();
    settings.traffic_poll_interval_s = 0.05;
    TarvelClientGUI& gui = make_panel(settings);
    ui(gui).atc_mode_checkbox->click();
    ui(gui).atc_latitude_entry->setText("47.0");
    ui(gui).atc_longitude_entry->setText("15.44");
    ui(gui).connect_button->click();
    EXPECT_TRUE(log_messages().contains("ATC Mode: Using fixed position (47.000000, 15.440000)"));
    ASSERT_TRUE(wait_for_log("Making traffic API request (lat=0.0000, lon=0.0000)"));
    EXPECT_TRUE(
        log_messages().contains("Fetching callsign from server (using test coordinates 0,0)..."));
    gui.update_status_loop();
    EXPECT_EQ(ui(gui).sim_status_label->text(), "ATC Mode: Fixed Position");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ui(gui).callsign_entry->text().isEmpty(); }, 10000));
}

TEST_F(PanelConnectionTest, TheUnifiedProgramsFactorySuppliesTheSource) {
    std::shared_ptr<SimulatorDataSource> made;
    int calls = 0;
    std::vector<std::tuple<std::string, std::string, std::optional<double>>> connected;
    auto factory = [&](bool use_fswidget, const std::string& ip, bool auto_detect) {
        ++calls;
        EXPECT_FALSE(use_fswidget);
        EXPECT_EQ(ip, "localhost");
        EXPECT_TRUE(auto_detect);
        // A search takes a while; the window goes on meanwhile.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        made = std::make_shared<SimulatorDataSource>(DataSourceType::UDP, 0);
        made->start();
        return made;
    };
    auto on_connected = [&](const std::string& url, const std::string& key,
                            std::optional<double> lat,
                            std::optional<double>) { connected.emplace_back(url, key, lat); };
    window = std::make_unique<QWidget>();
    panel = new TarvelClientGUI(window.get(), nullptr, on_connected, factory, test_settings());
    TarvelClientGUI& gui = *panel;
    ui(gui).udp_radio->click();
    ui(gui).auto_detect_checkbox->click();

    const qsizetype mark = log_mark();
    ui(gui).connect_button->click();
    EXPECT_EQ(gui.connection_state(), ConnectionState::detecting);
    EXPECT_EQ(shown_states(gui), frozen(true, "Detecting sim...", false));
    EXPECT_EQ(log_since(mark).last(), "Detecting sim... (this may take up to 30 seconds)");
    StallWatch stalls;
    ASSERT_TRUE(QTest::qWaitFor([&] { return gui.is_connected(); }, 5000));
    // A search on this thread would hold the event loop for all its 300 ms; the margin below
    // that is for a busy machine.
    EXPECT_LT(stalls.longest_ms(), 250);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(gui.shared_data_source(), made);
    EXPECT_EQ(gui.client()->data_source(), made);
    ASSERT_EQ(connected.size(), 1u);
    EXPECT_EQ(std::get<0>(connected[0]), service->base_url());
    EXPECT_EQ(std::get<1>(connected[0]), KEY);
    EXPECT_FALSE(std::get<2>(connected[0]));  // no observer position outside ATC mode

    // The caller owns the source: a disconnect leaves it running.
    ASSERT_TRUE(wait_for_log("API key validated successfully"));
    ui(gui).connect_button->click();
    ASSERT_TRUE(wait_for_log("Disconnected"));
    EXPECT_TRUE(made->running());
    made->stop();
}

TEST_F(PanelConnectionTest, AFactoryErrorEndsTheAttempt) {
    auto factory = [](bool, const std::string&, bool) -> std::shared_ptr<SimulatorDataSource> {
        throw std::runtime_error("no simulator found on the network");
    };
    window = std::make_unique<QWidget>();
    panel = new TarvelClientGUI(window.get(), nullptr, {}, factory, test_settings());
    for (bool auto_detect : {false, true}) {
        if (auto_detect) {
            ui(*panel).auto_detect_checkbox->click();
        }
        const qsizetype mark = log_mark();
        ui(*panel).connect_button->click();
        ASSERT_TRUE(wait_for_log("Connection error: no simulator found on the network"));
        EXPECT_EQ(log_since(mark).last(), "ATC Mode disabled - Using simulator data source");
        EXPECT_EQ(panel->connection_state(), ConnectionState::idle);
        EXPECT_FALSE(panel->client());
        panel->clear_status();
    }
}

TEST_F(PanelConnectionTest, ClosingWhileTheSimulatorSearchRunsSaysNothingMore) {
    auto release = std::make_shared<StopSignal>();
    auto factory = [release](bool, const std::string&, bool) {
        release->wait_for(10.0);
        return std::shared_ptr<SimulatorDataSource>();
    };
    window = std::make_unique<QWidget>();
    panel = new TarvelClientGUI(window.get(), nullptr, {}, factory, test_settings());
    ui(*panel).auto_detect_checkbox->click();
    ui(*panel).connect_button->click();
    ASSERT_EQ(panel->connection_state(), ConnectionState::detecting);
    const auto before = std::chrono::steady_clock::now();
    window.reset();
    panel = nullptr;
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(500));
    release->set();
}

TEST_F(PanelConnectionTest, TheWindowNeverFreezesWhileTheServiceDoesNotAnswer) {
    service->set_fault("*", standin::Fault::black_hole_fault());
    TarvelClientGUI& gui = make_udp_panel();
    StallWatch stalls;

    ui(gui).connect_button->click();
    EXPECT_EQ(gui.connection_state(), ConnectionState::connected);
    // The worker's check waits for the service, and so does the tick's periodic health request.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return service->requests_to("/api/health").size() >= 2; }, 5000));
    EXPECT_EQ(gui.health_status(), "Unknown");  // no answer yet, so nothing changed

    ui(gui).connect_button->click();
    EXPECT_EQ(ui(gui).connect_button->text(), "Disconnecting...");
    // The withdrawal at stop also waits for the service, up to its time-out.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !service->requests_to("/api/position").empty(); }, 5000));
    EXPECT_FALSE(ui(gui).connect_button->isEnabled());
    ASSERT_TRUE(wait_for_log("Disconnected", 15000));
    EXPECT_EQ(gui.connection_state(), ConnectionState::idle);
    // A wait on the unanswering service would last a whole time-out (seconds); a busy machine
    // alone can hold the event loop back for a good part of a second.
    EXPECT_LT(stalls.longest_ms(), 1000);
}

TEST_F(PanelConnectionTest, ClosingTheWindowWhileRequestsHangIsQuick) {
    service->set_fault("*", standin::Fault::black_hole_fault());
    for (bool disconnecting : {false, true}) {
        SCOPED_TRACE(disconnecting ? "while disconnecting" : "while connected");
        service->clear_requests();
        TarvelClientGUI& gui = make_udp_panel();
        ui(gui).connect_button->click();
        ASSERT_TRUE(service->wait_for_requests(2));
        if (disconnecting) {
            ui(gui).connect_button->click();
            ASSERT_TRUE(service->wait_for_requests(3));
        }
        const auto before = std::chrono::steady_clock::now();
        window.reset();
        panel = nullptr;
        EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1));
    }
}

TEST_F(PanelConnectionTest, RefusedReportsTurnTheServerIndicatorAmberAndAreLoggedOnce) {
    service->set_fault("/api/position", standin::Fault::answer(500));
    TarvelClientGUI& gui = make_udp_panel();
    start_simulator();
    ui(gui).callsign_entry->setText("DLH4AB");
    ui(gui).connect_button->click();

    QLabel* text = ui(gui).server_status_label_left;
    StatusDot* dot = ui(gui).server_status_dot_left;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return text->text().startsWith("Reports failing: 500 Internal Server Error ("); },
        10000));
    EXPECT_EQ(dot->fill_color(), QColor("#ffaa00"));
    // The count goes on while the indicator never turns green.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            EXPECT_NE(dot->fill_color(), QColor("#00ff00"));
            return gui.client()->report_status().consecutive_failures >= 3 &&
                   text->text().endsWith(" in a row)") && !text->text().endsWith("(1 in a row)") &&
                   !text->text().endsWith("(2 in a row)");
        },
        10000));
    EXPECT_EQ(log_messages().count("Reports failing: 500 Internal Server Error"), 1);

    service->clear_faults();
    ASSERT_TRUE(wait_for_log("Reports getting through again"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return text->text().startsWith("OK (uptime: "); }, 10000));
    EXPECT_EQ(dot->fill_color(), QColor("#00ff00"));
    EXPECT_EQ(log_messages().count("Reports failing: 500 Internal Server Error"), 1);
    EXPECT_EQ(log_messages().count("Reports getting through again"), 1);
}

TEST_F(PanelConnectionTest, AFlightPlanMissedAtConnectIsRegisteredOnceTheServiceAnswers) {
    // The service is down for a moment exactly when the plan goes out.
    standin::Fault outage = standin::Fault::answer(503);
    outage.remaining = 1;
    service->set_fault("/api/flightplan", outage);
    TarvelClientGUI& gui = make_udp_panel();
    start_simulator();
    ui(gui).callsign_entry->setText("DLH4AB");
    ui(gui).flightplan_route_text->setPlainText("EDDF DCT LOWG");
    ui(gui).connect_button->click();

    ASSERT_TRUE(wait_for_log("Flight plan registered with the service (attempt 2)"));
    EXPECT_TRUE(gui.is_connected());
    ASSERT_EQ(service->requests_to("/api/flightplan").size(), 2u);
    const auto pilot = service->pilots().pilot(KEY);
    ASSERT_TRUE(pilot && pilot->flight_plan);
    EXPECT_EQ(pilot->callsign, "DLH4AB");
}

TEST_F(PanelConnectionTest, ClosingTheWindowWhileConnectedWithdrawsOnceWithinTheBudget) {
    for (bool black_hole : {false, true}) {
        SCOPED_TRACE(black_hole ? "service holds every request" : "service answers");
        service->clear_faults();
        TarvelClientGUI& gui = make_udp_panel();
        start_simulator();
        ui(gui).callsign_entry->setText("DLH4AB");
        window->show();
        ui(gui).connect_button->click();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                auto pilot = service->pilots().pilot(KEY);
                return pilot && pilot->position && pilot->position->latitude > 50.0;
            },
            10000));
        if (black_hole) {
            service->set_fault("*", standin::Fault::black_hole_fault());
            // A report is held by the service when the window closes.
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    auto puts = service->requests_to("/api/position");
                    return !puts.empty() && puts.back().method == "PUT" && puts.back().status == 0;
                },
                5000));
        }
        service->clear_requests();

        QElapsedTimer elapsed;
        elapsed.start();
        window->close();
        EXPECT_FALSE(window->isVisible());
        sender.reset();
        window.reset();
        panel = nullptr;
        EXPECT_LT(elapsed.elapsed(), 2500);

        int withdrawals = 0;
        for (const auto& request : service->requests_to("/api/position")) {
            withdrawals += request.method == "DELETE" ? 1 : 0;
            EXPECT_NE(request.method, "PUT") << "nothing is reported after the withdrawal";
        }
        EXPECT_EQ(withdrawals, 1);
        if (!black_hole) {
            EXPECT_FALSE(service->pilots().pilot(KEY)->position);
        }
    }
    service->clear_faults();
}

TEST_F(PanelConnectionTest, ARefusedFswidgetConnectionIsToldInTheLog) {
    TarvelClientGUI& gui = make_panel();
    // Nothing listens for FSWidget on this loopback address.
    ui(gui).fswidget_ip_entry->setText("127.0.0.3");
    ui(gui).callsign_entry->setText("DLH4AB");
    ui(gui).connect_button->click();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (const QString& line : log_messages()) {
                if (line.startsWith("FSWidget connection failed: ") &&
                    line.contains("retrying in 1.0s")) {
                    return true;
                }
            }
            return false;
        },
        10000));
}

}  // namespace
}  // namespace tarvel
