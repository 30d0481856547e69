// The Connect panel's controls on real widgets: input states in each situation, the ATC,
// squawk and route controls, and what pressing Connect and Disconnect does to the form.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "connect/panel_test_fixture.h"
#include "connect/status_indicator.h"
#include "connect/tarvel_client_gui.h"
#include "uplink/tarvel_client.h"

namespace tarvel {
namespace {

using testing::frozen;
using testing::IDLE_ATC_OFF;
using testing::IDLE_ATC_ON;
using testing::PanelTest;
using testing::shown_states;
using testing::ui;

class PanelControlsTest : public PanelTest {
  protected:
    void SetUp() override {
        PanelTest::SetUp();
        dir.write("pondro.json", R"({"api_key": "test-key", "server": "http://127.0.0.1:9"})");
        make_panel();
    }
    TarvelClientGUI& gui() { return *panel; }
};

TEST_F(PanelControlsTest, InputStatesInEachSituation) {
    EXPECT_EQ(shown_states(gui()), IDLE_ATC_OFF);

    ui(gui()).atc_mode_checkbox->click();
    EXPECT_EQ(shown_states(gui()), IDLE_ATC_ON);
    ui(gui()).atc_mode_checkbox->click();
    EXPECT_EQ(shown_states(gui()), IDLE_ATC_OFF);

    gui().set_connection_state(ConnectionState::connecting);
    EXPECT_EQ(shown_states(gui()), frozen(true, "Connecting...", false));
    EXPECT_TRUE(gui().flightplan_finalized());
    gui().set_connection_state(ConnectionState::detecting);
    EXPECT_EQ(shown_states(gui()), frozen(true, "Detecting sim...", false));
    gui().set_connection_state(ConnectionState::connected);
    EXPECT_EQ(shown_states(gui()), frozen(true, "Disconnect", true));
    EXPECT_TRUE(gui().is_connected());
    gui().set_connection_state(ConnectionState::disconnecting);
    EXPECT_EQ(shown_states(gui()), frozen(true, "Disconnecting...", false));

    const qsizetype mark = log_mark();
    gui().set_connection_state(ConnectionState::idle);
    EXPECT_EQ(shown_states(gui()), IDLE_ATC_OFF);
    EXPECT_FALSE(gui().flightplan_finalized());
    // Every return to idle says which source the next connection uses.
    EXPECT_EQ(log_since(mark), QStringList{"ATC Mode disabled - Using simulator data source"});
    EXPECT_EQ(ui(gui()).server_status_label_left->text(), "Not connected");
}

TEST_F(PanelControlsTest, SquawkKeepsTheStateItHadWhenTheAttemptBegan) {
    ui(gui()).atc_mode_checkbox->click();
    gui().set_connection_state(ConnectionState::connecting);
    EXPECT_EQ(shown_states(gui()), frozen(false, "Connecting...", false));
    gui().set_connection_state(ConnectionState::connected);
    EXPECT_EQ(shown_states(gui()), frozen(false, "Disconnect", true));
    gui().set_connection_state(ConnectionState::idle);
    EXPECT_EQ(shown_states(gui()), IDLE_ATC_ON);
}

TEST_F(PanelControlsTest, AtcModeAndSourceAreLockedWhileConnected) {
    // The client sends what it was made with, so neither the mode nor the source may seem to
    // change while it runs.
    for (bool atc : {false, true}) {
        if (atc) {
            ui(gui()).atc_mode_checkbox->click();
        }
        gui().set_connection_state(ConnectionState::connected);
        const qsizetype mark = log_mark();
        ui(gui()).atc_mode_checkbox->click();
        ui(gui()).udp_radio->click();
        EXPECT_EQ(gui().atc_mode_enabled(), atc);
        EXPECT_EQ(ui(gui()).atc_mode_checkbox->isChecked(), atc);
        EXPECT_TRUE(ui(gui()).fswidget_radio->isChecked());
        EXPECT_EQ(shown_states(gui()), frozen(!atc, "Disconnect", true));
        EXPECT_EQ(log_since(mark), QStringList{});
        gui().set_connection_state(ConnectionState::idle);
        EXPECT_TRUE(ui(gui()).atc_mode_checkbox->isEnabled());
    }
}

TEST_F(PanelControlsTest, AtcModeKeepsTextsAndIpRuleReturns) {
    ui(gui()).udp_radio->click();
    ui(gui()).atc_mode_checkbox->click();
    ui(gui()).atc_latitude_entry->setText("47.0");
    ui(gui()).atc_mode_checkbox->click();
    EXPECT_EQ(ui(gui()).atc_latitude_entry->text(), "47.0");
    EXPECT_FALSE(ui(gui()).fswidget_ip_entry->isEnabled());  // UDP: the rule keeps it off
    EXPECT_EQ(ui(gui()).transponder_display->text(), "0000");
}

TEST_F(PanelControlsTest, MissingOrMalformedServerOrKeyChangesNothing) {
    struct Case {
        QLineEdit* entry;
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {ui(gui()).server_url_entry, "   ", "Error: Server URL is required"},
        {ui(gui()).api_key_entry, "   ", "Error: API Key is required"},
        {ui(gui()).server_url_entry, "http://[::1",
         "Error: Server URL is not valid: the IPv6 address lacks its closing ']'"},
        {ui(gui()).server_url_entry, "http://tarvel example.org",
         "Error: Server URL is not valid: it contains a blank"},
        {ui(gui()).server_url_entry, "gopher://127.0.0.1:9",
         "Error: Server URL is not valid: unknown scheme 'gopher' (use http:// or https://)"},
    };
    for (const Case& c : cases) {
        const QString kept = c.entry->text();
        c.entry->setText(c.text);
        const qsizetype mark = log_mark();
        ui(gui()).connect_button->click();
        EXPECT_EQ(log_since(mark), QStringList{c.message});
        EXPECT_EQ(shown_states(gui()), IDLE_ATC_OFF);
        EXPECT_FALSE(gui().flightplan_finalized());
        EXPECT_FALSE(gui().client());
        c.entry->setText(kept);
    }
}

TEST_F(PanelControlsTest, InvalidAtcPositionEndsTheAttempt) {
    ui(gui()).atc_mode_checkbox->click();
    ui(gui()).atc_latitude_entry->setText("90.5");
    const qsizetype mark = log_mark();
    ui(gui()).connect_button->click();
    EXPECT_EQ(log_since(mark), (QStringList{"Connecting to http://127.0.0.1:9...",
                                            "Error: Latitude must be between -90.0 and 90.0",
                                            "ATC Mode enabled - Using fixed position"}));
    EXPECT_EQ(shown_states(gui()), IDLE_ATC_ON);
    EXPECT_FALSE(gui().atc_position());
    EXPECT_FALSE(gui().own_icao());
}

TEST_F(PanelControlsTest, BadCruiseAltitudeIsCorrectedOrExplained) {
    struct Case {
        const char* typed;
        const char* shown_after;
        const char* message;
    };
    const Case cases[] = {
        {"FL-50", "FL50",
         "Error: Invalid FL notation 'FL-50'. Must be positive. Corrected to FL50"},
        {" -3000 ", "3000",
         "Error: Invalid cruise altitude '-3000'. Must be a positive number. Corrected to 3000"},
        {"FL", "FL", "Error: Invalid FL notation 'FL'. Use format FL### (e.g., FL300)"},
        {"30000.5", "30000.5",
         "Error: Invalid cruise altitude '30000.5'. Must be a number or FL notation (e.g., "
         "30000 or FL300)"},
    };
    for (const Case& c : cases) {
        ui(gui()).cruise_altitude_entry->setText(c.typed);
        const qsizetype mark = log_mark();
        ui(gui()).connect_button->click();
        EXPECT_EQ(log_since(mark),
                  (QStringList{"Connecting to http://127.0.0.1:9...", c.message,
                               "ATC Mode disabled - Using simulator data source"}));
        EXPECT_EQ(ui(gui()).cruise_altitude_entry->text(), c.shown_after);
        // Back to idle, so the user can press Connect again.
        EXPECT_EQ(shown_states(gui()), IDLE_ATC_OFF);
    }
}

TEST_F(PanelControlsTest, ValidFormReachesTheConnectionStart) {
    ui(gui()).atc_mode_checkbox->click();
    ui(gui()).atc_latitude_entry->setText("47.0");
    ui(gui()).atc_longitude_entry->setText("15.44");
    ui(gui()).cruise_altitude_entry->setText("FL350");

    const ConnectForm form = gui().read_connect_form();
    EXPECT_EQ(form.api_key, "test-key");
    EXPECT_TRUE(form.atc_mode);
    EXPECT_EQ(form.atc.latitude, "47.0");
    EXPECT_EQ(form.cruise_altitude, "FL350");
    EXPECT_EQ(form.simulator_source, SimulatorSource::fswidget);

    const qsizetype mark = log_mark();
    ui(gui()).connect_button->click();
    const QStringList lines = log_since(mark);
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[0], "Connecting to http://127.0.0.1:9...");
    // The form is good, so the connection starts at once with the position kept; that no
    // service answers there is for the worker to find out later.
    EXPECT_TRUE(lines.contains("Client started successfully"));
    EXPECT_TRUE(lines.contains("ATC Mode: Using fixed position (47.000000, 15.440000)"));
    ASSERT_TRUE(gui().atc_position());
    EXPECT_EQ(gui().atc_position()->latitude, 47.0);
    EXPECT_EQ(gui().atc_position()->longitude, 15.44);
    EXPECT_EQ(gui().connection_state(), ConnectionState::connected);
    EXPECT_EQ(shown_states(gui()), frozen(false, "Disconnect", true));
    ASSERT_TRUE(gui().client());
    EXPECT_EQ(gui().client()->options().cruise_altitude, 35000);
}

TEST_F(PanelControlsTest, ValidateAtcPositionStoresOnlyValidPositions) {
    EXPECT_EQ(gui().validate_atc_position(), std::make_pair(true, std::optional<std::string>()));
    EXPECT_FALSE(gui().atc_position());  // ATC off: nothing checked, nothing kept

    ui(gui()).atc_mode_checkbox->click();
    EXPECT_EQ(gui().validate_atc_position().first, true);
    ASSERT_TRUE(gui().atc_position());
    EXPECT_EQ(*gui().atc_position(), AtcPosition{});

    ui(gui()).atc_latitude_entry->setText("10");
    ui(gui()).atc_heading_entry->setText("");
    ui(gui()).atc_ground_speed_entry->setText("-1");
    EXPECT_EQ(gui().validate_atc_position(),
              std::make_pair(false, std::optional<std::string>("Ground speed must be >= 0.0")));
    EXPECT_EQ(*gui().atc_position(), AtcPosition{});  // the last valid one stays

    ui(gui()).atc_latitude_entry->setText("abc");
    const auto [valid, reason] = gui().validate_atc_position();
    EXPECT_FALSE(valid);
    EXPECT_TRUE(reason && reason->starts_with("Invalid number format: "));
}

TEST_F(PanelControlsTest, SquawkCodesApplied) {
    const std::pair<const char*, const char*> cases[] = {
        {"7", "0007"}, {"12345", "0000"}, {"-1", "0000"},     {"abc", "0000"},
        {"", "0000"},  {"7700", "7700"},  {" 8888 ", "8888"},
    };
    for (const auto& [typed, applied] : cases) {
        ui(gui()).squawk_code_input->setText(typed);
        const qsizetype mark = log_mark();
        ui(gui()).squawk_apply_button->click();
        EXPECT_EQ(ui(gui()).transponder_display->text(), applied);
        EXPECT_EQ(gui().current_squawk_code(), applied);
        EXPECT_EQ(ui(gui()).squawk_code_input->text(), typed);  // the entry keeps what was typed
        EXPECT_EQ(log_since(mark), QStringList{QString("Squawk code applied: ") + applied});
    }
    // Enter in the entry applies as well.
    ui(gui()).squawk_code_input->setText("2000");
    QTest::keyClick(ui(gui()).squawk_code_input, Qt::Key_Return);
    EXPECT_EQ(gui().current_squawk_code(), "2000");
}

TEST_F(PanelControlsTest, TypedButNotAppliedSquawkIsNotUsed) {
    ui(gui()).squawk_code_input->setText("1234");
    ui(gui()).squawk_apply_button->click();
    ui(gui()).squawk_code_input->setText("7000");
    EXPECT_EQ(gui().read_connect_form().current_squawk_code, "1234");
}

TEST_F(PanelControlsTest, SavingTheRouteShowsWhatWillBeSent) {
    struct Case {
        const char* typed;
        const char* message;
    };
    const Case cases[] = {
        {"EDDF DCT LOWG!", "Flight plan route saved: EDDF DCT LOWG..."},
        {"  ,,, !!! ", "Flight plan route saved: NO DATA (sanitized from input)"},
        {"", "Flight plan route saved: NO DATA (sanitized from input)"},
        {"ABCDEFGHIJ ABCDEFGHIJ ABCDEFGHIJ ABCDEFGHIJ ABCDEFGHIJ ABCDEFGHIJ",
         "Flight plan route saved: ABCDEFGHIJ ABCDEFGHIJ ABCDEFGHIJ ABCDEFGHIJ ABCDEF..."},
    };
    for (const Case& c : cases) {
        ui(gui()).flightplan_route_text->setPlainText(c.typed);
        const qsizetype mark = log_mark();
        ui(gui()).save_button->click();
        EXPECT_EQ(log_since(mark), QStringList{c.message});
        EXPECT_EQ(ui(gui()).flightplan_route_text->toPlainText(), c.typed);
    }
}

TEST_F(PanelControlsTest, RouteIsLockedWhileConnected) {
    ui(gui()).flightplan_route_text->setPlainText("EDDF DCT LOWG");
    gui().set_connection_state(ConnectionState::connected);
    const qsizetype mark = log_mark();
    ui(gui()).save_button->click();
    EXPECT_EQ(log_since(mark),
              QStringList{"Flight plan route is locked (already sent at connection)"});
    EXPECT_EQ(ui(gui()).flightplan_route_text->toPlainText(), "EDDF DCT LOWG");
}

TEST_F(PanelControlsTest, DisconnectReturnsToIdleAndKeepsAnAssignedCallsign) {
    gui().set_connection_state(ConnectionState::connected);
    gui().set_server_callsign("TRV4711");
    gui().update_callsign_display();
    EXPECT_EQ(ui(gui()).callsign_entry->text(), "TRV4711");

    const qsizetype mark = log_mark();
    ui(gui()).connect_button->click();  // reads "Disconnect"
    EXPECT_EQ(log_since(mark),
              (QStringList{"Disconnecting...", "ATC Mode disabled - Using simulator data source",
                           "Disconnected"}));
    EXPECT_EQ(gui().connection_state(), ConnectionState::idle);
    EXPECT_EQ(shown_states(gui()), IDLE_ATC_OFF);
    EXPECT_EQ(ui(gui()).callsign_entry->text(), "TRV4711");
    EXPECT_FALSE(gui().server_callsign());
    EXPECT_FALSE(gui().own_icao());
}

TEST_F(PanelControlsTest, AssignedCallsignNeverOverwritesATypedOne) {
    ui(gui()).callsign_entry->setText("DLH123");
    gui().set_server_callsign("TRV4711");
    gui().update_callsign_display();
    EXPECT_EQ(ui(gui()).callsign_entry->text(), "DLH123");
    ui(gui()).callsign_entry->setText("  ");
    gui().update_callsign_display();
    EXPECT_EQ(ui(gui()).callsign_entry->text(), "TRV4711");
}

TEST_F(PanelControlsTest, SquawkAppliedWhileConnectedIsKeptForNextTime) {
    gui().set_connection_state(ConnectionState::connected);
    ui(gui()).squawk_code_input->setText("7600");
    ui(gui()).squawk_apply_button->click();
    ui(gui()).connect_button->click();
    EXPECT_EQ(gui().current_squawk_code(), "7600");
    EXPECT_EQ(ui(gui()).transponder_display->text(), "7600");
}

}  // namespace
}  // namespace tarvel
