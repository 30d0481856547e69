// The unified window with real widgets offscreen, real simulator datagrams on loopback ports,
// the stand-in service on 127.0.0.1 and map tiles from a local tile server: the Map tab opens
// only for something to show, every Connect makes a fresh shared source that the map's
// receiver reads, the map polls with the Connect tab's credentials, keys belong to the tab in
// view, and closing withdraws the position and stops everything quickly.
#include "apps/conmap/conmap.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <string>

#include "intake/simulator_data_source.h"
#include "intake/testing/repeating_sender.h"
#include "support/config_utils.h"
#include "support/net_socket.h"
#include "support/terminal_debug.h"
#include "support/testing/held_udp_port.h"
#include "support/testing/standin_service.h"
#include "support/testing/temp_dir.h"
#include "tools/simfeed/airports.h"
#include "tools/standin/service.h"
#include "tools/standin/simulated_traffic.h"
#include "tracker/map_view/test_tile_server.h"
#include "tracker/udp_receiver.h"

namespace tarvel {
namespace {

using kestrow::AircraftTrackerApp;
using kestrow::ReceiverChoice;

constexpr const char* KEY = "conmap-key-0001";
// The simulator over Frankfurt: 110 m up, heading 250, 70 m/s.
constexpr const char* XGPS = "XGPSAerofly FS 4,8.5622,50.0379,110.0,250.0,70.0";

class ConmapTest : public ::testing::Test {
  protected:
    void SetUp() override {
        set_base_dir_for_testing(dir.path().string());
        apply_cli_terminal_debug("none");
        service = testing::start_standin_with_key(KEY);
        dir.write("pondro.json", R"({"api_key": ")" + std::string(KEY) + R"(", "server": ")" +
                                     service->base_url() + R"("})");

        settings.aerofly_port = 0;
        settings.make_source = [this](DataSourceType kind, const std::string& ip,
                                      bool auto_detect) {
            SimulatorDataSourceTuning tuning = source_tuning;
            tuning.udp_receive_timeout_s = 0.2;
            tuning.print_line = [](const std::string&) {};
            return std::make_shared<SimulatorDataSource>(
                kind, source_port.load(), ip, FSWIDGET_PORT, auto_detect, system_clock(), tuning);
        };
        settings.connect.aerofly_port = 0;
        settings.map.tiles.cache_dir = QString::fromStdString((dir.path() / "tiles").string());
        settings.map.tile_url = [this](const kestrow::MapOption&) { return tiles.url_template(); };
        settings.map.icon_folders = {QString::fromStdString(testing::programs_dir().string())};
        settings.map.make_receiver = [](const ReceiverChoice& choice) {
            kestrow::UDPReceiverTuning tuning;
            tuning.print_line = [](const std::string&) {};
            return std::make_shared<kestrow::UDPReceiver>(
                0, 0, choice.kind == DataSourceType::FSWIDGET, choice.fswidget_ip,
                choice.auto_detect, choice.shared_data_source, system_clock(), tuning);
        };
    }

    void TearDown() override {
        simulator.reset();
        conmap.reset();
        apply_cli_terminal_debug(std::nullopt);
        set_base_dir_for_testing(std::nullopt);
    }

    Conmap& make_conmap() {
        conmap = std::make_unique<Conmap>(settings);
        conmap->resize(1200, 900);
        conmap->show();
        conmap->activateWindow();
        (void)QTest::qWaitForWindowActive(conmap.get(), 2000);
        return *conmap;
    }

    // --- The tabs' widgets ---

