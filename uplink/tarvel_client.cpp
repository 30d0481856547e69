#include "uplink/tarvel_client.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <iostream>
#include <typeinfo>

#include "support/console.h"
#include "support/json_text.h"
#include "support/terminal_debug.h"
#include "support/text.h"
#include "support/utf8_text.h"
#include "uplink/flight_plan_text.h"
#include "uplink/server_address.h"

namespace tarvel {

namespace {

// Text that is not UTF-8 (a Latin-1 console's "é") is replaced before it is printed or sent.
void make_valid(std::optional<std::string>& text) {
    if (text) {
        *text = valid_utf8(*text);
    }
}

std::string or_none(const std::optional<std::string>& value) {
    return value ? *value : std::string("(none)");
}

bool non_empty(const std::optional<std::string>& value) {
    return value && !value->empty();
}

std::optional<nlohmann::json> parse_json(const std::string& body) {
    auto parsed = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded()) {
        return std::nullopt;
    }
    return parsed;
}

}  // namespace

TarvelClient::TarvelClient(TarvelClientOptions options, Clock& clock,
                           SimulatorDataSourceTuning own_source_tuning)
    : options_(std::move(options)), clock_(clock) {
    options_.server_url = valid_utf8(options_.server_url);
    options_.fswidget_ip = valid_utf8(options_.fswidget_ip);
    for (auto* text : {&options_.callsign, &options_.departure_airport, &options_.arrival_airport,
                       &options_.airplane_model, &options_.airplane_livery,
                       &options_.flightplan_route, &options_.squawk_code}) {
        make_valid(*text);
    }
    console_line("Server URL: " + options_.server_url);
    console_line("Departure Airport: " + or_none(options_.departure_airport));
    console_line("Arrival Airport: " + or_none(options_.arrival_airport));

    server_url_ =
        normalize_server_url(options_.server_url, options_.use_https ? "https://" : "http://");
    api_url_ = server_url_ + DEFAULT_SERVER_PATH;

    departure_airport_code_ = options_.departure_airport.value_or("");
    arrival_airport_code_ = options_.arrival_airport.value_or("");
    cruise_altitude_ =
        options_.cruise_altitude.value_or(static_cast<int>(DEFAULT_CRUISE_ALTITUDE_FT));
    squawk_code_ = non_empty(options_.squawk_code)
                       ? tarvel::validate_and_pad_squawk_code(options_.squawk_code)
                       : "0000";

    if (options_.atc_mode_enabled) {
        // A tower reports its typed position; a data source, even a shared one, is not used.
        data_source_.reset();
        owns_data_source_ = false;
    } else if (options_.data_source) {
        data_source_ = options_.data_source;
        owns_data_source_ = false;
    } else {
        data_source_ = std::make_shared<SimulatorDataSource>(
            options_.use_fswidget ? DataSourceType::FSWIDGET : DataSourceType::UDP,
            options_.aerofly_port, options_.fswidget_ip, FSWIDGET_PORT, options_.auto_detect,
            system_clock(), std::move(own_source_tuning));
        owns_data_source_ = true;
    }
    options_.data_source.reset();

    http_session_ = std::make_unique<HttpSession>(options_.api_key, HTTP_TIMEOUT);
    ledger_ = std::make_unique<WendraLedger>(options_.wendra_ledger_export, options_.airplane_model,
                                             clock_);
    ledger_->_print_export_enabled_line();
}

TarvelClient::~TarvelClient() {
    if (running_.load()) {
        stop();
    }
    // The send thread ends once its request is over; aborting the session makes that quick.
    http_session_->abort();
    http_session_->close();
    if (send_thread_.joinable()) {
        send_thread_.join();
    }
}

void TarvelClient::atc_line(const std::string& line) const {
    terminal_debug_print(CHANNEL_ATC, http_session_->scrub(line));
}

void TarvelClient::atc_always(const std::string& line) const {
    terminal_debug_print(CHANNEL_ATC, http_session_->scrub(line), /*always=*/true);
}

void TarvelClient::plain_line(const std::string& line) const {
    console_line(http_session_->scrub(line));
}

std::string TarvelClient::excerpt(const std::string& body, std::size_t max_chars) const {
    return first_characters(valid_utf8(http_session_->scrub(body)), max_chars);
}

