#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tarvel::simfeed {

// An airport the scripted flight can start or end at.
struct Airport {
    std::string icao;
    std::string name;
    double latitude_deg = 0.0;
    double longitude_deg = 0.0;
    double elevation_ft = 0.0;
};

// The built-in table, a few airports in Europe and around the Pacific.
const std::vector<Airport>& known_airports();

// The airport of `icao` (any letter case) from the built-in table.
std::optional<Airport> find_airport(const std::string& icao);

}  // namespace tarvel::simfeed
