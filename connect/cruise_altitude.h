#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarvel {

// What the "Cruise Alt:" entry says: feet ("30000") or a flight level ("FL300", any case).
struct CruiseAltitudeReading {
    // The planned cruise altitude in feet; nothing when the entry is empty (the uplink client
    // then plans 30000 ft) or when it is not valid.
    std::optional<int> altitude_ft;
    // The log line for an entry that is not valid; nothing when it is.
    std::optional<std::string> error;
    // For a negative number: the corrected entry text (the absolute value, with "FL" kept).
    std::optional<std::string> corrected_text;
};

// Reads the entry text (trimmed here). Negative numbers are refused with a correction; zero
// is accepted. Values whose feet do not fit an int count as not a number.
CruiseAltitudeReading read_cruise_altitude(std::string_view entry_text);

}  // namespace tarvel
