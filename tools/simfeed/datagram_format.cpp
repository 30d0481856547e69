#include "tools/simfeed/datagram_format.h"

#include "support/text.h"

#include <cmath>
#include <cstdio>

namespace tarvel::simfeed {

namespace {

// Fixed-point text with `decimals` digits, which never uses an exponent: the receivers accept
// only digits, "-" and "." in a number field. A value that is not a finite number goes out as
// 0 rather than as "nan".
std::string number(double value, int decimals) {
    if (!std::isfinite(value)) {
        value = 0.0;
    }
    return format_fixed(value, decimals);
}

bool is_identity_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_';
}

}  // namespace

bool is_valid_simulator_name(const std::string& name) {
    for (char c : name) {
        if (c == ',' || c == '\n' || c == '\r' || c == '\0') {
            return false;
        }
    }
    return true;
}

bool is_valid_identity_field(const std::string& field) {
    if (field.empty()) {
        return false;
    }
    for (char c : field) {
        if (!is_identity_char(c)) {
            return false;
        }
    }
    return true;
}

bool is_valid_traffic_callsign(const std::string& callsign) {
    if (callsign.empty()) {
        return false;
    }
    for (char c : callsign) {
        if (!is_identity_char(c) && c != ' ') {
            return false;
        }
    }
    return true;
}

std::string format_xgps(const std::string& simulator_name, const AircraftState& state) {
    return "XGPS" + simulator_name + "," + number(state.longitude_deg, 6) + "," +
           number(state.latitude_deg, 6) + "," + number(state.altitude_ft * METRES_PER_FOOT, 1) +
           "," + number(state.track_deg, 2) + "," +
           number(state.ground_speed_kts * METRES_PER_SECOND_PER_KNOT, 2);
}

std::string format_xatt(const std::string& simulator_name, const AircraftState& state) {
    return "XATT" + simulator_name + "," + number(state.heading_deg, 2) + "," +
           number(state.pitch_deg, 2) + "," + number(state.roll_deg, 2);
}

std::string format_xaircraft(const std::string& simulator_name, const AircraftIdentity& identity) {
    return "XAIRCRAFT" + simulator_name + "," + identity.id + "," + identity.type_id + "," +
           identity.registration + "," + identity.callsign + "," + identity.icao24 + "," +
           identity.flight_number;
}

std::string format_xtraffic(const std::string& simulator_name, const TrafficReport& traffic) {
    return "XTRAFFIC" + simulator_name + "," + traffic.icao_address + "," +
           number(traffic.latitude_deg, 6) + "," + number(traffic.longitude_deg, 6) + "," +
           number(traffic.altitude_ft, 0) + "," + number(traffic.vertical_speed_ft_min, 0) + "," +
           (traffic.airborne ? "1" : "0") + "," + number(traffic.heading_deg, 1) + "," +
           number(traffic.speed_kts, 1) + "," + traffic.callsign;
}

std::string format_fswidget_reply(const AircraftState& state) {
    return number(state.latitude_deg, 6) + "|" + number(state.longitude_deg, 6) + "|" +
           number(state.altitude_ft, 1) + "|" + number(state.track_deg, 2) + "|" +
           number(state.magnetic_track_deg, 2) + "|" + number(state.indicated_airspeed_kts, 1) +
           "|" + number(state.ground_speed_kts, 1) + "|" + number(state.vertical_speed_ft_min, 0) +
           "\n";
}

}  // namespace tarvel::simfeed
