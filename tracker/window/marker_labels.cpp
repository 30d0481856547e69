#include "tracker/window/marker_labels.h"

#include <cmath>
#include <cstdio>

#include "support/text.h"

namespace tarvel::kestrow {

namespace {

// The UDP feed's "N/B" is no code or function either: a tower of that feed is labelled by its
// callsign (ATC_EDDH), not "ATC_N/B".
bool is_placeholder(const std::string& value) {
    return value.empty() || value == "N/A" || value == "N/C" || value == "N/B" ||
           value == "NO DATA";
}

std::string format_whole(const char* format, double value) {
    char text[400];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

std::string altitude_text(double altitude_ft) {
    if (altitude_ft >= 1000.0) {
        // nearbyint rounds in the default mode, to nearest with ties to even: 1050 ft is FL010.
        return "FL" + format_whole("%03.0f", std::nearbyint(altitude_ft / 100.0));
    }
    // Adding 0.0 turns the -0 of a small negative altitude into 0.
    return format_whole("%.0f", std::trunc(altitude_ft) + 0.0) + "'";
}

std::string tower_label(const AirTrafficData& record) {
    const std::string model = to_upper(trim(record.airplane_model));
    const std::string livery = to_upper(trim(record.airplane_livery));
    std::string code;
    std::string function;
    if (!is_placeholder(model)) {
        (looks_like_airport_code(model) ? code : function) = model;
    }
    if (!is_placeholder(livery)) {
        if (looks_like_airport_code(livery)) {
            if (code.empty()) {
                code = livery;
            }
        } else if (function.empty()) {
            function = livery;
        }
    }
    if (!code.empty() && !function.empty()) {
        return "ATC_" + code + "_" + function;
    }
    if (!code.empty()) {
        return "ATC_" + code;
    }
    if (!function.empty()) {
        return "ATC_" + function;
    }
    const std::string callsign = to_upper(record.callsign);
    return callsign.empty() ? "TOWER" : callsign;
}

std::string aircraft_label(const AirTrafficData& record, std::optional<int> distance_nm) {
    std::string label = record.squawk_code.empty() ? "0000" : record.squawk_code;
    if (!record.callsign.empty()) {
        label += " " + record.callsign;
    }
    if (record.departure_airport != "N/A" && record.arrival_airport != "N/A") {
        label += " " + record.departure_airport + "/" + record.arrival_airport;
    }
    label += " ";
    if (distance_nm) {
        label += std::to_string(*distance_nm) + "NM ";
    }
    label += altitude_text(record.altitude_ft);
    return label;
}

std::string own_marker_text(const AircraftData* identity,
                            const std::optional<std::string>& learned_callsign,
                            const std::string& simulator_name) {
    if (identity) {
        if (identity->FlightNumber.empty()) {
            return identity->callsign;
        }
        return identity->FlightNumber + " " + identity->callsign;
    }
    if (learned_callsign && !learned_callsign->empty()) {
        return *learned_callsign;
    }
    if (!simulator_name.empty() && simulator_name != "Unknown") {
        return simulator_name;
    }
    return "Aircraft";
}

}  // namespace tarvel::kestrow
