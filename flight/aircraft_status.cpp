#include "flight/aircraft_status.h"

#include "support/json_text.h"

#include <stdexcept>

namespace tarvel {

std::vector<std::string> check_if_list(const nlohmann::json& value) {
    if (!value.is_array()) {
        std::string text = json_text(value);
        throw std::invalid_argument("Error: " + text + " must be a list");
    }
    std::vector<std::string> texts;
    texts.reserve(value.size());
    for (const auto& element : value) {
        texts.push_back(json_text(element));
    }
    return texts;
}

airport::airport(std::string airport_name, double altitude, std::vector<std::string> runways,
                 std::vector<std::string> gates)
    : airport_name(std::move(airport_name)),
      altitude(altitude),
      runways(std::move(runways)),
      gates(std::move(gates)) {}

airport::airport(std::string airport_name, double altitude, const nlohmann::json& runways,
                 const nlohmann::json& gates)
    : airport(std::move(airport_name), altitude, check_if_list(runways), check_if_list(gates)) {}

namespace {

const std::shared_ptr<const airport>& required(const std::shared_ptr<const airport>& record,
                                               const char* which) {
    if (!record) {
        throw std::invalid_argument(std::string("aircraft needs a ") + which + " airport");
    }
    return record;
}

}  // namespace

aircraft::aircraft(std::string aircraft_number, std::shared_ptr<const airport> departure_airport,
                   std::shared_ptr<const airport> arrival_airport, std::string departure_time,
                   std::string arrival_time, std::string pilot, double cruise_altitude,
                   std::string action, std::string gate, std::string runway)
    : aircraft_number(std::move(aircraft_number)),
      departure_airport(required(departure_airport, "departure")),
      arrival_airport(required(arrival_airport, "arrival")),
      departure_time(std::move(departure_time)),
      arrival_time(std::move(arrival_time)),
      pilot(std::move(pilot)),
      action(std::move(action)),
      gate(std::move(gate)),
      runway(std::move(runway)),
      altitude(this->departure_airport->altitude),
      cruise_altitude(cruise_altitude) {}

double aircraft::_arrival_landing_ceiling_msl() const {
    return arrival_airport->altitude * _ARRIVAL_ALT_FACTOR + _ARRIVAL_MSLAGL_BUFFER_FT;
}

std::string aircraft::become(const char* phase) {
    state = phase;
    return state;
}

std::optional<std::string> aircraft::aircraft_state_machine() {
    // A standing aircraft is on the ground whatever came before; this is also the only way
    // out of "landed", so that one record can follow several flights.
    if (speed == 0) {
        return become(PHASE_GROUND);
    }
    if (state == PHASE_GROUND || state == PHASE_UNKNOWN) {
        if (speed > 60) {
            return become(PHASE_DEPARTING);
        }
        if (speed > 0) {
            return become(PHASE_TAXIING);
        }
        return std::nullopt;
    }
    if (state == PHASE_TAXIING) {
        return become(speed > 60 ? PHASE_DEPARTING : PHASE_TAXIING);
    }
    if (state == PHASE_DEPARTING) {
        bool climbed_out = altitude > departure_airport->altitude + 1000;
        return become(climbed_out ? PHASE_AIRBORNE : PHASE_DEPARTING);
    }
    double band = cruise_altitude * cruise_altitude_margin / 100.0;
    double cruise_floor = cruise_altitude - band;
    double cruise_ceiling = cruise_altitude + band;
    double arrival_ceiling = _arrival_landing_ceiling_msl();
    if (state == PHASE_AIRBORNE) {
        if (altitude <= arrival_ceiling &&
            altitude < cruise_altitude - _CRUISE_CLEARANCE_BELOW_FT) {
            return become(PHASE_DESCENDING);
        }
        if (cruise_floor < altitude && altitude < cruise_ceiling) {
            return become(PHASE_CRUISING);
        }
        return become(PHASE_AIRBORNE);
    }
    if (state == PHASE_CRUISING) {
        return become(altitude < cruise_floor ? PHASE_DESCENDING : PHASE_CRUISING);
    }
    if (state == PHASE_DESCENDING) {
        return become(altitude <= arrival_ceiling ? PHASE_LANDED : PHASE_DESCENDING);
    }
    if (state == PHASE_LANDED) {
        return become(PHASE_LANDED);
    }
    return become(PHASE_UNKNOWN);
}

}  // namespace tarvel
