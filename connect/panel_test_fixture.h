#pragma once

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QWidget>

#include <memory>

#include "connect/scroll_column.h"
#include "connect/status_indicator.h"
#include "connect/tarvel_client_gui.h"
#include "support/config_utils.h"
#include "support/testing/temp_dir.h"

#include <ostream>

// Readable failure messages for the log lines the tests compare.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace tarvel {

inline void PrintTo(const InputStates& states, std::ostream* out) {
    *out << "{form " << states.form_entries << ", logbook " << states.logbook << ", route "
         << states.route << ", source " << states.source_choice << ", ip " << states.simulator_ip
         << ", atc " << states.atc_entries << ", squawk "
         << (states.squawk ? (*states.squawk ? "1" : "0") : "kept") << ", button '"
         << states.connect_text << "' " << states.connect_enabled << ", atc box "
         << states.atc_choice << "}";
}

}  // namespace tarvel

namespace tarvel::testing {

// The panel's widgets, found by their object names; a missing one fails the test.
struct PanelWidgets {
    explicit PanelWidgets(const TarvelClientGUI& gui)
        : title_label(find<QLabel>(gui, "title_label")),
          left_canvas(find<ScrollableColumn>(gui, "left_canvas")),
          left_column(find<QWidget>(gui, "left_column")),
          server_frame(find<QGroupBox>(gui, "server_frame")),
          server_status_dot_left(find<StatusDot>(gui, "server_status_dot_left")),
          server_status_label_left(find<QLabel>(gui, "server_status_label_left")),
          server_url_entry(find<QLineEdit>(gui, "server_url_entry")),
          api_key_entry(find<QLineEdit>(gui, "api_key_entry")),
          simulator_frame(find<QGroupBox>(gui, "simulator_frame")),
          sim_status_dot(find<StatusDot>(gui, "sim_status_dot")),
          sim_status_label(find<QLabel>(gui, "sim_status_label")),
          auto_detect_checkbox(find<QCheckBox>(gui, "auto_detect_checkbox")),
          fswidget_radio(find<QRadioButton>(gui, "fswidget_radio")),
          udp_radio(find<QRadioButton>(gui, "udp_radio")),
          fswidget_ip_entry(find<QLineEdit>(gui, "fswidget_ip_entry")),
          atc_frame(find<QGroupBox>(gui, "atc_frame")),
          atc_mode_checkbox(find<QCheckBox>(gui, "atc_mode_checkbox")),
          atc_latitude_entry(find<QLineEdit>(gui, "atc_latitude_entry")),
          atc_longitude_entry(find<QLineEdit>(gui, "atc_longitude_entry")),
          atc_altitude_entry(find<QLineEdit>(gui, "atc_altitude_entry")),
          atc_heading_entry(find<QLineEdit>(gui, "atc_heading_entry")),
          atc_ground_speed_entry(find<QLineEdit>(gui, "atc_ground_speed_entry")),
          atc_note_label(find<QLabel>(gui, "atc_note_label")),
          squawk_frame(find<QGroupBox>(gui, "squawk_frame")),
          squawk_code_input(find<QLineEdit>(gui, "squawk_code_input")),
          squawk_apply_button(find<QPushButton>(gui, "squawk_apply_button")),
          transponder_display(find<QLineEdit>(gui, "transponder_display")),
          ledger_frame(find<QGroupBox>(gui, "ledger_frame")),
          wendra_ledger_checkbox(find<QCheckBox>(gui, "wendra_ledger_checkbox")),
          flightplan_frame(find<QGroupBox>(gui, "flightplan_frame")),
          departure_airport_entry(find<QLineEdit>(gui, "departure_airport_entry")),
          arrival_airport_entry(find<QLineEdit>(gui, "arrival_airport_entry")),
          airplane_model_entry(find<QLineEdit>(gui, "airplane_model_entry")),
          airplane_livery_entry(find<QLineEdit>(gui, "airplane_livery_entry")),
          callsign_entry(find<QLineEdit>(gui, "callsign_entry")),
          cruise_altitude_entry(find<QLineEdit>(gui, "cruise_altitude_entry")),
          flightplan_route_text(find<QPlainTextEdit>(gui, "flightplan_route_text")),
          save_button(find<QPushButton>(gui, "save_button")),
          connect_button(find<QPushButton>(gui, "connect_button")),
          clear_log_button(find<QPushButton>(gui, "clear_log_button")),
          status_frame(find<QGroupBox>(gui, "status_frame")),
          status_text(find<QPlainTextEdit>(gui, "status_text")) {}

