#pragma once

#include <optional>
#include <string>
#include <string_view>

// The uplink client's rules for the squawk code and the flight-plan route, which the panel
// applies before a client exists. They live here until the connect library links the uplink
// library; then the panel calls TarvelClient's class functions of the same names and this file
// goes, so the two can never disagree.
namespace tarvel::uplink_rules {

// "0000" for an absent, blank or non-integer text or one outside 0 to 9999; otherwise the
// number with at least four digits, zero-padded ("7" gives "0007", "+12" gives "0012").
std::string validate_and_pad_squawk_code(const std::optional<std::string>& squawk);

// "NO DATA" for an absent or empty route; otherwise the first 500 characters with everything
// but letters and digits of any script, white space, "." and "/" removed, trimmed, or
// "NO DATA" when nothing is left. Text is UTF-8.
std::string sanitize_flightplan_route(const std::optional<std::string>& route);

}  // namespace tarvel::uplink_rules
