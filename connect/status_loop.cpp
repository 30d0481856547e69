// The Connect panel's status loop: the simulator monitor, the status tick with its indicators,
// the periodic health request and the callsign lookup.
#include <QTimer>

#include "connect/simulator_indicator.h"
#include "connect/tarvel_client_gui.h"
#include "connect/workers/server_health.h"
#include "connect/workers/simulator_monitor.h"
#include "connect/workers/uplink_connection.h"
#include "intake/simulator_data_source.h"
#include "support/repeat_limiter.h"
#include "uplink/tarvel_client.h"

namespace tarvel {

namespace {

// The latest position's time of a source whose data is younger than 5 s.
std::optional<double> fresh_gps_time(const SimulatorDataSource* source) {
    if (source == nullptr || !source->is_receiving_data(5.0)) {
        return std::nullopt;
    }
    return source->last_gps_time();
}

}  // namespace

std::string reports_failing_text(const ReportStatus& outcome) {
    return "Reports failing: " + outcome.last_reason + " (" +
           std::to_string(outcome.consecutive_failures) + " in a row)";
}

Clock& TarvelClientGUI::_clock() const {
    return settings_.clock ? *settings_.clock : system_clock();
}

// --- Simulator monitor ---

void TarvelClientGUI::start_udp_monitor() {
    if (udp_monitor_ && udp_monitor_->running()) {
        return;
    }
    udp_monitor_ = std::make_unique<SimulatorMonitor>(settings_.aerofly_port, _clock());
    if (auto error = udp_monitor_->start()) {
        add_status_message("Warning: Could not start Aerofly UDP monitor: " + *error);
        udp_monitor_.reset();
    }
}

void TarvelClientGUI::stop_udp_monitor() {
    if (udp_monitor_) {
        udp_monitor_->stop();
    }
}

bool TarvelClientGUI::udp_monitor_running() const {
    return udp_monitor_ && udp_monitor_->running();
}

int TarvelClientGUI::udp_monitor_port() const {
    return udp_monitor_ ? udp_monitor_->port() : 0;
}

double TarvelClientGUI::last_udp_time() const {
    return udp_monitor_ ? udp_monitor_->last_udp_time() : 0.0;
}

int TarvelClientGUI::_client_udp_port() const {
    // With a port of the system's choosing, a client's own source joins the monitor's port, as
    // both share the simulator's port otherwise.
    if (settings_.aerofly_port == 0 && udp_monitor_) {
        return udp_monitor_->port();
    }
    return settings_.aerofly_port;
}

// --- Status tick ---

void TarvelClientGUI::update_status_loop() {
    const bool connected = is_connected() && connection_;
    const std::shared_ptr<TarvelClient> current = client();

    SimulatorSignals heard;
    heard.connected = connected;
    heard.atc_mode = atc_mode_enabled_;
    if (connected) {
        heard.client_gps_time = fresh_gps_time(current->data_source().get());
    } else {
        heard.shared_gps_time = fresh_gps_time(shared_data_source_.get());
    }
    heard.last_udp_time = last_udp_time();
    heard.now = _clock().now();

    const SimulatorIndication indication = simulator_indication(heard);
    if (indication.stream_seen && !sim_connected_message_shown_) {
        add_status_message("Connected to simulator");
        sim_connected_message_shown_ = true;
    }
    if (indication.stream_lost) {
        sim_connected_message_shown_ = false;
    }
    update_sim_status(indication.receiving, indication.text);

    if (connected) {
        check_server_health();
        report_outcome_ = current->report_status();
        _log_report_status();
        _show_server_indicator();
    } else {
        update_server_status_left(false, "Not connected");
    }

    // The count of source lines held back is told once their window is over.
    source_log_->flush_due();
    status_timer_->start(settings_.status_update_interval_ms);
}

void TarvelClientGUI::check_server_health() {
    if (!is_connected() || !connection_) {
        return;
    }
    const double now = _clock().now();
    if (now - last_health_check_ < HEALTH_CHECK_INTERVAL / 1000.0) {
        return;
    }
    // The answer comes on the job's thread; until then the indicator keeps the last answer.
    // While a request still waits for a slow service, no second one is sent.
    const std::shared_ptr<TarvelClient> checked = connection_->client();
    const std::uint64_t id = connection_id_;
    PostToUi post = _ui_post();
    const bool started = health_job_.run([this, checked, id, post] {
        const ServerHealth health =
            tarvel::check_server_health(checked->http_session(), checked->server_url());
        post([this, id, health] {
            _apply_server_health(id, health.online, health.status, health.log_line);
        });
    });
    if (started) {
        last_health_check_ = now;
    }
}

void TarvelClientGUI::_apply_server_health(std::uint64_t connection_id, bool online,
                                           const std::string& status,
                                           const std::optional<std::string>& log_line) {
    // An answer for a connection that has ended since says nothing about the next one.
    if (!_is_current(connection_id) || !is_connected()) {
        return;
    }
    if (log_line) {
        add_status_message(*log_line);
    }
    // The indicator shows one line of it; the log keeps each new failure whole.
    if (!online && status != health_status_) {
        add_status_message(status);
    }
    health_status_ = status;
    server_online_ = online;
    _show_server_indicator();
}

void TarvelClientGUI::_show_server_indicator() {
    // A service that answers its health check but refuses the reports is not green.
    if (server_online_ && report_outcome_.consecutive_failures > 0) {
        update_server_status_warning(reports_failing_text(report_outcome_));
        return;
    }
    update_server_status_left(server_online_, health_status_);
}

void TarvelClientGUI::_log_report_status() {
    const bool failing = report_outcome_.consecutive_failures > 0;
    if (failing && !reports_failing_logged_) {
        add_status_message("Reports failing: " + report_outcome_.last_reason);
    } else if (!failing && reports_failing_logged_) {
        add_status_message("Reports getting through again");
    }
    reports_failing_logged_ = failing;

    // A plan sent again may have got through before this tick saw it waiting.
    const FlightPlanState plan = report_outcome_.flight_plan;
    if (plan != flight_plan_logged_) {
        if (plan == FlightPlanState::pending) {
            add_status_message(
                "Flight plan not registered yet; it is sent again once the service answers");
        } else if (plan == FlightPlanState::registered &&
                   report_outcome_.flight_plan_attempts > 1) {
            add_status_message("Flight plan registered with the service (attempt " +
                               std::to_string(report_outcome_.flight_plan_attempts) + ")");
        }
        flight_plan_logged_ = plan;
    }
}

// --- Callsign lookup ---

void TarvelClientGUI::start_traffic_polling() {
    if (!connection_ || connection_->callsign_lookup_running()) {
        return;
    }
    const std::uint64_t id = connection_id_;
    CallsignLookupEvents events;
    events.log = [this, id](const std::string& line) {
        if (_is_current(id)) {
            add_status_message(line);
        }
    };
    events.callsign_found = [this, id](const std::string& callsign) {
        if (_is_current(id)) {
            server_callsign_ = callsign;
            update_callsign_display();
        }
    };
    connection_->start_callsign_lookup(own_icao_.value_or(""), std::move(events),
                                       settings_.traffic_poll_interval_s);
    add_status_message("Traffic polling started (will fetch callsign from server)");
}

void TarvelClientGUI::stop_traffic_polling() {
    if (connection_) {
        connection_->stop_callsign_lookup();
    }
}

bool TarvelClientGUI::traffic_poll_running() const {
    return connection_ && connection_->callsign_lookup_running();
}

}  // namespace tarvel
