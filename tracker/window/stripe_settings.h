#pragma once

#include <optional>
#include <string>
#include <string_view>

// How the bottom stripe reads what the user typed into its service settings: forgiving for the
// radius and the poll interval (bounds and defaults instead of errors), strict for the
// observer position (a clear message).

namespace tarvel::kestrow {

// A number as typed: blanks around it are ignored, an optional sign, decimals and an exponent
// are allowed ("12500", "-5", "2.5", "1e3"). Nothing for any other text, a decimal comma,
// "inf" and "nan" included, and for a number too large for a double.
std::optional<double> read_number(std::string_view text);

// The query radius from its entry: 12500.0 for an empty entry, for 0 or less, for more than
// 12500.0 and for text that is not a finite number.
double read_traffic_radius(std::string_view text);

// The poll interval from its entry: 2.0 for an empty entry or text that is not a finite number;
// values below 1.0 are raised to 1.0, and then the entry is to show "1.0".
struct PollIntervalReading {
    double seconds = 2.0;
    bool rewrite_entry = false;
};
PollIntervalReading read_poll_interval(std::string_view text);

// The observer position from the "Lat" and "Lon" entries. With either entry empty there is no
// position and no error; otherwise both must be numbers inside -90..90 and -180..180.
struct ObserverReading {
    std::optional<double> lat;
    std::optional<double> lon;
    std::optional<std::string>
        error;  // the status text to show, e.g. "Error: Invalid lat/lon format"
};
ObserverReading read_observer_position(std::string_view lat_text, std::string_view lon_text);

// The embedded stripe's radius field: 12500.0 when empty, 0 or less, or more than 12500.0;
// nothing for text that is not a finite number (the radius stays as it was).
std::optional<double> read_embedded_radius(std::string_view text);

// A radius as the embedded field shows it: a whole number without decimals ("12500", "300"),
// any other value in its shortest decimal form ("250.5").
std::string radius_display_text(double radius);

}  // namespace tarvel::kestrow
