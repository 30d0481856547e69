#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tracker/air_traffic_data.h"

namespace tarvel::kestrow {

// The texts of the aircraft information panel, apart from any widget, so that the panel's
// build and its one-second refresh write the same words.

// One value line of the panel: the key of its label and its text.
struct InfoLine {
    std::string key;
    std::string text;
};

// The ten value lines that the refresh rewrites, in the panel's order: "callsign_label",
// "icao_label", "squawk_label" (identification), "lat_label", "lon_label", "dist_label",
// "alt_label" (position), "heading_label", "speed_label", "vs_label" (state). Whole numbers are
// truncated toward zero; `distance_nm` is the whole distance from the own position, or
// nothing when that is unknown ("Distance: —").
std::vector<InfoLine> aircraft_info_lines(const AirTrafficData& record,
                                          std::optional<int> distance_nm);

// The flight-plan lines, which are written once when the panel is built.
std::vector<std::string> flight_plan_lines(const AirTrafficData& record);

// The route box's text: the route, or "No route data available" for exactly "NO DATA".
std::string route_box_text(const AirTrafficData& record);

// The whole record as fifteen padded "label value" lines for the payload box; in a fixed-width
// font the values line up (the first one a column further right).
std::string format_traffic_payload(const AirTrafficData& record);

// `value` truncated toward zero to a whole number ("-450" for -450.7, "0" for -0.4); the em
// dash for a value that is not a finite number.
std::string whole_number_text(double value);

}  // namespace tarvel::kestrow
