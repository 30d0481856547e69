#pragma once

// Readers of the simulator's wire formats: the ForeFlight text datagrams that Aerofly FS sends
// ("XGPS", "XATT", "XAIRCRAFT", "XTRAFFIC") and FSWidget's "|"-separated reply line.
//
// Every reader has three outcomes, which callers report differently:
//   - a record: the text has the form and its numbers convert;
//   - nothing (std::nullopt): the text does not have the form, or, for XGPS and FSWidget, it is
//     a placeholder without a position. Not an error, no message;
//   - FieldConversionError thrown: the text has the form but a number field (which may hold
//     texts such as "12.3.4" or "-") is not a number. XGPS, XATT and XTRAFFIC only; an FSWidget
//     field that does not convert gives nothing instead.
//
// Datagram form: the tag, then optionally the simulator's name (any characters but a comma),
// then the fields, each behind one comma, with no blanks around the commas. The form is matched
// from the first character: a field before the last must run up to the next comma, and
// everything after the characters of the last field a format needs is ignored (further fields,
// a line end, "abc" in "5abc"). XAIRCRAFT alone is stricter: a stray character in any of its
// fields, the last included, makes the text unreadable. Number fields hold digits, "-" and ".";
// word fields letters A-Z and a-z, digits, "-" and "_". All readers are pure and safe to call
// from any thread.

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "intake/gps_data.h"

namespace tarvel {

// A number field had the datagram's form but did not convert; what() names the field text.
class FieldConversionError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// "XATT": the simulator's attitude, degrees, stored as received.
struct AttitudeMessage {
    double true_heading = 0.0;
    double pitch = 0.0;
    double roll = 0.0;
    bool operator==(const AttitudeMessage&) const = default;
};

// "XAIRCRAFT": the own aircraft's identity, six word fields in wire order.
struct AircraftMessage {
    std::string id;
    std::string type_id;
    std::string registration;
    std::string callsign;
    std::string icao24;
    std::string FlightNumber;
    bool operator==(const AircraftMessage&) const = default;
};

// "XTRAFFIC": one traffic aircraft, the nine wire fields in order.
struct TrafficMessage {
    std::string icao_address;
    double latitude = 0.0;               // degrees
    double longitude = 0.0;              // degrees
    double altitude_ft = 0.0;            // feet
    double vertical_speed_ft_min = 0.0;  // feet per minute
    int airborne_flag = 0;               // 0 or 1
    double heading_true = 0.0;           // degrees true
    double velocity_knots = 0.0;         // knots
    std::string callsign;                // inner blanks kept
    bool operator==(const TrafficMessage&) const = default;
};

// "XGPS{name},{lon},{lat},{alt m},{track},{ground speed m/s}" into a UDP GPSData: altitude in
// feet (x 3.28084), ground speed in knots (x 1.944), raw_message the trimmed text. The
// placeholder 0, 0, 0, 90, 0 gives nothing. Throws FieldConversionError.
std::optional<GPSData> parse_udp_gps_data(std::string_view message);

// FSWidget's "{lat}|{lon}|{alt ft}|{track}|{magnetic track}|{ias}|{ground speed}|{vs}[|...]"
// into an FSWIDGET GPSData, values as sent. Surrounding white space and every line end are
// dropped first. Fewer than eight fields, a field that is not a finite number, or the
// placeholder latitude = longitude = altitude = track = 0 give nothing. Never throws.
std::optional<GPSData> parse_fswidget_data(std::string_view message);

// "XATT{name},{true heading},{pitch},{roll}". Throws FieldConversionError.
std::optional<AttitudeMessage> _parse_attitude_data(std::string_view message);

// "XAIRCRAFT{name},{id},{type_id},{registration},{callsign},{icao24},{FlightNumber}".
std::optional<AircraftMessage> _parse_aircraft_data(std::string_view message);

// "XTRAFFIC{name},{address},{lat},{lon},{alt ft},{vs ft/min},{0|1},{heading},{knots},{callsign}"
// after trimming the text; the callsign may hold blanks and ends at its first other character
// ("DLH.123" reads "DLH"). Throws FieldConversionError.
std::optional<TrafficMessage> _parse_traffic_data(std::string_view message);

}  // namespace tarvel
