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

void debug(const std::string& message) {
    terminal_debug_print(CHANNEL_KESTROW, "[DEBUG KESTROW] " + message);
}

}  // namespace

bool is_control_tower(const AirTrafficData& traffic) {
    const std::string callsign = to_upper(trim(traffic.callsign));
    const std::string model = to_upper(trim(traffic.airplane_model));
    const std::string livery = to_upper(trim(traffic.airplane_livery));

    debug("Tower check: callsign='" + callsign + "' model='" + model + "' livery='" + livery + "'");

    if (!has_value(callsign) || callsign.find("ATC_") == std::string::npos) {
        debug("\u2717 Not a control tower: No ATC indicator in callsign");
        return false;
    }
    debug("ATC indicator found in callsign '" + callsign + "'");

    std::string airport_code;
    if (has_value(model) && looks_like_airport_code(model)) {
        airport_code = model;
        debug("Model '" + model + "' is an airport code");
    } else {
        debug("Model '" + model + "' is not an airport code");
    }

    std::string function;
    if (has_value(livery) && !looks_like_airport_code(livery)) {
        function = livery;
        debug("Livery '" + livery + "' is a function");
    } else if (has_value(livery)) {
        debug("Livery '" + livery + "' looks like an airport code, not a function");
    } else {
        debug("Livery '" + livery + "' gives no function");
    }

    if (airport_code.empty() && function.empty()) {
        debug("\u2717 Not a control tower: no airport code or function found");
        return false;
    }
    debug("\u2713 Control tower DETECTED: airport='" + airport_code + "' function='" + function +
          "'");
    return true;
}

}  // namespace tarvel::kestrow