    TarvelClientGUI& panel() { return *conmap->connect_tab(); }
    AircraftTrackerApp& map() { return *conmap->map_tab(); }
    std::shared_ptr<kestrow::UDPReceiver> receiver() { return map().current_receiver(); }
    // A widget of the Connect tab by its object name (both tabs have a "callsign_entry").
    template <class Widget>
    Widget* ui(const char* name) {
        auto* widget = conmap->connect_tab()->findChild<Widget*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    // A widget of the Map tab by its object name.
    template <class Widget>
    Widget* map_ui(const char* name) {
        auto* widget = conmap->map_tab()->findChild<Widget*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QPushButton* connect_button() { return ui<QPushButton>("connect_button"); }
    QLineEdit* entry(const char* name) { return ui<QLineEdit>(name); }
    QStringList log_messages() {
        QStringList messages;
        for (const QString& line : ui<QPlainTextEdit>("status_text")->toPlainText().split('\n')) {
            messages << line.mid(11);
        }
        return messages;
    }
    std::optional<std::string> selected_aircraft() { return map().selected_aircraft_icao(); }

    // --- Steps ---

    // Connects with "Aerofly UDP" and waits until the panel is connected.
    void connect_udp() {
        ui<QRadioButton>("udp_radio")->click();
        connect_button()->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return panel().is_connected(); }, 5000));
    }

    void connect_atc(const QString& lat, const QString& lon) {
        ui<QCheckBox>("atc_mode_checkbox")->click();
        entry("atc_latitude_entry")->setText(lat);
        entry("atc_longitude_entry")->setText(lon);
        connect_button()->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return panel().is_connected(); }, 5000));
    }

    void disconnect() {
        connect_button()->click();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return panel().connection_state() == ConnectionState::idle; }, 5000));
    }

    bool wait_for_log(const QString& line, int timeout_ms = 10000) {
        return QTest::qWaitFor([&] { return log_messages().contains(line); }, timeout_ms);
    }

    void start_simulator(int port) {
        simulator = std::make_unique<testing::RepeatingSender>(XGPS, port);
    }

    std::size_t count_requests(const std::string& method, const std::string& path) {
        std::size_t count = 0;
        for (const auto& request : service->requests()) {
            count += request.method == method && request.path == path;
        }
        return count;
    }

    // Waits until `checks` more Map tab checks have run.
    void wait_for_map_checks(int checks) {
        const int until = conmap->map_checks_run() + checks;
        ASSERT_TRUE(QTest::qWaitFor([&] { return conmap->map_checks_run() >= until; }, 10000));
    }

    testing::TempDir dir;
    std::unique_ptr<standin::Service> service;
    kestrow::testing::TestTileServer tiles;
    std::atomic<int> source_port{0};
    // The shared sources' settings (the maker copies them on the thread that calls it).
    SimulatorDataSourceTuning source_tuning;
    ConmapSettings settings;
    std::unique_ptr<testing::RepeatingSender> simulator;
    std::unique_ptr<Conmap> conmap;
};

TEST_F(ConmapTest, StartsWithBothTabsAndTheMapTabClosedEvenWhenASimulatorSendsBeforeConnect) {
    settings.map_check_interval_ms = 20;
    Conmap& window = make_conmap();
    EXPECT_EQ(window.windowTitle(), "Tarvel v3.2.0");
    ASSERT_EQ(window.notebook()->count(), 2);
    EXPECT_EQ(window.notebook()->tabText(0), "Connect");
    EXPECT_EQ(window.notebook()->tabText(1), "Map");
    EXPECT_EQ(window.notebook()->currentIndex(), 0);
    EXPECT_FALSE(window.map_tab_enabled());
    EXPECT_EQ(window.simulator_data_source(), nullptr);
    EXPECT_TRUE(window.map_tab()->embedded_in_unified());

    // The map's receiver listens with a source of its own until the first Connect; what it
    // hears does not open the tab, since the shell has no source yet.
    start_simulator(receiver()->port());
    ASSERT_TRUE(QTest::qWaitFor([&] { return receiver()->latest_gps_data() != nullptr; }, 5000));
    wait_for_map_checks(3);
    EXPECT_FALSE(window.map_tab_enabled());
}

TEST_F(ConmapTest, AConnectOpensTheMapTabAboutASecondAfterTheFirstDatagramAndTheMapPolls) {
    Conmap& window = make_conmap();
    const auto own_source = receiver()->simulator_data_source();
    connect_udp();
    const auto shared = window.simulator_data_source();
    ASSERT_NE(shared, nullptr);
    EXPECT_TRUE(shared->running());
    EXPECT_EQ(shared->source_type(), DataSourceType::UDP);
    // The receiver reads the shared source now and has stopped its own.
    EXPECT_EQ(receiver()->simulator_data_source(), shared);
    EXPECT_FALSE(receiver()->owns_simulator_data_source());
    EXPECT_FALSE(own_source->running());
    EXPECT_FALSE(window.map_tab_enabled());

    // The map polls the service with the Connect tab's address and key.
    ASSERT_TRUE(QTest::qWaitFor([&] { return receiver()->use_http_api(); }, 5000));
    EXPECT_TRUE(service->wait_for_requests(1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return count_requests("GET", "/api/traffic") > 0; }, 10000));

    QElapsedTimer since_first_datagram;
    since_first_datagram.start();
    start_simulator(shared->udp_port());
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.map_tab_enabled(); }, 5000));
    EXPECT_LT(since_first_datagram.elapsed(), 2500);
    // The own position reaches the map through the shared source.
    ASSERT_TRUE(QTest::qWaitFor([&] { return receiver()->latest_gps_data() != nullptr; }, 5000));
    EXPECT_NEAR(receiver()->latest_gps_data()->latitude, 50.0379, 1e-6);
}

