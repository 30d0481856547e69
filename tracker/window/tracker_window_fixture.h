#pragma once

// The traffic map's window under test: real widgets offscreen, a real receiver on ports the
// system chooses, tiles from a tile server on 127.0.0.1, datagrams sent over loopback and, for
// the service, the stand-in on 127.0.0.1. Nothing reaches a public tile host.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/clock.h"
#include "support/config_utils.h"
#include "support/net_socket.h"
#include "support/terminal_debug.h"
#include "support/testing/temp_dir.h"
#include "tools/standin/service.h"
#include "tracker/map_view/test_tile_server.h"
#include "tracker/receiver_test_support.h"
#include "tracker/udp_receiver.h"
#include "tracker/window/aircraft_tracker_app.h"
#include "tracker/window/panel_separator.h"

// Readable failure messages for the texts the tests compare.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace tarvel::kestrow::testing {

inline constexpr const char* SIM = "Aerofly FS 4";

// "XTRAFFIC{sim},{address},{lat},{lon},{alt ft},{vs},{airborne},{heading},{kts},{callsign}"
inline std::string xtraffic(const std::string& address, double lat, double lon, double alt_ft,
                            double heading, const std::string& callsign) {
    return "XTRAFFIC" + std::string(SIM) + "," + address + "," + std::to_string(lat) + "," +
           std::to_string(lon) + "," + std::to_string(alt_ft) + ",0,1," + std::to_string(heading) +
           ",250," + callsign;
}

// "XGPS{sim},{lon},{lat},{alt m},{track},{ground speed m/s}"
inline std::string xgps(double lat, double lon, double track = 90.0, const std::string& sim = SIM) {
    return "XGPS" + sim + "," + std::to_string(lon) + "," + std::to_string(lat) + ",1000.0," +
           std::to_string(track) + ",120.0";
}

class TrackerWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        set_base_dir_for_testing(dir.path().string());
        // The tower check and the markers talk a lot on the console; the tests read the window.
        apply_cli_terminal_debug("none");
        options.tiles.cache_dir = QString::fromStdString((dir.path() / "tiles").string());
        options.tile_url = [this](const MapOption&) { return tiles.url_template(); };
        options.icon_folders = {QString::fromStdString(icons_dir())};
        options.make_receiver = [this](const ReceiverChoice& choice) {
            ++receivers_made;
            UDPReceiverTuning tuning;
            log.attach(tuning);
            tuning.recording_dir = dir.path() / "output_recorder";
            if (tune_receiver) {
                tune_receiver(tuning);
            }
            return std::make_shared<UDPReceiver>(
                0, 0, choice.kind == DataSourceType::FSWIDGET, choice.fswidget_ip,
                choice.auto_detect, choice.shared_data_source, *receiver_clock, tuning);
        };
    }

    void TearDown() override {
        app = nullptr;
        window.reset();
        apply_cli_terminal_debug(std::nullopt);
        set_base_dir_for_testing(std::nullopt);
    }

    // The icons that ship beside the programs (build/bin).
    static std::string icons_dir() { return tarvel::testing::programs_dir().string(); }

    // A standalone map (its own top-level window) or an embedded one (inside a tab's frame),
    // shown offscreen at the standalone window's size.
    AircraftTrackerApp& make_app(bool embedded = false) {
        window = std::make_unique<QWidget>();
        if (embedded) {
            auto* frame = new QWidget(window.get());
            auto* layout = new QVBoxLayout(window.get());
            layout->addWidget(frame);
            app = new AircraftTrackerApp(frame, nullptr, true, options);
        } else {
            app = new AircraftTrackerApp(window.get(), nullptr, false, options);
        }
        show_window();
        return *app;
    }

    // Shows the window at the standalone window's size and makes it the active one, so that
    // the keyboard focus can move inside it.
    void show_window() {
        window->resize(1200, 900);
        window->show();
        window->activateWindow();
        (void)QTest::qWaitForWindowActive(window.get(), 2000);
        settle();
    }

    // Lets queued work (layout, posted task results) run.
    static void settle(int ms = 0) {
        QElapsedTimer timer;
        timer.start();
        do {
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        } while (timer.elapsed() < ms);
    }

    // Runs the event loop until `predicate` holds or `limit_ms` passed.
    static bool wait_until(const std::function<bool()>& predicate, int limit_ms = 5000) {
        return QTest::qWaitFor(predicate, limit_ms);
    }

    // Paints the map and runs the event loop until the tiles in view have arrived from the local
    // tile server; false when some are still on their way after the usual limit.
    bool wait_for_tiles() {
        app->map_widget()->grab();
        const bool arrived = wait_until([&] {
            const TileLoader& loader = app->map_widget()->tile_loader();
            return loader.in_flight() == 0 && loader.queued() == 0;
        });
        settle(80);  // the map coalesces tile repaints
        return arrived;
    }

    // Saves a picture as `name` in the screenshot folder and checks that it reads back.
    static void save(const QPixmap& picture, const QString& name) {
        QDir().mkpath(TARVEL_SCREENSHOT_DIR);
        const QString path = QString(TARVEL_SCREENSHOT_DIR) + "/" + name;
        ASSERT_TRUE(picture.save(path)) << path.toStdString();
        EXPECT_FALSE(QImage(path).isNull());
    }

    // Waits until no receiver task is under way.
    bool wait_for_tasks(int limit_ms = 5000) {
        return wait_until([this] { return !app->receiver_busy(); }, limit_ms);
    }

    UDPReceiver& receiver() { return *app->current_receiver(); }

    // The window's widget of that object name; a failure (and null) when it has none.
    template <class Widget>
    Widget* ui(const char* name) const {
        auto* widget = app->findChild<Widget*>(QString::fromLatin1(name));
        if (!widget) {
            ADD_FAILURE() << "no widget named " << name;
        }
        return widget;
    }

    void send_traffic(const std::string& text) {
        sender.send(text, app->current_receiver()->traffic_port());
    }
    void send_simulator(const std::string& text) {
        sender.send(text, app->current_receiver()->port());
    }

    // Sends XTRAFFIC datagrams and waits until the receiver holds all of them.
    void feed_traffic(const std::vector<std::pair<std::string, std::string>>& address_datagram) {
        for (const auto& [address, datagram] : address_datagram) {
            send_traffic(datagram);
        }
        for (const auto& [address, datagram] : address_datagram) {
            ASSERT_TRUE(wait_until([&] { return receiver().find_traffic(address).has_value(); }))
                << address;
        }
    }

    // Sends one own position and waits until the receiver has it.
    void feed_gps(double lat, double lon, double track = 90.0, const std::string& sim = SIM) {
        send_simulator(xgps(lat, lon, track, sim));
        ASSERT_TRUE(wait_until([&] {
            auto gps = receiver().latest_gps_data();
            return gps && std::abs(gps->latitude - lat) < 1e-6 &&
                   std::abs(gps->longitude - lon) < 1e-6;
        }));
        // The simulator's name comes through the attitude listener, which reads the same
        // datagram on its own thread.
        if (!sim.empty()) {
            ASSERT_TRUE(wait_until([&] { return receiver().simulator_name_set(); }));
        }
    }

    // The text of one of the panel's refreshed widgets ("callsign_label", "payload_text").
    std::optional<QString> info_text(const std::string& key) const {
        const auto& widgets = app->aircraft_info_widgets();
        const auto found = widgets.find(key);
        if (found == widgets.end()) {
            return std::nullopt;
        }
        if (auto* label = qobject_cast<QLabel*>(found->second)) {
            return label->text();
        }
        if (auto* box = qobject_cast<QPlainTextEdit*>(found->second)) {
            return box->toPlainText();
        }
        return std::nullopt;
    }

    std::optional<QString> marker_text(const std::string& address) const {
        auto found = app->traffic_markers().find(address);
        if (found == app->traffic_markers().end()) {
            return std::nullopt;
        }
        return app->map_widget()->marker_text(found->second.id);
    }

    std::optional<MarkerIcon> marker_icon(const std::string& address) const {
        auto found = app->traffic_markers().find(address);
        if (found == app->traffic_markers().end()) {
            return std::nullopt;
        }
        return found->second.icon;
    }

    tarvel::testing::TempDir dir;
    TestTileServer tiles;
    HeldClock held_clock;
    Clock* receiver_clock = &system_clock();
    ReceiverLog log;
    DatagramSender sender;
    AircraftTrackerOptions options;
    int receivers_made = 0;
    // Changes the settings of the receivers made from now on.
    std::function<void(UDPReceiverTuning&)> tune_receiver;
    std::unique_ptr<QWidget> window;
    AircraftTrackerApp* app = nullptr;
};

}  // namespace tarvel::kestrow::testing
