#include "tools/simfeed/feed_runner.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>

#include "support/console.h"

namespace tarvel::simfeed {

namespace {

using steady = std::chrono::steady_clock;

double seconds_since(steady::time_point start) {
    return std::chrono::duration<double>(steady::now() - start).count();
}

std::string clock_text(double seconds) {
    const long total = std::lround(std::max(0.0, seconds));
    char text[32];
    std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", total / 3600, total / 60 % 60,
                  total % 60);
    return text;
}

}  // namespace

std::string describe_state(const AircraftState& state) {
    char text[200];
    std::snprintf(
        text, sizeof text, "%-8s  %6.0f ft  %5.1f kt  %+6.0f ft/min  track %5.1f  at %.4f, %.4f",
        phase_name(state.phase), state.altitude_ft, state.ground_speed_kts,
        state.vertical_speed_ft_min, state.track_deg, state.latitude_deg, state.longitude_deg);
    return text;
}

FeedRunner::FeedRunner(const FlightProfile& profile, const PlaybackSchedule& schedule,
                       const TrafficScenario& traffic, FeedOptions options,
                       FswidgetServer* fswidget)
    : profile_(profile),
      schedule_(schedule),
      traffic_(traffic),
      options_(std::move(options)),
      fswidget_(fswidget) {
    options_.rate_hz = std::clamp(options_.rate_hz, 0.2, 100.0);
    options_.traffic_interval_s = std::max(options_.traffic_interval_s, 0.05);
}

void FeedRunner::send(const std::string& datagram, int port, std::size_t& counter) {
    try {
        socket_.send_to(datagram, options_.host, port);
        ++counter;
    } catch (const SocketError& error) {
        // A full send buffer or a closed port on the far side costs one datagram; the next
        // tick tries again. The reason is printed when it changes, not for every datagram.
        ++counts_.failed_sends;
        if (error.what() != last_send_error_) {
            last_send_error_ = error.what();
            console_line(std::string("Send failed: ") + error.what());
        }
    }
}

void FeedRunner::send_traffic_slice(double traffic_time_s, double tick_s) {
    const std::size_t count = traffic_.aircraft().size();
    if (count == 0) {
        return;
    }
    traffic_credit_ += static_cast<double>(count) * tick_s / options_.traffic_interval_s;
    const auto due = std::min(static_cast<std::size_t>(traffic_credit_), count);
    traffic_credit_ -= static_cast<double>(due);
    for (std::size_t i = 0; i < due; ++i) {
        const TrafficReport report = traffic_.report_at(traffic_cursor_, traffic_time_s);
        send(format_xtraffic(options_.simulator_name, report), options_.traffic_port,
             counts_.traffic_datagrams);
        traffic_cursor_ = (traffic_cursor_ + 1) % count;
    }
}

bool FeedRunner::run(const StopSignal& stop) {
    const double tick_s = 1.0 / options_.rate_hz;
    const double flight_wall_s = schedule_.wall_duration_s();
    const int ticks_per_identity = std::max(1, static_cast<int>(std::lround(options_.rate_hz)));
    const steady::time_point start = steady::now();
    std::optional<ScriptedPhase> shown_phase;
    double next_status_s = options_.status_interval_s;
    bool flight_over = false;

    for (long tick = 0;; ++tick) {
        const double wall_s = seconds_since(start);
        const double sim_s = schedule_.sim_time_at(wall_s);
        // The traffic goes on moving after the flight, at the same speed-up.
        const double traffic_s =
            wall_s <= flight_wall_s
                ? sim_s
                : profile_.duration_s() + (wall_s - flight_wall_s) * schedule_.time_compression();
        const AircraftState state = profile_.state_at(sim_s);

        if (!shown_phase || *shown_phase != state.phase) {
            console_line("Phase: " + describe_state(state) + "  (flight time " + clock_text(sim_s) +
                         ", after " + clock_text(wall_s) + ")");
            shown_phase = state.phase;
            next_status_s = wall_s + options_.status_interval_s;
        } else if (options_.status_interval_s > 0 && wall_s >= next_status_s) {
            console_line("        " + describe_state(state) + "  (flight time " +
                         clock_text(sim_s) + ")");
            next_status_s = wall_s + options_.status_interval_s;
        }

        if (options_.send_position_datagrams) {
            send(format_xgps(options_.simulator_name, state), options_.port,
                 counts_.position_datagrams);
            send(format_xatt(options_.simulator_name, state), options_.port,
                 counts_.position_datagrams);
            if (tick % ticks_per_identity == 0) {
                send(format_xaircraft(options_.simulator_name, options_.identity), options_.port,
                     counts_.position_datagrams);
            }
        }
        if (fswidget_ != nullptr) {
            fswidget_->publish(state);
        }
        send_traffic_slice(traffic_s, tick_s);

        if (wall_s >= flight_wall_s && !flight_over) {
            flight_over = true;
            console_line("Flight complete: parked at " + profile_.route().arrival().icao +
                         " after " + clock_text(wall_s) + ".");
            if (!options_.keep_running_after_flight) {
                return true;
            }
        }
        // The next tick on the grid; ticks missed while the machine was busy are skipped, not
        // sent in a burst.
        const double now_s = seconds_since(start);
        const double next_tick_s = (std::floor(now_s / tick_s) + 1.0) * tick_s;
        if (stop.wait_for(next_tick_s - now_s) || stop.is_set()) {
            return flight_over;
        }
    }
}

}  // namespace tarvel::simfeed