TEST_F(ConmapTest, AControllerWithoutSimulatorOpensTheMapTabAndTheMapPollsAroundTheTower) {
    Conmap& window = make_conmap();
    connect_atc("50.0379", "8.5622");
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.map_tab_enabled(); }, 2500));
    ASSERT_TRUE(QTest::qWaitFor([&] { return receiver()->use_http_api(); }, 5000));
    EXPECT_EQ(receiver()->manual_obs_lat(), 50.0379);
    EXPECT_EQ(receiver()->manual_obs_lon(), 8.5622);
    EXPECT_EQ(map_ui<QLabel>("api_status_label")->text(), "Connected (Observer Mode)");
    EXPECT_EQ(map().api_status_color(), "orange");
    EXPECT_NE(window.simulator_data_source(), nullptr);
}

TEST_F(ConmapTest, TwoConnectsStopTheFirstSourceAndAfterDisconnectTheMapStaysOpenAndPolls) {
    Conmap& window = make_conmap();
    connect_udp();
    const auto first = window.simulator_data_source();
    start_simulator(first->udp_port());
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.map_tab_enabled(); }, 5000));
    ASSERT_TRUE(wait_for_log("API key validated successfully"));

    disconnect();
    simulator.reset();
    EXPECT_TRUE(first->running());  // the shell's source outlives the connection
    const std::size_t polls = count_requests("GET", "/api/traffic");
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return count_requests("GET", "/api/traffic") >= polls + 2; }, 10000));
    EXPECT_TRUE(receiver()->use_http_api());
    wait_for_map_checks(1);
    EXPECT_TRUE(window.map_tab_enabled());

    connect_udp();
    const auto second = window.simulator_data_source();
    ASSERT_NE(second, first);
    EXPECT_FALSE(first->running());
    EXPECT_TRUE(second->running());
    EXPECT_EQ(receiver()->simulator_data_source(), second);
    EXPECT_FALSE(receiver()->owns_simulator_data_source());
    EXPECT_TRUE(window.map_tab_enabled());
}

TEST_F(ConmapTest, AFailingSourceStartRevertsThePanelAndTheMapKeepsTheStoppedSource) {
    Conmap& window = make_conmap();
    connect_udp();
    const auto first = window.simulator_data_source();
    disconnect();

    testing::HeldUdpPort taken;
    source_port = taken.port();
    connect_button()->click();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return panel().connection_state() == ConnectionState::idle; }, 5000));
    const QStringList log = log_messages();
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const QString& line) {
        return line.startsWith("Connection error: ");
    }));
    EXPECT_EQ(connect_button()->text(), "Connect");
    EXPECT_TRUE(connect_button()->isEnabled());
    EXPECT_FALSE(first->running());
    EXPECT_EQ(window.simulator_data_source(), first);
    EXPECT_EQ(receiver()->simulator_data_source(), first);

    source_port = 0;
    connect_udp();
    EXPECT_NE(window.simulator_data_source(), first);
    EXPECT_EQ(receiver()->simulator_data_source(), window.simulator_data_source());
}

TEST_F(ConmapTest, ClosingWhileConnectedWithdrawsOnceStopsEverythingAndIsQuick) {
    Conmap& window = make_conmap();
    connect_udp();
    const auto source = window.simulator_data_source();
    start_simulator(source->udp_port());
    ASSERT_TRUE(wait_for_log("API key validated successfully"));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return count_requests("PUT", "/api/position") >= 3; }, 10000));
    ASSERT_EQ(count_requests("DELETE", "/api/position"), 0u);

    QElapsedTimer closing;
    closing.start();
    EXPECT_TRUE(window.close());
    EXPECT_LT(closing.elapsed(), 2500);
    EXPECT_TRUE(window.closed());
    EXPECT_EQ(count_requests("DELETE", "/api/position"), 1u);
    EXPECT_FALSE(source->running());
    EXPECT_FALSE(receiver()->running());
    EXPECT_FALSE(window.isVisible());
    conmap.reset();
}