std::string TarvelClient::sanitize_flightplan_route(const std::optional<std::string>& route) {
    return tarvel::sanitize_flightplan_route(route);
}

std::string TarvelClient::validate_and_pad_squawk_code(const std::optional<std::string>& squawk) {
    return tarvel::validate_and_pad_squawk_code(squawk);
}

void TarvelClient::update_squawk_code(const std::optional<std::string>& squawk) {
    std::string code = tarvel::validate_and_pad_squawk_code(squawk);
    std::lock_guard lock(state_mutex_);
    squawk_code_ = code;
}

std::string TarvelClient::squawk_code() const {
    std::lock_guard lock(state_mutex_);
    return squawk_code_;
}

std::string TarvelClient::get_aircraft_status() const {
    std::lock_guard lock(state_mutex_);
    return current_aircraft_status_;
}

void TarvelClient::print_status() const {
    std::shared_ptr<const GPSData> gps = data_source_ ? data_source_->get_latest_gps() : nullptr;
    if (gps) {
        console_line("Last position: " + format_fixed(gps->latitude, 4) + ", " +
                     format_fixed(gps->longitude, 4));
    } else {
        console_line("No GPS data received yet");
    }
    console_line(std::string(60, '='));
    console_line("");
}

std::optional<nlohmann::json> TarvelClient::get_airport_info(const std::string& icao_code) {
    HttpReply reply =
        http_session_->get(server_url_ + "/api/airport", {{"icao_code", icao_code}}, cancellable());
    if (reply.ok()) {
        auto parsed = parse_json(reply.body);
        if (parsed && parsed->is_object()) {
            return parsed;
        }
        plain_line("Error fetching airport info for " + icao_code + ": reply is not a JSON object");
        return std::nullopt;
    }
    if (reply.status == 404) {
        plain_line("Airport " + icao_code + " not found in server database");
    } else if (reply.has_reply()) {
        plain_line("Error fetching airport info for " + icao_code + ": " +
                   std::to_string(reply.status) + " - " + excerpt(reply.body, 100));
    } else {
        plain_line("Error fetching airport info for " + icao_code + ": " + reply.error);
    }
    return std::nullopt;
}

