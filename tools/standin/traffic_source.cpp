#include "tools/standin/traffic_source.h"

namespace tarvel::standin {

nlohmann::json to_json(const TrafficAircraft& aircraft) {
    nlohmann::json object = {
        {"icao_address", aircraft.icao_address},
        {"latitude", aircraft.latitude},
        {"longitude", aircraft.longitude},
        {"altitude_ft", aircraft.altitude_ft},
        {"vertical_speed_ft_min", aircraft.vertical_speed_ft_min},
        {"airborne_flag", aircraft.airborne ? 1 : 0},
        {"heading_true", aircraft.heading_true},
        {"velocity_knots", aircraft.velocity_knots},
        {"callsign", aircraft.callsign},
    };
    auto add = [&object](const char* key, const std::optional<std::string>& value) {
        if (value) {
            object[key] = *value;
        }
    };
    add("squawk_code", aircraft.squawk_code);
    add("departure_airport", aircraft.departure_airport);
    add("arrival_airport", aircraft.arrival_airport);
    add("airplane_model", aircraft.airplane_model);
    add("airplane_livery", aircraft.airplane_livery);
    add("flightplan_route", aircraft.flightplan_route);
    object["last_update"] = aircraft.last_update_s;
    return object;
}

}  // namespace tarvel::standin
