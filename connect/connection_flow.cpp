// The Connect panel's side of connecting and disconnecting: reading and checking the form,
// the input states of each connection state, and the places where the uplink client is
// started and stopped.
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include "connect/tarvel_client_gui.h"
#include "support/text.h"

namespace tarvel {
namespace {

std::string text_of(const QLineEdit* entry) {
    return entry->text().toStdString();
}

}  // namespace

// --- Input states ---

SimulatorSource TarvelClientGUI::simulator_source() const {
    return fswidget_radio->isChecked() ? SimulatorSource::fswidget : SimulatorSource::udp;
}

void TarvelClientGUI::apply_input_states(const InputStates& states) {
    for (QLineEdit* entry : {server_url_entry, api_key_entry, callsign_entry,
                             departure_airport_entry, arrival_airport_entry, airplane_model_entry,
                             airplane_livery_entry, cruise_altitude_entry}) {
        entry->setEnabled(states.form_entries);
    }
    flightplan_route_text->setEnabled(states.route);
    apply_atc_governed_states(states);
    connect_button->setText(QString::fromStdString(states.connect_text));
    connect_button->setEnabled(states.connect_enabled);
}

void TarvelClientGUI::apply_atc_governed_states(const InputStates& states) {
    fswidget_radio->setEnabled(states.source_choice);
    udp_radio->setEnabled(states.source_choice);
    auto_detect_checkbox->setEnabled(states.source_choice);
    fswidget_ip_entry->setEnabled(states.simulator_ip);
    for (QLineEdit* entry : {atc_latitude_entry, atc_longitude_entry, atc_altitude_entry,
                             atc_heading_entry, atc_ground_speed_entry}) {
        entry->setEnabled(states.atc_entries);
    }
    if (states.squawk) {
        squawk_code_input->setEnabled(*states.squawk);
        squawk_apply_button->setEnabled(*states.squawk);
    }
    wendra_ledger_checkbox->setEnabled(states.logbook);
}

void TarvelClientGUI::apply_simulator_ip_rule() {
    // The entry's text stays as typed in every case; with auto-detect on it is simply not used.
    fswidget_ip_entry->setEnabled(
        simulator_ip_enabled(simulator_source(), auto_detect_checkbox->isChecked()));
}

void TarvelClientGUI::set_connection_state(ConnectionState state) {
    state_ = state;
    // The route is sent when the connection starts, so it stays locked until idle again.
    if (state != ConnectionState::idle) {
        flightplan_finalized_ = true;
    }
    update_ui_state();
}

void TarvelClientGUI::update_ui_state() {
    apply_input_states(input_states_for(state_, atc_mode_enabled_, simulator_source(),
                                        auto_detect_checkbox->isChecked()));
    if (state_ != ConnectionState::idle) {
        return;
    }
    flightplan_finalized_ = false;
    // Every return to idle re-applies the ATC setting, which also tells the user which source
    // the next connection will use.
    toggle_atc_mode();
    update_server_status_left(false, "Not connected");
}

// --- Connecting ---

ConnectForm TarvelClientGUI::read_connect_form() const {
    ConnectForm form;
    form.server_url = text_of(server_url_entry);
    form.api_key = text_of(api_key_entry);
    form.callsign = text_of(callsign_entry);
    form.departure_airport = text_of(departure_airport_entry);
    form.arrival_airport = text_of(arrival_airport_entry);
    form.airplane_model = text_of(airplane_model_entry);
    form.airplane_livery = text_of(airplane_livery_entry);
    form.cruise_altitude = text_of(cruise_altitude_entry);
    form.flightplan_route = flightplan_route_text->toPlainText().toStdString();
    form.simulator_source = simulator_source();
    form.auto_detect = auto_detect_checkbox->isChecked();
    form.fswidget_ip = text_of(fswidget_ip_entry);
    form.wendra_ledger = wendra_ledger_checkbox->isChecked();
    form.atc_mode = atc_mode_enabled_;
    form.atc = {text_of(atc_latitude_entry), text_of(atc_longitude_entry),
                text_of(atc_altitude_entry), text_of(atc_heading_entry),
                text_of(atc_ground_speed_entry)};
    form.current_squawk_code = current_squawk_code_;
    return form;
}

void TarvelClientGUI::toggle_connection() {
    if (is_connected()) {
        disconnect_from_service();
    } else {
        connect_to_service();
    }
}

void TarvelClientGUI::connect_to_service() {
    if (state_ != ConnectionState::idle) {
        return;
    }
    const ConnectForm form = read_connect_form();
    auto checked = check_connect_form(form);
    auto* problem = std::get_if<ConnectFormProblem>(&checked);
    // Without an address or a key there is nothing to attempt, so the form stays as it is.
    if (problem && problem->step == ConnectFormStep::credentials) {
        add_status_message(problem->message);
        return;
    }

    own_icao_.reset();
    server_callsign_.reset();
    if (auto* request = std::get_if<ConnectRequest>(&checked)) {
        own_icao_ = request->own_icao;
    }
    set_connection_state(ConnectionState::connecting);
    add_status_message("Connecting to " + trim(form.server_url) + "...");

    if (problem) {
        // The entry shows the corrected value, so that pressing Connect again goes through.
        if (problem->corrected_cruise_altitude) {
            cruise_altitude_entry->setText(
                QString::fromStdString(*problem->corrected_cruise_altitude));
        }
        add_status_message(problem->message);
        _revert_connect_ui();
        return;
    }

    const ConnectRequest& request = std::get<ConnectRequest>(checked);
    if (request.atc_position) {
        atc_position_ = request.atc_position;
    }
    _start_connection(request);
}

void TarvelClientGUI::_revert_connect_ui() {
    own_icao_.reset();
    set_connection_state(ConnectionState::idle);
}

// --- Disconnecting ---

void TarvelClientGUI::disconnect_from_service() {
    if (state_ != ConnectionState::connected) {
        return;
    }
    add_status_message("Disconnecting...");
    set_connection_state(ConnectionState::disconnecting);
    _stop_connection();
}

void TarvelClientGUI::_finish_disconnect() {
    own_icao_.reset();
    server_callsign_.reset();
    // A callsign the service assigned earlier is already in the entry and stays there, so the
    // next connection uses it as a typed one.
    update_callsign_display();
    set_connection_state(ConnectionState::idle);
    add_status_message("Disconnected");
}

// --- Where the uplink client plugs in ---

void TarvelClientGUI::_start_connection(const ConnectRequest& /*request*/) {
    // The connection flow goes here: obtain the simulator data source (the factory, on a
    // detection thread when auto-detect is on), create the uplink client from
    // request.options, move to the connected state, start the worker that checks the service
    // and the API key and starts the client, start the callsign lookup when
    // request.need_fetch_from_server, and call on_connected_. This build has no uplink client.
    add_status_message("Connection error: the uplink client is not available in this build");
    _revert_connect_ui();
}

void TarvelClientGUI::_stop_connection() {
    // The connection flow goes here: stop the callsign lookup and the client, off the
    // user-interface thread, and call _finish_disconnect on it once the client has stopped.
    _finish_disconnect();
}

void TarvelClientGUI::_send_squawk_to_client(const std::string& /*squawk_code*/) {
    // The connection flow goes here: the running client's update_squawk_code.
}

}  // namespace tarvel