bool TarvelClient::register_flight_plan() {
    nlohmann::ordered_json plan = nlohmann::ordered_json::object();
    const std::string model = options_.airplane_model.value_or("");
    if (options_.atc_mode_enabled && !model.empty()) {
        std::string code = to_upper(model);
        if (looks_like_airport_code(code)) {
            plan["departure_airport"] = code;
            plan["arrival_airport"] = code;
            atc_line("[DEBUG ATC] ATC mode: Using model '" + code +
                     "' as ICAO for both departure and arrival airports");
        }
    } else {
        if (!departure_airport_code_.empty()) {
            plan["departure_airport"] = to_upper(departure_airport_code_);
        }
        if (!arrival_airport_code_.empty()) {
            plan["arrival_airport"] = to_upper(arrival_airport_code_);
        }
    }
    if (!model.empty()) {
        plan["airplane_model"] = model;
    }
    std::string livery = trim(options_.airplane_livery.value_or(""));
    plan["airplane_livery"] = livery.empty() ? "N/A" : livery;
    if (non_empty(options_.callsign)) {
        plan["callsign"] = *options_.callsign;
    }
    if (options_.flightplan_route) {
        plan["flightplan_route"] = tarvel::sanitize_flightplan_route(options_.flightplan_route);
    }

    atc_line("[DEBUG ATC] Sending flight plan: " + json_dump_ordered(plan));
    HttpReply reply = http_session_->put(server_url_ + "/api/flightplan", plan, cancellable());
    flight_plan_reply_ = reply;
    if (!reply.ok() && cancelled_.load()) {
        return false;  // given up by the user, not refused by the service
    }
    if (reply.ok() && !trim(reply.body).empty() && !parse_json(reply.body)) {
        // An accepted status with a body that is not JSON leaves the registration unknown:
        // it counts as a failure without a usable reply, not as success.
        atc_always("[DEBUG ATC] ERROR registering flight plan: the reply is not JSON");
        atc_always("[DEBUG ATC]   No response object available");
        return false;
    }
    if (reply.ok()) {
        auto parsed = parse_json(reply.body);
        std::string message = "OK";
        if (parsed && parsed->is_object() && parsed->contains("message")) {
            message = json_text((*parsed)["message"]);
        }
        atc_line("[DEBUG ATC] Flight plan registered successfully: " + message);
        atc_line("[DEBUG ATC] Server response: " + (parsed ? parsed->dump() : reply.body));
        return true;
    }

    atc_always("[DEBUG ATC] ERROR registering flight plan: " + reply.error);
    if (!reply.has_reply()) {
        atc_always("[DEBUG ATC]   No response object available");
        return false;
    }
    atc_always("[DEBUG ATC]   Response status: " + std::to_string(reply.status));
    auto parsed = parse_json(reply.body);
    if (!parsed) {
        atc_always("[DEBUG ATC]   Response text: " + excerpt(reply.body, 200));
        return false;
    }
    atc_always("[DEBUG ATC]   Response JSON: " + parsed->dump());
    nlohmann::json detail = parsed->is_object() && parsed->contains("detail")
                                ? (*parsed)["detail"]
                                : nlohmann::json("Unknown error");
    if (reply.status == 400) {
        if (!detail.is_string()) {
            atc_always("[DEBUG ATC]   Response text: " + excerpt(reply.body, 200));
            return false;
        }
        std::string text = detail.get<std::string>();
        atc_always("[DEBUG ATC] Error (400 Bad Request): " + text);
        if (to_lower(text).find("invalid airport code") != std::string::npos) {
            atc_always("[DEBUG ATC]   One or more airport codes are invalid");
        }
    } else if (reply.status == 422) {
        atc_always("[DEBUG ATC] Error (422 Unprocessable Entity): " + json_text(detail));
    } else {
        atc_always("[DEBUG ATC] Error (" + std::to_string(reply.status) +
                   "): " + json_text(detail));
    }
    return false;
}

nlohmann::ordered_json TarvelClient::position_report(const GPSData& gps, double timestamp) const {
    nlohmann::ordered_json report;
    report["latitude"] = gps.latitude;
    report["longitude"] = gps.longitude;
    report["altitude"] = gps.altitude;
    report["track"] = gps.track;
    report["ground_speed"] = gps.ground_speed;
    report["vertical_speed"] = gps.vertical_speed;
    report["timestamp"] = timestamp;
    report["squawk_code"] = squawk_code();
    return report;
}

void TarvelClient::start() {
    if (running_.load()) {
        return;
    }
    if (options_.atc_mode_enabled) {
        atc_line("[DEBUG ATC] Skipping data source start (ATC mode - using fixed position)");
    } else if (owns_data_source_) {
        data_source_->start();
    }
    check_service_health();
    if (!cancelled_.load()) {
        atc_line("[DEBUG ATC] Registering flight plan...");
        bool registered = false;
        try {
            registered = register_flight_plan();
        } catch (const std::exception& error) {
            // A flight plan that cannot be built or read is a failed registration, never the
            // end of the start.
            atc_always(std::string("[DEBUG ATC] ERROR registering flight plan: ") + error.what());
        }
        if (registered) {
            atc_line("[DEBUG ATC] Flight plan registered successfully");
        } else if (!cancelled_.load()) {
            atc_always(
                "[DEBUG ATC] \u26a0 Warning: Flight plan registration failed, continuing "
                "anyway...");
        }
        if (!cancelled_.load()) {
            note_flight_plan(registered);
        }
    }
    if (!cancelled_.load()) {
        send_initial_report();
    }
    last_send_time_ = 0.0;
    if (cancelled_.load()) {
        atc_always("[DEBUG ATC] Start cancelled - no position updates will be sent");
        return;
    }
    start_send_thread();
}

void TarvelClient::check_service_health() {
    HttpReply health = http_session_->get(server_url_ + "/api/health", {}, cancellable());
    if (cancelled_.load()) {
        return;
    }
    if (health.status == 200) {
        plain_line("Server health check: OK");
    } else if (!health.has_reply()) {
        plain_line("\u26a0 Warning: Could not reach server health endpoint: " + health.error);
        plain_line("  Continuing anyway - will retry on first position update...");
    }
}