TEST_F(ConmapTest, ClosingWhileConnectedToAServiceThatNeverAnswersIsStillQuick) {
    Conmap& window = make_conmap();
    connect_udp();
    const auto source = window.simulator_data_source();
    start_simulator(source->udp_port());
    ASSERT_TRUE(wait_for_log("API key validated successfully"));
    service->set_fault("*", standin::Fault::black_hole_fault());
    const std::size_t before = service->requests().size();
    ASSERT_TRUE(service->wait_for_requests(before + 2));

    QElapsedTimer closing;
    closing.start();
    EXPECT_TRUE(window.close());
    conmap.reset();
    EXPECT_LT(closing.elapsed(), 2500);
    EXPECT_FALSE(source->running());
}

TEST_F(ConmapTest, ShiftArrowsAndEscapeActOnTheMapTabButStayTheFieldsOnTheConnectTab) {
    Conmap& window = make_conmap();
    window.notebook()->setTabEnabled(1, true);  // as if a position had been seen
    UdpSocket sender;
    for (const char* address : {"3C4B20", "3C4B21"}) {
        sender.send_to(std::string("XTRAFFICAerofly FS 4,") + address +
                           ",50.1,8.6,3000,0,1,90,250,DLH" + address,
                       "127.0.0.1", receiver()->traffic_port());
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return receiver()->traffic_data().size() == 2; }, 5000));
    map().update_aircraft_position();

    window.notebook()->setCurrentIndex(1);
    QTest::keyClick(window.notebook(), Qt::Key_Right, Qt::ShiftModifier);
    ASSERT_TRUE(selected_aircraft().has_value());
    const std::string first = *selected_aircraft();
    QTest::keyClick(window.notebook(), Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_NE(selected_aircraft(), first);
    QTest::keyClick(window.notebook(), Qt::Key_Escape);
    EXPECT_FALSE(selected_aircraft().has_value());
    QTest::keyClick(window.notebook(), Qt::Key_Left, Qt::ShiftModifier);
    ASSERT_TRUE(selected_aircraft().has_value());
    const auto selected = selected_aircraft();

    window.notebook()->setCurrentIndex(0);
    QLineEdit* callsign = entry("callsign_entry");
    callsign->setText("DLH4AB");
    callsign->setFocus();
    callsign->setCursorPosition(6);
    QTest::keyClick(callsign, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(callsign->selectedText(), "B");
    EXPECT_EQ(selected_aircraft(), selected);
}

TEST_F(ConmapTest, ClosingWhileTheSimulatorIsSearchedForIsQuickAndLeavesNothingRunning) {
    // A search on a network address that lasts until it is stopped; nothing is sent to it.
    source_tuning.udp_listen.own_address = "192.0.2.10";
    source_tuning.udp_listen.scan_duration = 30.0;
    Conmap& window = make_conmap();
    ui<QRadioButton>("udp_radio")->click();
    ui<QCheckBox>("auto_detect_checkbox")->click();
    connect_button()->click();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return panel().connection_state() == ConnectionState::detecting; }, 5000));
    EXPECT_EQ(connect_button()->text(), "Detecting sim...");

    QElapsedTimer closing;
    closing.start();
    EXPECT_TRUE(window.close());
    conmap.reset();
    EXPECT_LT(closing.elapsed(), 2500);
    EXPECT_TRUE(service->requests_to("/api/position").empty());
}

