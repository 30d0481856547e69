#pragma once

#include <optional>
#include <string>

namespace tarvel {

// The longest route text the service takes.
inline constexpr size_t MAX_ROUTE_LENGTH = 500;

// A route made safe to send: its first 500 characters, keeping only letters and digits of any
// script, white space, "." and "/", trimmed; "NO DATA" when nothing is left.
std::string sanitize_flightplan_route(const std::optional<std::string>& route);

// A transponder code as four digits: a whole number 0..9999 padded with zeros ("12" gives
// "0012"), "0000" for anything else.
std::string validate_and_pad_squawk_code(const std::optional<std::string>& squawk);

// Cruise altitude as typed ("30000", "FL300", "fl270"): feet, or nothing when unreadable.
// `flight_level` tells whether the text used the FL notation (for the caller's message).
struct CruiseAltitudeParse {
    std::optional<int> feet;
    bool flight_level = false;
};
CruiseAltitudeParse parse_cruise_altitude(const std::string& text);

}  // namespace tarvel