void TarvelClient::send_initial_report() {
    GPSData origin;
    HttpReply initial =
        http_session_->put(api_url_, position_report(origin, clock_.now()), cancellable());
    if (cancelled_.load()) {
        return;
    }
    if (initial.ok()) {
        atc_line("[DEBUG ATC] Initial position registered (0,0)");
    } else {
        // A refused first report counts, so that a window never shows green for a client
        // whose every report so far has failed; the retry pace starts with the first real one.
        {
            std::lock_guard lock(state_mutex_);
            report_status_.consecutive_failures += 1;
            report_status_.last_reason = request_failure_reason(initial);
        }
        atc_always("[DEBUG ATC] \u26a0 Warning: Could not register initial position: " +
                   initial.error);
        atc_always("[DEBUG ATC]   Continuing anyway - will retry on first position update...");
    }
}

void TarvelClient::start_send_thread() {
    running_.store(true);
    {
        std::lock_guard lock(thread_done_mutex_);
        thread_done_ = false;
    }
    send_thread_ = std::thread([this] {
        send_loop();
        {
            std::lock_guard lock(thread_done_mutex_);
            thread_done_ = true;
        }
        thread_done_changed_.notify_all();
    });
    atc_line("[DEBUG ATC] Send thread started - position updates will be sent every 1 second");
}

void TarvelClient::send_loop() {
    atc_line("[DEBUG ATC] Send loop started");
    long pass = 0;
    while (running_.load()) {
        double now = clock_.now();
        ++pass;
        try {
            send_one_pass(pass, now);
        } catch (const std::exception& error) {
            if (!running_.load()) {
                break;
            }
            atc_always(std::string("[DEBUG ATC] Error in send loop: ") + error.what());
            std::cerr << http_session_->scrub(std::string("send loop error (") +
                                              typeid(error).name() + "): " + error.what())
                      << std::endl;
            clock_.sleep(1.0);
        }
    }
}

void TarvelClient::send_one_pass(long pass, double now) {
    const bool atc = options_.atc_mode_enabled;
    if (pass == 1) {
        atc_line("[DEBUG ATC] Send loop iteration #1 - ATC mode: " + std::string(flag_text(atc)));
    }
    std::shared_ptr<const GPSData> gps;
    if (atc) {
        gps = fixed_atc_position(pass);
    } else {
        gps = data_source_ ? data_source_->get_latest_gps() : nullptr;
        if (gps && withdraw_if_stale()) {
            clock_.sleep(0.5);
            return;
        }
    }
    if (report_due(pass, now, gps != nullptr)) {
        send_report(pass, now, *gps);
    }
    clock_.sleep(0.1);
}

std::shared_ptr<const GPSData> TarvelClient::fixed_atc_position(long pass) const {
    if (!options_.atc_latitude || !options_.atc_longitude) {
        throw std::runtime_error("ATC mode needs both a latitude and a longitude");
    }
    auto fixed = std::make_shared<GPSData>();
    fixed->latitude = *options_.atc_latitude;
    fixed->longitude = *options_.atc_longitude;
    fixed->altitude = options_.atc_altitude.value_or(0.0);
    fixed->track = options_.atc_heading.value_or(0.0);
    fixed->magnetic_track = fixed->track;
    fixed->indicated_air_speed = 0.0;
    fixed->vertical_speed = options_.atc_vertical_speed.value_or(0.0);
    fixed->ground_speed = options_.atc_ground_speed.value_or(0.0);
    fixed->raw_message = "ATC_FIXED_POSITION:" + format_fixed(fixed->latitude, 6) + "," +
                         format_fixed(fixed->longitude, 6);
    fixed->source_type = DataSourceType::UDP;
    if (pass <= 3 || pass % 10 == 1) {
        atc_line("[DEBUG ATC] Using fixed position: lat=" + format_fixed(fixed->latitude, 6) +
                 ", lon=" + format_fixed(fixed->longitude, 6) + ", alt=" +
                 format_fixed(fixed->altitude, 1) + "ft, hdg=" + format_fixed(fixed->track, 1) +
                 "\u00b0, spd=" + format_fixed(fixed->ground_speed, 1) + "kts");
    }
    return fixed;
}

