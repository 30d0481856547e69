#include "connect/tarvel_client_gui.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <QTabWidget>

#include <thread>

#include "connect/elided_label.h"
#include "connect/panel_test_fixture.h"
#include "connect/scroll_column.h"
#include "connect/status_indicator.h"
#include "connect/status_line.h"
#include "support/dpi_utils.h"
#include "support/gui/window_geometry.h"

namespace tarvel {
namespace {

using testing::PanelTest;
using testing::ui;

int zero_width(const QWidget* widget) {
    return QFontMetrics(widget->font()).horizontalAdvance(QLatin1Char('0'));
}

TEST_F(PanelTest, OwnWindowGetsTitleAndSize) {
    make_panel();
    EXPECT_EQ(window->windowTitle(), "Tarvel Client");
    // 1000 by 900 where the screen has room; the offscreen test screen is smaller, so the
    // window is fitted to it and centred.
    QtRootWindow root(window.get());
    const auto expected = parse_geometry(get_safe_window_geometry(root, 1000, 900, 1.0, true));
    ASSERT_TRUE(expected);
    EXPECT_EQ(window->size(), QSize(expected->width, expected->height));
    EXPECT_EQ(window->pos(), QPoint(expected->x, expected->y));
    const ScreenSize screen = root.screen_size();
    if (screen.width >= 1100 && screen.height >= 1100) {
        EXPECT_EQ(window->size(), QSize(1000, 900));
    }
}

TEST_F(PanelTest, InATabTheWindowIsLeftAlone) {
    QTabWidget tabs;
    tabs.setWindowTitle("Shell");
    tabs.resize(700, 500);
    auto* frame = new QWidget;
    tabs.addTab(frame, "Connect");
    auto* embedded = new TarvelClientGUI(frame, nullptr, {}, {}, test_settings());
    EXPECT_EQ(tabs.windowTitle(), "Shell");
    EXPECT_EQ(tabs.size(), QSize(700, 500));
    EXPECT_EQ(embedded->parentWidget(), frame);
    EXPECT_EQ(ui(*embedded).title_label->text(), "Tarvel Client v3.2.0");
}

TEST_F(PanelTest, WithoutConfigurationTheKeyIsEmptyAndTheServerIsThePublicOne) {
    TarvelClientGUI& gui = make_panel();
    EXPECT_EQ(ui(gui).api_key_entry->text(), "");
    EXPECT_EQ(ui(gui).server_url_entry->text().toStdString(), DEFAULT_SERVER_URL);
}

TEST_F(PanelTest, ConfiguredKeyIsFilledInAndMasked) {
    dir.write("pondro.json", R"({"api_key": "secret-key", "server": "http://127.0.0.1:8000"})");
    TarvelClientGUI& gui = make_panel();
    EXPECT_EQ(ui(gui).server_url_entry->text(), "http://127.0.0.1:8000");
    EXPECT_EQ(ui(gui).api_key_entry->text(), "secret-key");
    EXPECT_EQ(ui(gui).api_key_entry->echoMode(), QLineEdit::Password);
    QStyleOptionFrame option;
    option.initFrom(ui(gui).api_key_entry);
    EXPECT_EQ(ui(gui).api_key_entry->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter,
                                                        &option, ui(gui).api_key_entry),
              '*');
    // The log says the key was loaded, never the key itself.
    EXPECT_EQ(log_messages(),
              QStringList{"Ready. API key loaded from the configuration; click Connect to start."});
    EXPECT_FALSE(ui(gui).status_text->toPlainText().contains("secret-key"));
}

TEST_F(PanelTest, WidgetsStartWithTheirTextsAndDefaults) {
    TarvelClientGUI& gui = make_panel();

    EXPECT_EQ(ui(gui).title_label->text(), "Tarvel Client v3.2.0");
    EXPECT_EQ(ui(gui).title_label->font().family(), "Arial");
    EXPECT_EQ(ui(gui).title_label->font().pointSize(), 16);
    EXPECT_TRUE(ui(gui).title_label->font().bold());

    EXPECT_EQ(ui(gui).server_frame->title(), "Server Configuration");
    EXPECT_EQ(ui(gui).simulator_frame->title(), "Simulator Data Source");
    EXPECT_EQ(ui(gui).atc_frame->title(), "ATC Mode - Fixed Position");
    EXPECT_EQ(ui(gui).squawk_frame->title(), "Squawk Code");
    EXPECT_EQ(ui(gui).ledger_frame->title(), "Wendra Ledger");
    EXPECT_EQ(ui(gui).flightplan_frame->title(), "Flight Plan");
    EXPECT_EQ(ui(gui).status_frame->title(), "Status Messages");

    EXPECT_EQ(ui(gui).auto_detect_checkbox->text(), "Autodetect simulator IP");
    EXPECT_FALSE(ui(gui).auto_detect_checkbox->isChecked());
    EXPECT_EQ(ui(gui).fswidget_radio->text(), "FSWidget TCP");
    EXPECT_TRUE(ui(gui).fswidget_radio->isChecked());
    EXPECT_EQ(ui(gui).udp_radio->text(), "Aerofly UDP");
    EXPECT_FALSE(ui(gui).udp_radio->isChecked());
    EXPECT_EQ(ui(gui).fswidget_ip_entry->text(), "localhost");
    EXPECT_TRUE(ui(gui).fswidget_ip_entry->isEnabled());

    EXPECT_EQ(ui(gui).atc_mode_checkbox->text(), "Enable ATC Mode (Fixed Position)");
    EXPECT_FALSE(ui(gui).atc_mode_checkbox->isChecked());
    const std::pair<QLineEdit*, const char*> atc[] = {
        {ui(gui).atc_latitude_entry, "0.0"},   {ui(gui).atc_longitude_entry, "0.0"},
        {ui(gui).atc_altitude_entry, "0"},     {ui(gui).atc_heading_entry, "0"},
        {ui(gui).atc_ground_speed_entry, "0"},
    };
    for (const auto& [entry, text] : atc) {
        EXPECT_EQ(entry->text(), text);
        EXPECT_FALSE(entry->isEnabled());
    }
    EXPECT_EQ(ui(gui).atc_note_label->text(),
              "Note: Use ATC_[ICAO]_[FUNCTION] format in callsign (e.g., ATC_EDDF_GROUND)");
    EXPECT_EQ(ui(gui).atc_note_label->font().family(), "Arial");
    EXPECT_EQ(ui(gui).atc_note_label->font().pointSize(), 8);
    ui(gui).atc_note_label->ensurePolished();
    EXPECT_EQ(ui(gui).atc_note_label->palette().color(QPalette::WindowText), QColor("grey"));

    EXPECT_EQ(ui(gui).squawk_code_input->text(), "");
    EXPECT_EQ(ui(gui).squawk_apply_button->text(), "Apply");
    EXPECT_EQ(ui(gui).transponder_display->text(), "0000");
    EXPECT_TRUE(ui(gui).transponder_display->isReadOnly());

    EXPECT_EQ(ui(gui).wendra_ledger_checkbox->text(),
              "Create Wendra ledger import file (CSV on depart / land)");
    EXPECT_FALSE(ui(gui).wendra_ledger_checkbox->isChecked());

    for (QLineEdit* entry : {ui(gui).departure_airport_entry, ui(gui).arrival_airport_entry,
                             ui(gui).airplane_model_entry, ui(gui).airplane_livery_entry,
                             ui(gui).callsign_entry, ui(gui).cruise_altitude_entry}) {
        EXPECT_EQ(entry->text(), "");
        EXPECT_TRUE(entry->isEnabled());
    }
    EXPECT_EQ(ui(gui).flightplan_route_text->toPlainText(), "");
    EXPECT_EQ(ui(gui).save_button->text(), "Save");
    EXPECT_EQ(ui(gui).connect_button->text(), "Connect");
    EXPECT_EQ(ui(gui).clear_log_button->text(), "Clear Log");

    EXPECT_EQ(gui.connection_state(), ConnectionState::idle);
    EXPECT_FALSE(gui.is_connected());
    EXPECT_FALSE(gui.atc_mode_enabled());
    EXPECT_EQ(gui.current_squawk_code(), "0000");
    EXPECT_FALSE(gui.flightplan_finalized());
    EXPECT_FALSE(gui.atc_position());
    EXPECT_EQ(gui.scale_factor(), 1.0);
}

TEST_F(PanelTest, LabelsOfTheFlightPlanAreRightAligned) {
    TarvelClientGUI& gui = make_panel();
    int found = 0;
    for (QLabel* label : ui(gui).flightplan_frame->findChildren<QLabel*>()) {
        if (label->text().endsWith(':') && label->text() != "Flight plan route:") {
            EXPECT_TRUE(label->alignment() & Qt::AlignRight) << label->text().toStdString();
            ++found;
        }
    }
    EXPECT_EQ(found, 6);
}

TEST_F(PanelTest, SizesFollowTheirCharacterWidths) {
    TarvelClientGUI& gui = make_panel();
    window->show();
    // Fixed entries are as wide as their characters; the server entries may grow.
    EXPECT_GE(ui(gui).server_url_entry->minimumWidth(), 30 * zero_width(ui(gui).server_url_entry));
    EXPECT_GE(ui(gui).api_key_entry->minimumWidth(), 30 * zero_width(ui(gui).api_key_entry));
    EXPECT_GE(ui(gui).server_url_entry->width(), ui(gui).server_url_entry->minimumWidth());
    const std::pair<QLineEdit*, int> fixed[] = {
        {ui(gui).fswidget_ip_entry, 20},      {ui(gui).atc_latitude_entry, 20},
        {ui(gui).atc_ground_speed_entry, 20}, {ui(gui).squawk_code_input, 15},
        {ui(gui).transponder_display, 15},    {ui(gui).departure_airport_entry, 12},
        {ui(gui).cruise_altitude_entry, 12},
    };
    for (const auto& [entry, chars] : fixed) {
        EXPECT_EQ(entry->minimumWidth(), entry->maximumWidth());
        EXPECT_GE(entry->width(), chars * zero_width(entry));
        EXPECT_LT(entry->width(), (chars + 3) * zero_width(entry));
    }
    EXPECT_GE(ui(gui).squawk_apply_button->width(), 10 * zero_width(ui(gui).squawk_apply_button));
    for (QPushButton* button :
         {ui(gui).save_button, ui(gui).connect_button, ui(gui).clear_log_button}) {
        EXPECT_GE(button->width(), 15 * zero_width(button));
    }

    for (QPlainTextEdit* box : {ui(gui).status_text, ui(gui).flightplan_route_text}) {
        EXPECT_EQ(box->font().family(), "Consolas");
        EXPECT_EQ(box->font().pointSize(), 9);
    }
    const QFontMetrics log_metrics(ui(gui).status_text->font());
    EXPECT_GE(ui(gui).status_text->viewport()->height(), 8 * log_metrics.lineSpacing());
    EXPECT_GE(ui(gui).status_text->viewport()->width(), 80 * log_metrics.horizontalAdvance('0'));
    const QFontMetrics route_metrics(ui(gui).flightplan_route_text->font());
    EXPECT_GE(ui(gui).flightplan_route_text->viewport()->height(), 6 * route_metrics.lineSpacing());
    EXPECT_GE(ui(gui).flightplan_route_text->viewport()->width(),
              40 * route_metrics.horizontalAdvance('0'));
    EXPECT_TRUE(ui(gui).status_text->isReadOnly());

    // The two columns sit side by side, 10 pixels apart, the flight plan on the right.
    const QRect left = ui(gui).left_canvas->geometry();
    const QRect right = ui(gui).flightplan_frame->geometry();
    EXPECT_EQ(right.left() - left.right() - 1, 10);
    EXPECT_EQ(ui(gui).server_status_dot_left->size(), QSize(20, 20));
    EXPECT_EQ(ui(gui).sim_status_dot->size(), QSize(20, 20));
}

TEST_F(PanelTest, IndicatorsShowTheirStates) {
    TarvelClientGUI& gui = make_panel();
    // After building and the first status tick, without any simulator: grey and asking for
    // one; the server red and not connected.
    EXPECT_EQ(ui(gui).sim_status_label->text(), "Sim Not Ready — please spawn somewhere");
    EXPECT_EQ(ui(gui).sim_status_dot->fill_color(), QColor("#888888"));
    EXPECT_EQ(ui(gui).server_status_label_left->text(), "Not connected");
    EXPECT_EQ(ui(gui).server_status_dot_left->fill_color(), QColor("#ff0000"));

    struct Case {
        bool server;
        bool on;
        const char* fill;
        const char* outline;
        const char* text;
    };
    const Case cases[] = {
        {true, true, "#00ff00", "#00aa00", "Connected"},
        {true, false, "#ff0000", "#aa0000", "Disconnected"},
        {false, true, "#00ff00", "#00aa00", "Receiving data"},
        {false, false, "#888888", "#666666", "No data"},
    };
    for (const Case& c : cases) {
        StatusDot* dot = c.server ? ui(gui).server_status_dot_left : ui(gui).sim_status_dot;
        QLabel* label = c.server ? ui(gui).server_status_label_left : ui(gui).sim_status_label;
        if (c.server) {
            gui.update_server_status_left(c.on);
        } else {
            gui.update_sim_status(c.on);
        }
        EXPECT_EQ(dot->fill_color(), QColor(c.fill)) << c.text;
        EXPECT_EQ(dot->outline_color(), QColor(c.outline)) << c.text;
        EXPECT_EQ(label->text(), c.text);
        // A message replaces the default text and leaves the colours alone.
        if (c.server) {
            gui.update_server_status_left(c.on, "OK (uptime: 3600s)");
        } else {
            gui.update_sim_status(c.on, "Receiving (last: 0.3s ago)");
        }
        EXPECT_NE(label->text(), c.text);
        EXPECT_EQ(dot->fill_color(), QColor(c.fill));
    }
}

TEST_F(PanelTest, ALongIndicatorMessageIsElidedOnOneLineWithTheWholeTextInItsTooltip) {
    TarvelClientGUI& gui = make_panel();
    window->resize(1000, 900);
    window->show();
    QApplication::processEvents();
    const int one_line = ui(gui).server_status_label_left->height();
    const int frame_height = ui(gui).server_frame->height();
    const std::string unreachable =
        "Server unreachable: Operation timed out after 5000 milliseconds with 0 bytes received "
        "from the service at http://127.0.0.1:9";
    gui.update_server_status_left(false, unreachable);
    gui.update_sim_status(false, "Stale data (123456.7s old) " + std::string(60, 'x'));
    QApplication::processEvents();
    const int view = ui(gui).left_canvas->viewport()->width();
    EXPECT_LE(ui(gui).left_column->width(), view);
    EXPECT_LE(ui(gui).server_url_entry->geometry().right(), view);
    auto* label = qobject_cast<ElidedLabel*>(ui(gui).server_status_label_left);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text().toStdString(), unreachable);
    EXPECT_EQ(label->toolTip().toStdString(), unreachable);
    EXPECT_TRUE(label->shown_text().endsWith(QStringLiteral("…")));
    EXPECT_TRUE(QString::fromStdString(unreachable).startsWith(label->shown_text().chopped(1)));
    // Still one line: nothing below moves down.
    EXPECT_EQ(label->height(), one_line);
    EXPECT_EQ(ui(gui).server_frame->height(), frame_height);
}

TEST_F(PanelTest, TheCallsignEntryShowsSixteenCapitals) {
    TarvelClientGUI& gui = make_panel();
    window->show();
    QLineEdit* entry = ui(gui).callsign_entry;
    entry->setText("ATC_EDDF_TOWER_W");
    entry->setCursorPosition(0);
    QApplication::processEvents();
    // Every character fits: the text is as wide as its room at most.
    const QStyleOptionFrame option = [&] {
        QStyleOptionFrame frame;
        frame.initFrom(entry);
        return frame;
    }();
    const QRect room = entry->style()->subElementRect(QStyle::SE_LineEditContents, &option, entry);
    EXPECT_LE(entry->fontMetrics().horizontalAdvance(entry->text()), room.width());
}

TEST_F(PanelTest, StatusLogLinesCarryTheLocalTime) {
    TarvelClientGUI& gui = make_panel();
    const QRegularExpression line(R"(^\[\d\d:\d\d:\d\d\] (.*)$)");
    const QStringList lines = ui(gui).status_text->toPlainText().split('\n');
    ASSERT_EQ(lines.size(), 1);
    const auto match = line.match(lines[0]);
    ASSERT_TRUE(match.hasMatch()) << lines[0].toStdString();
    EXPECT_EQ(match.captured(1), "Ready. Enter API key and click Connect to start.");

    gui.add_status_message("Two\nlines");
    gui.add_status_message("Last");
    EXPECT_EQ(log_messages().back(), "Last");
    EXPECT_EQ(ui(gui).status_text->verticalScrollBar()->value(),
              ui(gui).status_text->verticalScrollBar()->maximum());

    gui.clear_status();
    EXPECT_EQ(ui(gui).status_text->toPlainText(), "");
    ui(gui).clear_log_button->click();
    EXPECT_EQ(ui(gui).status_text->toPlainText(), "");
}

TEST(StatusLine, FormatsLocalHoursMinutesSeconds) {
    const double epoch_s = 1'700'000'000.75;
    const QString expected_time = QDateTime::fromSecsSinceEpoch(1'700'000'000).toString("HH:mm:ss");
    EXPECT_EQ(format_status_line(epoch_s, "Connected to simulator"),
              "[" + expected_time.toStdString() + "] Connected to simulator");
}

TEST_F(PanelTest, PostedMessagesArriveInOrderOnTheUiThread) {
    TarvelClientGUI& gui = make_panel();
    const qsizetype mark = log_mark();
    std::thread worker([&gui] {
        gui.post_status_message("first");
        gui.post_to_ui_thread([&gui] { gui.update_server_status_left(true, "Server online"); });
        gui.post_status_message("second");
    });
    worker.join();
    EXPECT_EQ(log_since(mark), QStringList{});
    QCoreApplication::processEvents();
    EXPECT_EQ(log_since(mark), (QStringList{"first", "second"}));
    EXPECT_EQ(ui(gui).server_status_label_left->text(), "Server online");
}

TEST_F(PanelTest, SimulatorIpEntryFollowsSourceAndAutodetect) {
    TarvelClientGUI& gui = make_panel();
    ui(gui).fswidget_ip_entry->setText("10.0.0.5");
    ui(gui).udp_radio->click();
    EXPECT_FALSE(ui(gui).fswidget_ip_entry->isEnabled());
    ui(gui).fswidget_radio->click();
    EXPECT_TRUE(ui(gui).fswidget_ip_entry->isEnabled());
    ui(gui).auto_detect_checkbox->click();
    EXPECT_FALSE(ui(gui).fswidget_ip_entry->isEnabled());
    ui(gui).udp_radio->click();
    ui(gui).auto_detect_checkbox->click();
    EXPECT_FALSE(ui(gui).fswidget_ip_entry->isEnabled());
    ui(gui).fswidget_radio->click();
    EXPECT_TRUE(ui(gui).fswidget_ip_entry->isEnabled());
    EXPECT_EQ(ui(gui).fswidget_ip_entry->text(), "10.0.0.5");
}

}  // namespace
}  // namespace tarvel
