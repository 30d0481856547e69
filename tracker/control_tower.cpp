#include "tracker/control_tower.h"

#include <string>

#include "support/terminal_debug.h"
#include "support/text.h"

namespace tarvel::kestrow {

namespace {

bool is_placeholder(const std::string& value) {
    return value == "N/A" || value == "N/C" || value == "NO DATA";
}

bool has_value(const std::string& value) {
    return !value.empty() && !is_placeholder(value);
}

}  // namespace

bool is_control_tower(const AirTrafficData& traffic) {
    const std::string callsign = to_upper(trim(traffic.callsign));
    const std::string model = to_upper(trim(traffic.airplane_model));
    const std::string livery = to_upper(trim(traffic.airplane_livery));
    // No line is built for a channel that nobody reads.
    const bool lines = terminal_debug_enabled(CHANNEL_KESTROW);
    auto debug = [](const std::string& message) {
        terminal_debug_print(CHANNEL_KESTROW, "[DEBUG KESTROW] " + message);
    };

    if (lines) {
        debug("Tower check: callsign='" + callsign + "' model='" + model + "' livery='" + livery +
              "'");
    }
    if (!has_value(callsign) || callsign.find("ATC_") == std::string::npos) {
        if (lines) {
            debug("\u2717 Not a control tower: No ATC indicator in callsign");
        }
        return false;
    }
    if (lines) {
        debug("ATC indicator found in callsign '" + callsign + "'");
    }

    std::string airport_code;
    if (has_value(model) && looks_like_airport_code(model)) {
        airport_code = model;
    }
    std::string function;
    if (has_value(livery) && !looks_like_airport_code(livery)) {
        function = livery;
    }
    if (lines) {
        debug("Model '" + model +
              (airport_code.empty() ? "' is not an airport code" : "' is an airport code"));
        if (!function.empty()) {
            debug("Livery '" + livery + "' is a function");
        } else if (has_value(livery)) {
            debug("Livery '" + livery + "' looks like an airport code, not a function");
        } else {
            debug("Livery '" + livery + "' gives no function");
        }
    }

    if (airport_code.empty() && function.empty()) {
        if (lines) {
            debug("\u2717 Not a control tower: no airport code or function found");
        }
        return false;
    }
    if (lines) {
        debug("\u2713 Control tower DETECTED: airport='" + airport_code + "' function='" +
              function + "'");
    }
    return true;
}

bool ControlTowerVerdicts::is_control_tower(const AirTrafficData& record) {
    {
        std::lock_guard lock(mutex_);
        const auto it = by_address_.find(record.icao_address);
        if (it != by_address_.end() && it->second.callsign == record.callsign &&
            it->second.model == record.airplane_model &&
            it->second.livery == record.airplane_livery) {
            return it->second.tower;
        }
    }
    // Judged outside the lock: the verdict writes console lines.
    const bool tower = kestrow::is_control_tower(record);
    std::lock_guard lock(mutex_);
    if (by_address_.size() >= MAX_REMEMBERED && !by_address_.contains(record.icao_address)) {
        by_address_.clear();
    }
    by_address_[record.icao_address] =
        Verdict{record.callsign, record.airplane_model, record.airplane_livery, tower};
    return tower;
}

std::size_t ControlTowerVerdicts::size() const {
    std::lock_guard lock(mutex_);
    return by_address_.size();
}

}  // namespace tarvel::kestrow