bool TarvelClient::withdraw_if_stale() {
    if (data_source_->is_receiving_data(STALE_GPS_TIMEOUT)) {
        return false;
    }
    if (!stale_disconnect_sent_) {
        http_session_->del(api_url_, cancellable());
        stale_disconnect_sent_ = true;
    }
    return true;
}

bool TarvelClient::report_due(long pass, double now, bool have_position) const {
    const double since_last = now - last_send_time_;
    const bool due = have_position && since_last >= UPDATE_INTERVAL && now >= next_attempt_time_;
    if (pass <= 5) {
        atc_line("[DEBUG ATC] Loop #" + std::to_string(pass) + ": latest_gps=" +
                 flag_text(have_position) + ", time_since_last=" + format_fixed(since_last, 2) +
                 "s, UPDATE_INTERVAL=" + format_fixed(UPDATE_INTERVAL, 1) +
                 ", should_send=" + flag_text(due));
    }
    return due;
}

void TarvelClient::send_report(long pass, double now, const GPSData& gps) {
    stale_disconnect_sent_ = false;
    nlohmann::ordered_json report = position_report(gps, now);
    atc_line("[DEBUG ATC] Sending position update #" + std::to_string(pass) +
             ": lat=" + format_fixed(gps.latitude, 6) + ", lon=" + format_fixed(gps.longitude, 6) +
             ", alt=" + format_fixed(gps.altitude, 1) + "ft, track=" + format_fixed(gps.track, 1) +
             "\u00b0, speed=" + format_fixed(gps.ground_speed, 1) +
             "kts, squawk=" + report["squawk_code"].get<std::string>());

    step_flight_phase(gps);

    // A flight plan the service missed at the start goes first, so that it learns the
    // callsign and route before the position.
    if (report_status().flight_plan == FlightPlanState::pending) {
        note_flight_plan(register_flight_plan());
    }
    atc_line("[DEBUG ATC] PUT " + api_url_);
    HttpReply reply = http_session_->put(api_url_, report, cancellable());
    if (reply.ok()) {
        on_report_sent(reply, now);
    } else if (!cancelled_.load()) {
        on_report_failed(reply, now);
    }
}

void TarvelClient::on_report_sent(const HttpReply& reply, double now) {
    atc_line("[DEBUG ATC] Position update sent successfully: status=" +
             std::to_string(reply.status));
    if (!reply.body.empty()) {
        auto parsed = parse_json(reply.body);
        if (parsed) {
            atc_line("[DEBUG ATC] Server response: " + parsed->dump());
        } else {
            atc_line("[DEBUG ATC] Server response (text): " + excerpt(reply.body, 200));
        }
    }
    messages_sent_.fetch_add(1);
    last_send_time_ = now;
    retry_delay_s_ = 0.0;
    next_attempt_time_ = 0.0;
    {
        std::lock_guard lock(state_mutex_);
        report_status_.consecutive_failures = 0;
        report_status_.last_reason.clear();
        report_status_.last_success_time = now;
        report_status_.retry_delay_s = 0.0;
    }
    atc_line("[DEBUG ATC] Updated last_send_time to " + format_fixed(now, 2) + ", next update in " +
             format_fixed(UPDATE_INTERVAL, 1) + "s");
}

void TarvelClient::on_report_failed(const HttpReply& reply, double now) {
    http_errors_.fetch_add(1);
    // The next attempt waits: 1 s after the first failure, doubling up to the cap while the
    // failures go on. `last_send_time_` stays, so the report is due as soon as the wait ends.
    retry_delay_s_ =
        retry_delay_s_ <= 0.0 ? UPDATE_INTERVAL : std::min(retry_delay_s_ * 2.0, RETRY_BACKOFF_MAX);
    next_attempt_time_ = now + retry_delay_s_;
    {
        std::lock_guard lock(state_mutex_);
        report_status_.consecutive_failures += 1;
        report_status_.last_reason = request_failure_reason(reply);
        report_status_.retry_delay_s = retry_delay_s_;
    }
    if (running_.load()) {
        atc_always("[DEBUG ATC] \u2717 HTTP error sending position: " + reply.error);
        if (reply.has_reply()) {
            atc_always("[DEBUG ATC]   Response: " + std::to_string(reply.status) + " - " +
                       excerpt(reply.body, 100));
        }
        atc_line("[DEBUG ATC]   Next attempt in " + format_fixed(retry_delay_s_, 0) + " s");
    }
}

