// Saves pictures of the panel for a reviewer to look at; nothing here compares pixels.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "connect/panel_test_fixture.h"
#include "intake/testing/repeating_sender.h"
#include "tools/standin/service.h"

namespace tarvel {
namespace {

using testing::PanelTest;
using testing::ui;

// The size of the standalone window on a common desktop; the offscreen test screen is smaller.
constexpr QSize DESKTOP_WINDOW{1000, 900};

void save_picture(QWidget& window, const char* name) {
    QApplication::processEvents();
    const QString folder = QStringLiteral(TARVEL_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + "/" + name;
    ASSERT_TRUE(window.grab().save(path)) << path.toStdString();
}

TEST_F(PanelTest, SavesPicturesOfIdleAndAtcMode) {
    dir.write("pondro.json", R"({"api_key": "0123456789abcdef", "server": "https://tarvel.net"})");
    TarvelClientGUI& gui = make_panel();
    window->resize(DESKTOP_WINDOW);
    window->show();
    save_picture(*window, "connect_panel_idle.png");

    ui(gui).atc_mode_checkbox->click();
    ui(gui).atc_latitude_entry->setText("50.0379");
    ui(gui).atc_longitude_entry->setText("8.5622");
    ui(gui).atc_altitude_entry->setText("364");
    ui(gui).callsign_entry->setText("ATC_EDDF_GROUND");
    ui(gui).airplane_model_entry->setText("EDDF");
    save_picture(*window, "connect_panel_atc.png");
}

TEST_F(PanelTest, SavesAPictureWhileConnectedAndReceiving) {
    const std::string key = "screenshot-key-42";
    standin::ServiceOptions options;
    options.api_keys = {key};
    standin::Service service(options);
    service.start();
    dir.write("pondro.json",
              R"({"api_key": ")" + key + R"(", "server": ")" + service.base_url() + R"("})");
    TarvelClientGUISettings settings = test_settings();
    settings.traffic_poll_interval_s = 0.2;
    TarvelClientGUI& gui = make_panel(settings);
    window->resize(DESKTOP_WINDOW);
    window->show();

    ui(gui).udp_radio->click();
    ui(gui).departure_airport_entry->setText("EDDF");
    ui(gui).arrival_airport_entry->setText("LOWG");
    ui(gui).airplane_model_entry->setText("A320");
    ui(gui).airplane_livery_entry->setText("Lufthansa");
    ui(gui).cruise_altitude_entry->setText("FL350");
    ui(gui).flightplan_route_text->setPlainText("EDDF ANEKI1L ANEKI Y163 NATOR DCT LOWG");
    ui(gui).squawk_code_input->setText("7000");
    ui(gui).squawk_apply_button->click();
    testing::RepeatingSender simulator("XGPSAerofly FS,8.5622,50.0379,110.0,250.0,70.0",
                                       gui.udp_monitor_port());
    ui(gui).connect_button->click();

    EXPECT_TRUE(QTest::qWaitFor([&] { return !ui(gui).callsign_entry->text().isEmpty(); }, 10000));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return ui(gui).sim_status_label->text().startsWith("Receiving (last: ") &&
                   ui(gui).server_status_label_left->text().startsWith("OK (uptime: ");
        },
        10000));
    save_picture(*window, "connect_panel_connected.png");
    // The panel goes before the service, whose stop would otherwise wait for the client's
    // kept-alive connections.
    window.reset();
    panel = nullptr;
}

TEST_F(PanelTest, SavesAPictureWhileTheServiceRefusesTheReports) {
    const std::string key = "screenshot-key-43";
    standin::ServiceOptions options;
    options.api_keys = {key};
    standin::Service service(options);
    service.start();
    service.set_fault("/api/position", standin::Fault::answer(500));
    dir.write("pondro.json",
              R"({"api_key": ")" + key + R"(", "server": ")" + service.base_url() + R"("})");
    TarvelClientGUI& gui = make_panel();
    window->resize(DESKTOP_WINDOW);
    window->show();

    ui(gui).udp_radio->click();
    ui(gui).callsign_entry->setText("ATC_EDDF_TOWER");
    ui(gui).departure_airport_entry->setText("EDDF");
    ui(gui).arrival_airport_entry->setText("LOWG");
    testing::RepeatingSender simulator("XGPSAerofly FS,8.5622,50.0379,110.0,250.0,70.0",
                                       gui.udp_monitor_port());
    ui(gui).connect_button->click();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return ui(gui).server_status_label_left->text().startsWith("Reports failing: ") &&
                   ui(gui).sim_status_label->text().startsWith("Receiving (last: ");
        },
        10000));
    save_picture(*window, "connect_panel_reports_failing.png");
    window.reset();
    panel = nullptr;
}

}  // namespace
}  // namespace tarvel