// Pictures of both tabs while connected, for a person to look at: the Connect tab's report and
// the Map tab with the own aircraft among the service's traffic over local tiles.
TEST_F(ConmapTest, TheSharedSourcesRefusedFswidgetConnectionIsToldInTheConnectTabsLog) {
    // The standard shared source, against a port on 127.0.0.1 that nothing listens on.
    int refused_port = 0;
    {
        TcpListener listener(0, "127.0.0.1");
        refused_port = listener.port();
    }
    settings.make_source = {};
    settings.fswidget_port = refused_port;
    settings.source_tuning.fswidget_connect_timeout_s = 0.5;
    make_conmap();
    ui<QRadioButton>("fswidget_radio")->click();
    if (ui<QCheckBox>("auto_detect_checkbox")->isChecked()) {
        ui<QCheckBox>("auto_detect_checkbox")->click();
    }
    entry("fswidget_ip_entry")->setText("127.0.0.1");
    connect_button()->click();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (const QString& line : log_messages()) {
                if (line.startsWith("FSWidget connection failed: ") &&
                    line.contains("retrying in")) {
                    return true;
                }
            }
            return false;
        },
        10000))
        << log_messages().join('\n').toStdString();
    EXPECT_EQ(conmap->simulator_data_source()->fswidget_port(), refused_port);
}

TEST_F(ConmapTest, TheWindowStopsAtASizeThatHoldsBothTabsWhole) {
    Conmap& window = make_conmap();
    window.resize(100, 100);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.size() == window.minimumSize(); }, 2000));
    // Each tab in view gets at least what it needs: the Map tab its map, panel and stripe.
    window.notebook()->setTabEnabled(1, true);
    for (int index : {0, 1}) {
        window.notebook()->setCurrentIndex(index);
        QWidget* tab = index == 0 ? static_cast<QWidget*>(window.connect_tab())
                                  : static_cast<QWidget*>(window.map_tab());
        ASSERT_TRUE(QTest::qWaitFor([&] { return tab->isVisible(); }, 2000));
        QApplication::processEvents();
        EXPECT_GE(tab->width(), tab->minimumSizeHint().width()) << index;
        EXPECT_GE(tab->height(), tab->minimumSizeHint().height()) << index;
        QDir().mkpath(TARVEL_SCREENSHOT_DIR);
        EXPECT_TRUE(window.grab().save(QString(TARVEL_SCREENSHOT_DIR) + "/conmap_minimum_" +
                                       (index == 0 ? "connect" : "map") + "_tab.png"));
    }
    EXPECT_GE(window.map_tab()->map_widget()->width(), kestrow::MAP_MIN_WIDTH);
    EXPECT_GE(window.map_tab()->map_widget()->height(), kestrow::MAP_MIN_HEIGHT);
}

TEST_F(ConmapTest, ScreenshotsOfBothTabsConnected) {
    const auto eddf = simfeed::find_airport("EDDF");
    const auto eddm = simfeed::find_airport("EDDM");
    ASSERT_TRUE(eddf && eddm);
    service->set_traffic_source(std::make_shared<standin::SimulatedTraffic>(*eddf, *eddm, 14, 1));
    Conmap& window = make_conmap();
    entry("callsign_entry")->setText("TVL101");
    entry("departure_airport_entry")->setText("EDDF");
    entry("arrival_airport_entry")->setText("EDDM");
    entry("airplane_model_entry")->setText("Airbus A320");
    connect_udp();
    // West of the field, clear of the tower's marker.
    simulator = std::make_unique<testing::RepeatingSender>(
        "XGPSAerofly FS 4,8.3900,50.1000,900.0,95.0,110.0",
        window.simulator_data_source()->udp_port());
    ASSERT_TRUE(wait_for_log("API key validated successfully"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.map_tab_enabled(); }, 5000));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return ui<QLabel>("sim_status_label")->text() != "Waiting for data..."; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return receiver()->traffic_data().size() >= 10; }, 15000));
    // The periodic health answer replaces the panel's first server text.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return ui<QLabel>("server_status_label_left")->text() != "Unknown"; }, 8000));

    QDir().mkpath(TARVEL_SCREENSHOT_DIR);
    const QString folder = QString(TARVEL_SCREENSHOT_DIR) + "/";
    ASSERT_TRUE(window.grab().save(folder + "conmap_connect_tab.png"));

    window.notebook()->setCurrentIndex(1);
    map().update_aircraft_position();
    map().map_widget()->grab();
    QTest::qWait(0);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto& loader = map().map_widget()->tile_loader();
            return loader.in_flight() == 0 && loader.queued() == 0;
        },
        5000));
    map().update_aircraft_position();
    ASSERT_TRUE(window.grab().save(folder + "conmap_map_tab.png"));
    EXPECT_FALSE(QImage(folder + "conmap_map_tab.png").isNull());
}

}  // namespace
}  // namespace tarvel
