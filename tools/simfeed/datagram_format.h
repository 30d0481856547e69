#pragma once

#include <string>

#include "tools/simfeed/flight_profile.h"

// The simulator's text messages as this stand-in sends them: the ForeFlight datagrams (own
// position in metres and metres per second, attitude, identity, traffic in feet and knots) and
// the FSWidget reply line.

namespace tarvel::simfeed {

inline constexpr double METRES_PER_FOOT = 0.3048;
inline constexpr double METRES_PER_SECOND_PER_KNOT = 1852.0 / 3600.0;

// What the XAIRCRAFT datagram says about the own aircraft. Each field is one or more letters,
// digits, "-" or "_".
struct AircraftIdentity {
    std::string id = "1";
    std::string type_id = "A320";
    std::string registration = "D-AXSF";
    std::string callsign = "TVL101";
    std::string icao24 = "3C6A01";
    std::string flight_number = "TV101";
};

// One traffic aircraft as the XTRAFFIC datagram carries it.
struct TrafficReport {
    std::string icao_address;
    double latitude_deg = 0.0;
    double longitude_deg = 0.0;
    double altitude_ft = 0.0;
    double vertical_speed_ft_min = 0.0;
    bool airborne = false;
    double heading_deg = 0.0;
    double speed_kts = 0.0;
    // Letters, digits, "-", "_" and blanks.
    std::string callsign;
};

// True for a simulator name that can stand between a tag and the first comma (no comma, no
// line end).
bool is_valid_simulator_name(const std::string& name);
// True for an XAIRCRAFT field: one or more of A-Z, a-z, 0-9, "-", "_".
bool is_valid_identity_field(const std::string& field);
// True for an XTRAFFIC callsign: one or more of A-Z, a-z, 0-9, "-", "_" and blanks.
bool is_valid_traffic_callsign(const std::string& callsign);

// "XGPS{name},{lon},{lat},{altitude m},{track},{ground speed m/s}"
std::string format_xgps(const std::string& simulator_name, const AircraftState& state);
// "XATT{name},{true heading},{pitch},{roll}"
std::string format_xatt(const std::string& simulator_name, const AircraftState& state);
// "XAIRCRAFT{name},{id},{type},{registration},{callsign},{icao24},{flight number}"
std::string format_xaircraft(const std::string& simulator_name, const AircraftIdentity& identity);
// "XTRAFFIC{name},{address},{lat},{lon},{altitude ft},{vs ft/min},{0|1},{heading},{kts},{callsign}"
std::string format_xtraffic(const std::string& simulator_name, const TrafficReport& traffic);
// "{lat}|{lon}|{alt ft}|{track}|{magnetic track}|{IAS kts}|{GS kts}|{VS ft/min}\n"
std::string format_fswidget_reply(const AircraftState& state);

}  // namespace tarvel::simfeed