ReportStatus TarvelClient::report_status() const {
    std::lock_guard lock(state_mutex_);
    return report_status_;
}

void TarvelClient::create_flight_record() {
    auto elevation_of = [this](const std::string& code) {
        double elevation = 0.0;
        auto info = get_airport_info(code);
        if (info) {
            // Shown as the service wrote it (16 stays 16), 0 when the field is missing.
            std::string shown = "0";
            auto it = info->find("elevation_ft");
            if (it != info->end() && it->is_number()) {
                elevation = it->get<double>();
                shown = it->dump();
            }
            plain_line("Airport " + code + " elevation: " + shown + " ft (from API)");
        } else {
            plain_line("Warning: Airport " + code +
                       " not found in server database, using default altitude 0");
        }
        return elevation;
    };
    double departure_elevation = elevation_of(departure_airport_code_);
    double arrival_elevation = elevation_of(arrival_airport_code_);
    auto departure = std::make_shared<const airport>(departure_airport_code_, departure_elevation);
    auto arrival = std::make_shared<const airport>(arrival_airport_code_, arrival_elevation);
    std::string who = non_empty(options_.callsign) ? *options_.callsign : "UNKNOWN";
    aircraft_status_obj_ = std::make_shared<aircraft>(who, departure, arrival, "", "", who,
                                                      static_cast<double>(cruise_altitude_));
}

void TarvelClient::step_flight_phase(const GPSData& gps) {
    if (departure_airport_code_.empty() || arrival_airport_code_.empty()) {
        ledger_->_warn_airports_missing();
        console_line("No airport information, setting status to unknown");
        std::lock_guard lock(state_mutex_);
        current_aircraft_status_ = "unknown";
        return;
    }
    if (!aircraft_status_obj_) {
        create_flight_record();
    }
    aircraft& record = *aircraft_status_obj_;
    record.set_speed(gps.indicated_air_speed > 0 ? gps.indicated_air_speed : gps.ground_speed);
    record.set_altitude(gps.altitude);
    std::string before = record.get_state();
    std::optional<std::string> result = record.aircraft_state_machine();
    {
        std::lock_guard lock(state_mutex_);
        current_aircraft_status_ = result.value_or("unknown");
    }
    ledger_->_fire_ledger_triggers(before, result, record);
}

void TarvelClient::wait_for_send_thread(double timeout_s) {
    std::unique_lock lock(thread_done_mutex_);
    thread_done_changed_.wait_for(lock, std::chrono::duration<double>(timeout_s),
                                  [this] { return thread_done_; });
}

void TarvelClient::note_flight_plan(bool registered) {
    FlightPlanState state = FlightPlanState::refused;
    if (registered) {
        state = FlightPlanState::registered;
    } else if (flight_plan_worth_resending(flight_plan_reply_)) {
        state = FlightPlanState::pending;
    }
    std::lock_guard lock(state_mutex_);
    report_status_.flight_plan = state;
    ++report_status_.flight_plan_attempts;
}

void TarvelClient::cancel_requests() {
    cancelled_.store(true);
    http_session_->wake_requests();
}

void TarvelClient::stop(double withdrawal_timeout_s) {
    running_.store(false);
    // A report in flight ends now rather than at its time-out; the withdrawal below follows.
    cancel_requests();
    ledger_->_remove_unfinished_wip_on_stop();
    if (owns_data_source_) {
        data_source_->stop();
    } else if (!data_source_) {
        atc_line("[DEBUG ATC] No data source to stop (ATC mode)");
    }
    if (send_thread_.joinable()) {
        wait_for_send_thread(2.0);
    }
    HttpReply reply = http_session_->del(api_url_, RequestControl{nullptr, withdrawal_timeout_s});
    if (reply.has_reply()) {
        plain_line("Sent disconnect to server");
    }
    http_session_->abort();
    http_session_->close();
}

}  // namespace tarvel
