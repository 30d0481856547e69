// The Connect panel's ATC mode, squawk code and flight-plan route controls.
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "connect/tarvel_client_gui.h"
#include "support/text.h"
#include "uplink/tarvel_client.h"

namespace tarvel {
namespace {

constexpr size_t ROUTE_PREVIEW_CHARACTERS = 50;

}  // namespace

void TarvelClientGUI::toggle_atc_mode() {
    atc_mode_enabled_ = atc_mode_checkbox->isChecked();
    // Runs in idle only: while an attempt or a connection is under way the box is locked, since
    // the running client keeps the mode it was made with.
    apply_atc_governed_states(input_states_for(ConnectionState::idle, atc_mode_enabled_,
                                               simulator_source(),
                                               auto_detect_checkbox->isChecked()));
    if (atc_mode_enabled_) {
        update_sim_status(true, "ATC Mode: Fixed Position");
        add_status_message("ATC Mode enabled - Using fixed position");
    } else {
        update_sim_status(false, "Waiting for data...");
        add_status_message("ATC Mode disabled - Using simulator data source");
    }
}

std::pair<bool, std::optional<std::string>> TarvelClientGUI::validate_atc_position() {
    if (!atc_mode_enabled_) {
        return {true, std::nullopt};
    }
    auto checked = check_atc_position(read_connect_form().atc);
    if (auto* reason = std::get_if<std::string>(&checked)) {
        return {false, *reason};
    }
    atc_position_ = std::get<AtcPosition>(checked);
    return {true, std::nullopt};
}

void TarvelClientGUI::apply_squawk_code() {
    const std::string code =
        TarvelClient::validate_and_pad_squawk_code(trim(squawk_code_input->text().toStdString()));
    // The entry keeps what was typed; the transponder shows the code actually applied.
    transponder_display->setText(QString::fromStdString(code));
    current_squawk_code_ = code;
    if (is_connected()) {
        _send_squawk_to_client(code);
    }
    add_status_message("Squawk code applied: " + code);
}

void TarvelClientGUI::save_flightplan_route() {
    if (flightplan_finalized_) {
        add_status_message("Flight plan route is locked (already sent at connection)");
        return;
    }
    const std::string route = TarvelClient::sanitize_flightplan_route(
        trim(flightplan_route_text->toPlainText().toStdString()));
    if (route == "NO DATA") {
        add_status_message("Flight plan route saved: NO DATA (sanitized from input)");
    } else {
        add_status_message("Flight plan route saved: " +
                           first_characters(route, ROUTE_PREVIEW_CHARACTERS) + "...");
    }
}

void TarvelClientGUI::update_callsign_display() {
    if (!trim(callsign_entry->text().toStdString()).empty()) {
        return;
    }
    callsign_entry->setText(server_callsign_ ? QString::fromStdString(*server_callsign_)
                                             : QString());
}

}  // namespace tarvel
