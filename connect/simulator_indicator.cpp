#include "connect/simulator_indicator.h"

#include <algorithm>

#include "support/text.h"

namespace tarvel {

namespace {

// A position or datagram younger than this counts as a live stream.
constexpr double FRESH_S = 5.0;

std::string seconds(double age_s) {
    // A clock that stepped back must not show a negative age.
    return format_fixed(std::max(0.0, age_s), 1);
}

SimulatorIndication receiving_since(double last_time, double now) {
    return {true, "Receiving (last: " + seconds(now - last_time) + "s ago)", true, false};
}

}  // namespace

SimulatorIndication simulator_indication(const SimulatorSignals& heard) {
    if (heard.connected) {
        if (heard.atc_mode) {
            return {true, "ATC Mode: Fixed Position", false, false};
        }
        if (heard.client_gps_time) {
            return receiving_since(*heard.client_gps_time, heard.now);
        }
        return {false, "No data received", false, false};
    }
    if (heard.shared_gps_time) {
        return receiving_since(*heard.shared_gps_time, heard.now);
    }
    if (heard.last_udp_time > 0.0) {
        const double age_s = heard.now - heard.last_udp_time;
        if (age_s < FRESH_S) {
            return receiving_since(heard.last_udp_time, heard.now);
        }
        return {false, "Stale data (" + seconds(age_s) + "s old)", false, false};
    }
    return {false, "Sim Not Ready \u2014 please spawn somewhere", false, true};
}

}  // namespace tarvel
