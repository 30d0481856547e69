// The second traffic feed of UDPReceiver: the service's traffic query around the own position,
// and the two operations that switch to it and back.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "support/config_utils.h"
#include "support/json_text.h"
#include "support/text.h"
#include "tracker/control_tower.h"
#include "tracker/float_text.h"
#include "tracker/receiver_state.h"
#include "tracker/traffic_answer.h"
#include "tracker/udp_receiver.h"
#include "uplink/http_session.h"

namespace tarvel::kestrow {

namespace {

// Error bodies are quoted up to this many characters.
constexpr std::size_t ERROR_BODY_CHARACTERS = 200;
// Longest single sleep while a poll waits for its next cycle, so that a stop is seen promptly.
constexpr double WAIT_SLICE_S = 0.05;

std::string without_trailing_slashes(std::string url) {
    while (!url.empty() && url.back() == '/') {
        url.pop_back();
    }
    return url;
}

}  // namespace

namespace detail {

bool wait_or_stop(Clock& clock, const StopSignal& stop, double seconds) {
    const double end = clock.now() + seconds;
    while (!stop.is_set()) {
        double left = end - clock.now();
        if (!(left > 0.0)) {
            return false;
        }
        clock.sleep(std::min(left, WAIT_SLICE_S));
    }
    return true;
}

void handle_traffic_reply(ReceiverState& state, const ThreadControl& control,
                          const PollSettings& settings, const HttpReply& reply,
                          int request_number) {
    // A service may quote the key back in a body or an error: no line shows it, and an
    // excerpt is cut only after the cleaning.
    auto say = [&](const std::string& line, bool always = false) {
        state.debug(scrub_secret(line, settings.api_key), always);
    };
    auto shout_error = [&](const std::string& line) {
        state.error(scrub_secret(line, settings.api_key));
    };
    auto report_exchange_failure = [&](const std::string& error) {
        say("[DEBUG KESTROW] ERROR polling HTTP API for traffic: " + error, true);
        if (reply.has_reply()) {
            say("[DEBUG KESTROW]   Response status: " + std::to_string(reply.status), true);
            say("[DEBUG KESTROW]   Response text: " +
                    first_characters(scrub_secret(reply.body, settings.api_key),
                                     ERROR_BODY_CHARACTERS),
                true);
        } else {
            say("[DEBUG KESTROW]   No response object available", true);
        }
    };
    // What the stripe shows of the polls, published whole after each one.
    auto publish_outcome = [&](bool accepted, long status) {
        const auto last = state.poll_outcome.load();
        const PollOutcome before = last ? *last : PollOutcome{};
        state.poll_outcome.store(accepted ? after_accepted_poll(before, state.clock.now())
                                          : after_failed_poll(before, status));
    };
    if (!reply.ok()) {
        publish_outcome(false, reply.status);
        report_exchange_failure(reply.error.empty() ? "HTTP status " + std::to_string(reply.status)
                                                    : reply.error);
        return;
    }

    try {
        TrafficAnswer answer;
        try {
            answer = parse_traffic_answer(reply.body);
        } catch (const TrafficAnswerSyntaxError& error) {
            publish_outcome(false, reply.status);
            report_exchange_failure(std::string("the answer is not JSON: ") + error.what());
            return;
        }
        std::erase_if(answer.entries, [&state](const TrafficRecord& record) {
            const auto why = implausible_value(*record);
            if (why) {
                state.refused.refuse("traffic record " + record->icao_address, *why);
            }
            return why.has_value();
        });
        const double now = state.clock.now();
        std::optional<std::string> learned_callsign;
        if (settings.own_icao) {
            for (const TrafficRecord& record : answer.entries) {
                if (record->icao_address == *settings.own_icao) {
                    learned_callsign = record->callsign;
                }
            }
        }
        TrafficTable table = build_traffic_table(answer.entries, now);
        const std::size_t held = table.size();
        // The table is published before the console lines, so that writing thousands of lines
        // does not delay the new traffic.
        if (!state.replace_traffic(control, std::move(table), now, learned_callsign)) {
            return;
        }
        publish_outcome(true, reply.status);

        say("[DEBUG KESTROW]   Response: HTTP " + std::to_string(reply.status) + ", " +
            std::to_string(answer.entries.size()) + " traffic entries");
        if (answer.entries.empty()) {
            say("[DEBUG KESTROW]   WARNING: No traffic aircraft received!", true);
        }
        if (answer.count) {
            say("[DEBUG KESTROW]   Server count: " + json_text(*answer.count));
        }
        if (answer.query) {
            say("[DEBUG KESTROW]   Server query: " + json_text(*answer.query));
        }
        // Thousands of entry lines every two seconds are only built when someone reads them.
        if (!state.debug_enabled()) {
            return;
        }
        std::size_t towers = 0;
        std::size_t number = 0;
        for (const TrafficRecord& record : answer.entries) {
            const bool tower = state.tower_verdicts.is_control_tower(*record);
            towers += tower ? 1 : 0;
            say("[DEBUG KESTROW]   [" + std::to_string(++number) + "] " + record->icao_address +
                " " + record->callsign + (tower ? " [TOWER]" : "") + " at " +
                format_fixed(record->latitude, 6) + ", " + format_fixed(record->longitude, 6) +
                ", " + format_fixed(record->altitude_ft, 0) + " ft, model " +
                record->airplane_model + ", livery " + record->airplane_livery);
        }
        if (learned_callsign) {
            say("[DEBUG KESTROW]   Own aircraft " + *settings.own_icao +
                " in the answer, callsign " + *learned_callsign);
        }
        say("[DEBUG KESTROW]   Traffic table now holds " + std::to_string(held) + " aircraft");
        if (towers > 0) {
            say("[DEBUG KESTROW]   Control towers among them: " + std::to_string(towers));
        }
    } catch (const std::exception& error) {
        say(std::string("[DEBUG KESTROW] ERROR processing HTTP traffic data: ") + error.what(),
            true);
        shout_error("Traffic answer of request #" + std::to_string(request_number) +
                    " rejected, previous traffic kept: " + error.what());
    }
}

namespace {

// One request and its answer.
void poll_once(ReceiverState& state, HttpSession& session, const PollSettings& settings,
               const ThreadControl& control, int request_number, double lat, double lon,
               double radius) {
    const std::string url = settings.api_server_url + "/api/traffic";
    HttpReply reply = session.get(url, {{"lat", format_float(lat)},
                                        {"lon", format_float(lon)},
                                        {"radius_miles", format_float(radius)}});
    // A request ended by a hand-over or stop is no failure worth a line.
    if (!state.running || control.stop.is_set()) {
        return;
    }
    handle_traffic_reply(state, control, settings, reply, request_number);
}

}  // namespace

void _poll_traffic_http(std::shared_ptr<ReceiverState> state, std::shared_ptr<HttpSession> session,
                        PollSettings settings, std::shared_ptr<ThreadControl> control) {
    struct Finished {
        ThreadControl& control;
        ~Finished() { control.finished.set(); }
    } finished{*control};

    int request_count = 0;
    while (state->running) {
        try {
            if (control->stop.is_set()) {
                break;
            }
            if (!state->use_http_api) {
                state->print("HTTP API disabled, exiting polling thread");
                break;
            }
            double lat = 0.0;
            double lon = 0.0;
            std::string source = "Default";
            std::shared_ptr<const SimulatorGPSData> gps;
            if (auto data_source = state->current_source()) {
                gps = data_source->get_latest_gps();
            }
            if (gps) {
                lat = gps->latitude;
                lon = gps->longitude;
                source = "GPS";
            } else if (settings.manual_obs_lat && settings.manual_obs_lon) {
                lat = *settings.manual_obs_lat;
                lon = *settings.manual_obs_lon;
                source = "Manual";
            }
            if (!session) {
                if (wait_or_stop(state->clock, control->stop, settings.poll_interval)) {
                    break;
                }
                continue;
            }

            const int request_number = ++request_count;
            const double radius = state->traffic_radius;
            state->debug("[DEBUG KESTROW] HTTP Request #" + std::to_string(request_number) +
                         ": GET " + settings.api_server_url + "/api/traffic");
            state->debug("[DEBUG KESTROW]   Position: lat=" + format_fixed(lat, 6) +
                         ", lon=" + format_fixed(lon, 6) + ", radius=" + format_float(radius) +
                         " (source: " + source + ")");
            if (source == "Manual") {
                state->debug(
                    "[DEBUG KESTROW]   Observer Mode: Using manual position for traffic query");
            } else if (source == "Default") {
                state->debug(
                    "[DEBUG KESTROW]   WARNING: Using default position (0,0) - traffic may not "
                    "be accurate!",
                    true);
            }
            poll_once(*state, *session, settings, *control, request_number, lat, lon, radius);
        } catch (const std::exception& error) {
            if (state->running && !control->stop.is_set()) {
                state->debug(
                    scrub_secret(
                        std::string("[DEBUG KESTROW] ERROR processing HTTP traffic data: ") +
                            error.what(),
                        settings.api_key),
                    true);
            }
        }
        if (wait_or_stop(state->clock, control->stop, settings.poll_interval)) {
            break;
        }
    }
}

}  // namespace detail

void UDPReceiver::set_http_api(const std::string& server_url, const std::string& api_key,
                               double radius, double poll_interval,
                               std::optional<double> manual_lat, std::optional<double> manual_lon) {
    // The current feed goes first, so that an old poll can neither print a failure for the
    // request this ends nor write its callsign over the cleared one.
    hand_over_feed();
    close_http_session();

    state_->use_http_api = true;
    state_->poll_outcome.clear();
    api_server_url_ = without_trailing_slashes(server_url);
    api_key_ = api_key;
    state_->callsign.clear();
    state_->traffic_radius = radius;
    poll_interval_ = std::isfinite(poll_interval) ? std::max(poll_interval, MIN_POLL_INTERVAL)
                                                  : HTTP_POLL_INTERVAL;
    manual_obs_lat_ = manual_lat;
    manual_obs_lon_ = manual_lon;
    own_icao_ = compute_own_icao(api_key);

    http_session_ = std::make_shared<HttpSession>(api_key, state_->tuning.http_timeout_s);
    if (!state_->tuning.ca_file.empty()) {
        http_session_->set_ca_file(state_->tuning.ca_file);
    }

    if (state_->running) {
        start_poll_feed();
        if (manual_lat && manual_lon) {
            state_->last_receive_time = state_->clock.now();
        }
    }
}

PollOutcome UDPReceiver::poll_outcome() const {
    const auto outcome = state_->poll_outcome.load();
    return outcome ? *outcome : PollOutcome{};
}

std::optional<PollStatusText> UDPReceiver::poll_failure_status() const {
    return kestrow::poll_failure_status(poll_outcome(), state_->clock.now());
}

void UDPReceiver::disable_http_api() {
    const bool running = state_->running;
    if (running) {
        hand_over_feed();
    }
    state_->use_http_api = false;
    close_http_session();
    manual_obs_lat_.reset();
    manual_obs_lon_.reset();
    if (running) {
        start_udp_feed(true);
    }
}

void UDPReceiver::start_poll_feed() {
    detail::PollSettings settings;
    settings.api_server_url = api_server_url_.value_or("");
    settings.poll_interval = poll_interval_;
    settings.manual_obs_lat = manual_obs_lat_;
    settings.manual_obs_lon = manual_obs_lon_;
    settings.own_icao = own_icao_;
    settings.api_key = api_key_.value_or("");
    traffic_thread_.control = std::make_shared<detail::ThreadControl>();
    traffic_thread_.thread = std::thread(detail::_poll_traffic_http, state_, http_session_,
                                         std::move(settings), traffic_thread_.control);
}

void UDPReceiver::close_http_session() {
    if (!http_session_) {
        return;
    }
    http_session_->abort();
    http_session_->close();
    http_session_.reset();
}

}  // namespace tarvel::kestrow
