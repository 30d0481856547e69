// Saves pictures of the panel for a reviewer to look at; nothing here compares pixels.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>

#include "connect/panel_test_fixture.h"

namespace tarvel {
namespace {

using testing::PanelTest;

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
    window->show();
    save_picture(*window, "connect_panel_idle.png");

    gui.atc_mode_checkbox->click();
    gui.atc_latitude_entry->setText("50.0379");
    gui.atc_longitude_entry->setText("8.5622");
    gui.atc_altitude_entry->setText("364");
    gui.callsign_entry->setText("ATC_EDDF_GROUND");
    gui.airplane_model_entry->setText("EDDF");
    save_picture(*window, "connect_panel_atc.png");
}

}  // namespace
}  // namespace tarvel
