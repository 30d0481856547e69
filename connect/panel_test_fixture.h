#pragma once

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QWidget>

#include <memory>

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
         << states.connect_text << "' " << states.connect_enabled << "}";
}

}  // namespace tarvel

namespace tarvel::testing {

// The enabled states as the widgets show them, in the shape of InputStates.
inline InputStates shown_states(const TarvelClientGUI& gui) {
    InputStates shown;
    shown.form_entries = gui.server_url_entry->isEnabled();
    for (QLineEdit* entry : {gui.api_key_entry, gui.callsign_entry, gui.departure_airport_entry,
                             gui.arrival_airport_entry, gui.airplane_model_entry,
                             gui.airplane_livery_entry, gui.cruise_altitude_entry}) {
        EXPECT_EQ(entry->isEnabled(), shown.form_entries) << entry->objectName().toStdString();
    }
    shown.logbook = gui.wendra_ledger_checkbox->isEnabled();
    shown.route = gui.flightplan_route_text->isEnabled();
    shown.source_choice = gui.fswidget_radio->isEnabled();
    EXPECT_EQ(gui.udp_radio->isEnabled(), shown.source_choice);
    EXPECT_EQ(gui.auto_detect_checkbox->isEnabled(), shown.source_choice);
    shown.simulator_ip = gui.fswidget_ip_entry->isEnabled();
    shown.atc_entries = gui.atc_latitude_entry->isEnabled();
    for (QLineEdit* entry : {gui.atc_longitude_entry, gui.atc_altitude_entry, gui.atc_heading_entry,
                             gui.atc_ground_speed_entry}) {
        EXPECT_EQ(entry->isEnabled(), shown.atc_entries);
    }
    shown.squawk = gui.squawk_code_input->isEnabled();
    EXPECT_EQ(gui.squawk_apply_button->isEnabled(), *shown.squawk);
    shown.connect_text = gui.connect_button->text().toStdString();
    shown.connect_enabled = gui.connect_button->isEnabled();
    // These never change.
    EXPECT_TRUE(gui.atc_mode_checkbox->isEnabled());
    EXPECT_TRUE(gui.save_button->isEnabled());
    EXPECT_TRUE(gui.clear_log_button->isEnabled());
    return shown;
}

//                                 form   log    route  source ip     atc    squawk
inline const InputStates IDLE_ATC_OFF{true, true, true, true, true, false, true, "Connect", true};
inline const InputStates IDLE_ATC_ON{true, false, true, false, false, true, false, "Connect", true};

// The states while an attempt or a connection is under way.
inline InputStates frozen(std::optional<bool> squawk, const char* text, bool enabled) {
    return {false, false, false, false, false, false, squawk, text, enabled};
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
        for (const QString& line : panel->status_text->toPlainText().split('\n')) {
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
