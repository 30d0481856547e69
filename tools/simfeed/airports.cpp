#include "tools/simfeed/airports.h"

#include "support/text.h"

namespace tarvel::simfeed {

const std::vector<Airport>& known_airports() {
    // Reference points and field elevations, rounded.
    static const std::vector<Airport> airports = {
        {"EDDH", "Hamburg", 53.6304, 9.9882, 53},
        {"EKCH", "Copenhagen Kastrup", 55.6179, 12.6560, 17},
        {"EDDB", "Berlin Brandenburg", 52.3667, 13.5033, 157},
        {"EDDF", "Frankfurt", 50.0333, 8.5706, 364},
        {"EDDM", "Munich", 48.3538, 11.7861, 1487},
        {"EHAM", "Amsterdam Schiphol", 52.3086, 4.7639, -11},
        {"EGLL", "London Heathrow", 51.4706, -0.4619, 83},
        {"LFPG", "Paris Charles de Gaulle", 49.0097, 2.5479, 392},
        {"LOWW", "Vienna", 48.1103, 16.5697, 600},
        {"LOWG", "Graz", 46.9911, 15.4396, 1115},
        {"LOWI", "Innsbruck", 47.2602, 11.3440, 1907},
        {"LSZH", "Zurich", 47.4647, 8.5492, 1417},
        {"KSFO", "San Francisco", 37.6189, -122.3750, 13},
        {"KLAX", "Los Angeles", 33.9425, -118.4081, 125},
        {"PHNL", "Honolulu", 21.3187, -157.9225, 13},
        {"NFFN", "Nadi", -17.7554, 177.4434, 59},
        {"NZAA", "Auckland", -37.0082, 174.7850, 23},
    };
    return airports;
}

std::optional<Airport> find_airport(const std::string& icao) {
    const std::string wanted = to_upper(trim(icao));
    for (const Airport& airport : known_airports()) {
        if (airport.icao == wanted) {
            return airport;
        }
    }
    return std::nullopt;
}

}  // namespace tarvel::simfeed