    template <typename W>
    static W* find(const TarvelClientGUI& gui, const char* name) {
        auto* widget = gui.findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    QLabel* title_label;
    ScrollableColumn* left_canvas;
    QWidget* left_column;
    QGroupBox* server_frame;
    StatusDot* server_status_dot_left;
    QLabel* server_status_label_left;
    QLineEdit* server_url_entry;
    QLineEdit* api_key_entry;
    QGroupBox* simulator_frame;
    StatusDot* sim_status_dot;
    QLabel* sim_status_label;
    QCheckBox* auto_detect_checkbox;
    QRadioButton* fswidget_radio;
    QRadioButton* udp_radio;
    QLineEdit* fswidget_ip_entry;
    QGroupBox* atc_frame;
    QCheckBox* atc_mode_checkbox;
    QLineEdit* atc_latitude_entry;
    QLineEdit* atc_longitude_entry;
    QLineEdit* atc_altitude_entry;
    QLineEdit* atc_heading_entry;
    QLineEdit* atc_ground_speed_entry;
    QLabel* atc_note_label;
    QGroupBox* squawk_frame;
    QLineEdit* squawk_code_input;
    QPushButton* squawk_apply_button;
    QLineEdit* transponder_display;
    QGroupBox* ledger_frame;
    QCheckBox* wendra_ledger_checkbox;
    QGroupBox* flightplan_frame;
    QLineEdit* departure_airport_entry;
    QLineEdit* arrival_airport_entry;
    QLineEdit* airplane_model_entry;
    QLineEdit* airplane_livery_entry;
    QLineEdit* callsign_entry;
    QLineEdit* cruise_altitude_entry;
    QPlainTextEdit* flightplan_route_text;
    QPushButton* save_button;
    QPushButton* connect_button;
    QPushButton* clear_log_button;
    QGroupBox* status_frame;
    QPlainTextEdit* status_text;
};

inline PanelWidgets ui(const TarvelClientGUI& gui) {
    return PanelWidgets(gui);
}

// The enabled states as the widgets show them, in the shape of InputStates.
inline InputStates shown_states(const TarvelClientGUI& gui) {
    const PanelWidgets w(gui);
    InputStates shown;
    shown.form_entries = w.server_url_entry->isEnabled();
    for (QLineEdit* entry :
         {w.api_key_entry, w.callsign_entry, w.departure_airport_entry, w.arrival_airport_entry,
          w.airplane_model_entry, w.airplane_livery_entry, w.cruise_altitude_entry}) {
        EXPECT_EQ(entry->isEnabled(), shown.form_entries) << entry->objectName().toStdString();
    }
    shown.logbook = w.wendra_ledger_checkbox->isEnabled();
    shown.route = w.flightplan_route_text->isEnabled();
    shown.source_choice = w.fswidget_radio->isEnabled();
    EXPECT_EQ(w.udp_radio->isEnabled(), shown.source_choice);
    EXPECT_EQ(w.auto_detect_checkbox->isEnabled(), shown.source_choice);
    shown.simulator_ip = w.fswidget_ip_entry->isEnabled();
    shown.atc_entries = w.atc_latitude_entry->isEnabled();
    for (QLineEdit* entry : {w.atc_longitude_entry, w.atc_altitude_entry, w.atc_heading_entry,
                             w.atc_ground_speed_entry}) {
        EXPECT_EQ(entry->isEnabled(), shown.atc_entries);
    }
    shown.squawk = w.squawk_code_input->isEnabled();
    EXPECT_EQ(w.squawk_apply_button->isEnabled(), *shown.squawk);
    shown.connect_text = w.connect_button->text().toStdString();
    shown.connect_enabled = w.connect_button->isEnabled();
    shown.atc_choice = w.atc_mode_checkbox->isEnabled();
    // These never change.
    EXPECT_TRUE(w.save_button->isEnabled());
    EXPECT_TRUE(w.clear_log_button->isEnabled());
    return shown;
}

//                                 form   log    route  source ip     atc    squawk
inline const InputStates IDLE_ATC_OFF{true, true, true, true, true, false, true, "Connect", true};
inline const InputStates IDLE_ATC_ON{true, false, true, false, false, true, false, "Connect", true};

// The states while an attempt or a connection is under way.
inline InputStates frozen(std::optional<bool> squawk, const char* text, bool enabled) {
    return {false, false, false, false, false, false, squawk, text, enabled, false};
}

// A Connect panel in a window of its own, reading its configuration from a temporary program
// folder that the test may fill before calling make_panel.
class PanelTest : public ::testing::Test {
  protected:
    void SetUp() override { set_base_dir_for_testing(dir.path().string()); }
    void TearDown() override {
        panel = nullptr;
        window.reset();
        set_base_dir_for_testing(std::nullopt);
    }

    // The panel's settings in tests: the monitor and a client's own data source on a port of
    // the system's choosing, never the simulator's well-known one.
    static TarvelClientGUISettings test_settings() {
        TarvelClientGUISettings settings;
        settings.aerofly_port = 0;
        return settings;
    }

    TarvelClientGUI& make_panel(TarvelClientGUISettings settings = test_settings()) {
        window = std::make_unique<QWidget>();
        panel = new TarvelClientGUI(window.get(), nullptr, {}, {}, settings);
        return *panel;
    }

    // The log's lines without their "[HH:MM:SS] " prefix.
    QStringList log_messages() const {
        QStringList messages;
        for (const QString& line : ui(*panel).status_text->toPlainText().split('\n')) {
            messages << line.mid(11);
        }
        return messages;
    }

    // The log's lines from the next one on, after the call.
    qsizetype log_mark() const { return log_messages().size(); }
    QStringList log_since(qsizetype mark) const { return log_messages().mid(mark); }

    TempDir dir;
    std::unique_ptr<QWidget> window;
    TarvelClientGUI* panel = nullptr;
};

}  // namespace tarvel::testing
