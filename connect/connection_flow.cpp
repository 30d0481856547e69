// The Connect panel's side of connecting and disconnecting: reading and checking the form, the
// input states of each connection state, obtaining the data source, creating the uplink client
// and handing its start and stop to the connection's threads.
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "connect/tarvel_client_gui.h"
#include "connect/workers/source_detection.h"
#include "connect/workers/uplink_connection.h"
#include "intake/simulator_data_source.h"
#include "support/text.h"
#include "uplink/tarvel_client.h"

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
    atc_mode_checkbox->setEnabled(states.atc_choice);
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
    // A client that never ran is dropped without its stop: nothing of it reached the service
    // that would need withdrawing.
    if (connection_) {
        connection_->stop_callsign_lookup();
        std::shared_ptr<UplinkConnection> ending = std::move(connection_);
        connection_id_ = 0;
        _retire_connection(std::move(ending), /*stop_client=*/false, {});
    }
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

// --- The connection ---

namespace {

// How often the panel looks whether the simulator search has ended.
constexpr int DETECTION_POLL_MS = 200;

}  // namespace

bool TarvelClientGUI::_is_current(std::uint64_t connection_id) const {
    return connection_ && connection_id_ == connection_id;
}

void TarvelClientGUI::_start_connection(const ConnectRequest& request) {
    const ConnectFormOptions& options = request.options;
    try {
        if (get_simulator_data_source_) {
            if (options.auto_detect) {
                // The search may take half a minute, so it runs on a thread of its own; the
                // attempt goes on once it has ended.
                add_status_message("Detecting sim... (this may take up to 30 seconds)");
                set_connection_state(ConnectionState::detecting);
                connect_button->repaint();
                pending_request_ = request;
                detection_ = std::make_unique<SourceDetection>(
                    [factory = get_simulator_data_source_, use_fswidget = options.use_fswidget,
                     ip = options.fswidget_ip, auto_detect = options.auto_detect] {
                        return factory(use_fswidget, ip, auto_detect);
                    });
                detection_timer_->start(DETECTION_POLL_MS);
                return;
            }
            shared_data_source_ = get_simulator_data_source_(
                options.use_fswidget, options.fswidget_ip, options.auto_detect);
        }
    } catch (const std::exception& error) {
        add_status_message(std::string("Connection error: ") + error.what());
        _revert_connect_ui();
        return;
    }
    _connect_phase2(request);
}

void TarvelClientGUI::_poll_detection() {
    if (!detection_) {
        return;
    }
    if (!detection_->finished()) {
        detection_timer_->start(DETECTION_POLL_MS);
        return;
    }
    QTimer::singleShot(0, this, [this] { _complete_detection(); });
}

void TarvelClientGUI::_complete_detection() {
    if (!detection_ || !pending_request_) {
        return;
    }
    SourceDetection::Result result = detection_->take_result();
    detection_.reset();
    const ConnectRequest request = std::move(*pending_request_);
    pending_request_.reset();
    if (auto* error = std::get_if<std::string>(&result)) {
        add_status_message("Connection error: " + *error);
        _revert_connect_ui();
        return;
    }
    shared_data_source_ = std::get<std::shared_ptr<SimulatorDataSource>>(std::move(result));
    set_connection_state(ConnectionState::connecting);
    _connect_phase2(request);
}

void TarvelClientGUI::_connect_phase2(const ConnectRequest& request) {
    try {
        TarvelClientOptions options = request.options;
        options.aerofly_port = _client_udp_port();
        options.data_source = shared_data_source_;
        // The client's own data source tells the log, too, why the simulator is not heard.
        SimulatorDataSourceTuning source_tuning;
        source_tuning.print_line = [log = source_log_](const std::string& line) {
            forward_source_line(*log, line);
        };
        auto client = std::make_shared<TarvelClient>(std::move(options), system_clock(),
                                                     std::move(source_tuning));
        if (shared_data_source_) {
            client_source_type_ = shared_data_source_->source_type();
        } else {
            client_source_type_ =
                request.options.use_fswidget ? DataSourceType::FSWIDGET : DataSourceType::UDP;
        }

        const std::uint64_t id = next_connection_id_++;
        connection_ = std::make_shared<UplinkConnection>(client, !shared_data_source_, _ui_post());
        connection_id_ = id;
        state_ = ConnectionState::connected;
        report_outcome_ = {};
        reports_failing_logged_ = false;
        flight_plan_logged_ = FlightPlanState::not_sent;

        ClientWorkerEvents events;
        events.log = [this, id](const std::string& line) {
            if (_is_current(id)) {
                add_status_message(line);
            }
        };
        events.server_indicator = [this, id](bool connected, const std::string& text) {
            if (_is_current(id)) {
                update_server_status_left(connected, text);
            }
        };
        events.server_online = [this, id](bool online) {
            if (_is_current(id)) {
                server_online_ = online;
            }
        };
        events.key_refused = [this, id] {
            if (_is_current(id)) {
                disconnect_from_service();
            }
        };
        events.client_failed = [this, id] {
            if (_is_current(id)) {
                _revert_connect_ui();
            }
        };
        connection_->start_worker({debug_api_requests_, client_source_type_}, std::move(events));

        if (request.need_fetch_from_server) {
            start_traffic_polling();
        } else {
            add_status_message("Using user-provided callsign: " +
                               request.options.callsign.value_or(""));
        }
        add_status_message("Client started successfully");
        sim_connected_message_shown_ = false;
        add_status_message(client_source_line(*client, client_source_type_));

        if (on_connected_) {
            try {
                std::optional<double> observer_lat;
                std::optional<double> observer_lon;
                if (request.options.atc_mode_enabled && request.options.atc_latitude &&
                    request.options.atc_longitude) {
                    observer_lat = request.options.atc_latitude;
                    observer_lon = request.options.atc_longitude;
                }
                on_connected_(request.options.server_url, request.options.api_key, observer_lat,
                              observer_lon);
            } catch (const std::exception& error) {
                add_status_message(std::string("Warning: on_connected callback error: ") +
                                   error.what());
            }
        }
        set_connection_state(ConnectionState::connected);
    } catch (const std::exception& error) {
        add_status_message(std::string("Connection error: ") + error.what());
        _revert_connect_ui();
    }
}

void TarvelClientGUI::_retire_connection(std::shared_ptr<UplinkConnection> connection,
                                         bool stop_client, std::function<void()> on_stopped,
                                         double withdrawal_timeout_s) {
    UplinkConnection* ending = connection.get();
    ending_connections_.push_back(connection);
    ending->begin_stop(
        stop_client,
        [this, ending, on_stopped = std::move(on_stopped)] {
            std::erase_if(ending_connections_,
                          [ending](const auto& held) { return held.get() == ending; });
            if (on_stopped) {
                on_stopped();
            }
        },
        withdrawal_timeout_s);
}

void TarvelClientGUI::_stop_connection() {
    sim_connected_message_shown_ = false;
    stop_traffic_polling();
    if (!connection_) {
        _finish_disconnect();
        return;
    }
    // The client's stop withdraws the position and may wait for the service for seconds, so it
    // runs on the connection's stop thread; the button stays disabled until it is over.
    std::shared_ptr<UplinkConnection> ending = std::move(connection_);
    connection_id_ = 0;
    _retire_connection(std::move(ending), /*stop_client=*/true, [this] { _finish_disconnect(); });
}

void TarvelClientGUI::_send_squawk_to_client(const std::string& squawk_code) {
    if (connection_) {
        connection_->client()->update_squawk_code(squawk_code);
    }
}

}  // namespace tarvel
