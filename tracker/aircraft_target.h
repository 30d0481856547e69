#pragma once

#include <map>
#include <optional>
#include <string>

namespace tarvel::kestrow {

// What a controller asked of one traffic aircraft; each value is set or not. The time the
// targets were set plays no part in measuring them.
struct AircraftTarget {
    std::optional<int> ground_speed_kts;
    std::optional<int> heading_deg;
    std::optional<int> vertical_speed_ft_min;
    std::optional<int> altitude_ft;
    double set_timestamp = 0.0;
};

// The targets map: ICAO address to the targets set for that aircraft.
using AircraftTargets = std::map<std::string, AircraftTarget>;

}  // namespace tarvel::kestrow
