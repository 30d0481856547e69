#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tarvel {

// The phases of a flight, stored and compared as these exact texts.
inline constexpr const char* PHASE_GROUND = "ground";
inline constexpr const char* PHASE_TAXIING = "taxiing";
inline constexpr const char* PHASE_DEPARTING = "departing";
inline constexpr const char* PHASE_AIRBORNE = "airborne";
inline constexpr const char* PHASE_CRUISING = "cruising";
inline constexpr const char* PHASE_DESCENDING = "descending";
inline constexpr const char* PHASE_LANDED = "landed";
inline constexpr const char* PHASE_UNKNOWN = "unknown";

// Arrival ceiling = arrival elevation * _ARRIVAL_ALT_FACTOR + _ARRIVAL_MSLAGL_BUFFER_FT.
inline constexpr double _ARRIVAL_ALT_FACTOR = 1.2;
inline constexpr double _ARRIVAL_MSLAGL_BUFFER_FT = 400.0;
// How far below the planned cruise altitude an aircraft that never cruised must be before the
// arrival band may start its descent.
inline constexpr double _CRUISE_CLEARANCE_BELOW_FT = 2000.0;

inline constexpr double DEFAULT_CRUISE_ALTITUDE_FT = 30000.0;
inline constexpr double DEFAULT_CRUISE_ALTITUDE_MARGIN_PERCENT = 10.0;

// A JSON list as a list of texts (the number 9 becomes "9"); anything that is not a list throws
// std::invalid_argument "Error: {value} must be a list".
std::vector<std::string> check_if_list(const nlohmann::json& value);

// An airport with its elevation. Immutable once made.
class airport {
  public:
    // Lists already known to be texts.
    airport(std::string airport_name, double altitude, std::vector<std::string> runways = {},
            std::vector<std::string> gates = {});
    // Lists of any JSON values, converted by check_if_list (which throws for a non-list).
    airport(std::string airport_name, double altitude, const nlohmann::json& runways,
            const nlohmann::json& gates);

    const std::string& get_airport_name() const { return airport_name; }
    double get_altitude() const { return altitude; }
    const std::vector<std::string>& get_runways() const { return runways; }
    const std::vector<std::string>& get_gates() const { return gates; }

    // The code as the user typed it (case unchanged).
    const std::string airport_name;
    // Elevation, feet above mean sea level.
    const double altitude;
    const std::vector<std::string> runways;
    const std::vector<std::string> gates;
};

// One flight between two airports and its current phase. Not thread-safe: the uplink's send
// thread alone creates, feeds and steps it.
class aircraft {
  public:
    // Throws std::invalid_argument when either airport is missing.
    aircraft(std::string aircraft_number, std::shared_ptr<const airport> departure_airport,
             std::shared_ptr<const airport> arrival_airport, std::string departure_time,
             std::string arrival_time, std::string pilot,
             double cruise_altitude = DEFAULT_CRUISE_ALTITUDE_FT, std::string action = "",
             std::string gate = "", std::string runway = "");

    // Setters store the value unchecked.
    void set_state(std::string state_text) { state = std::move(state_text); }
    void set_speed(double speed_kts) { speed = speed_kts; }
    void set_altitude(double altitude_ft) { altitude = altitude_ft; }
    void set_cruise_altitude(double altitude_ft) { cruise_altitude = altitude_ft; }
    void set_descending(bool flag) { descending = flag; }
    void set_near_airport(bool flag) { near_airport = flag; }
    void set_landed(bool flag) { landed = flag; }

    const std::string& get_state() const { return state; }
    double get_speed() const { return speed; }
    double get_altitude() const { return altitude; }
    const std::shared_ptr<const airport>& get_departure_airport() const {
        return departure_airport;
    }
    const std::shared_ptr<const airport>& get_arrival_airport() const { return arrival_airport; }
    const std::string& get_departure_airport_name() const {
        return departure_airport->airport_name;
    }
    const std::string& get_arrival_airport_name() const { return arrival_airport->airport_name; }
    const std::string& get_departure_time() const { return departure_time; }
    const std::string& get_flight_number() const { return aircraft_number; }

    // Arrival ceiling in feet MSL: every altitude at or below it is in the arrival band.
    double _arrival_landing_ceiling_msl() const;

    // One step of the phase machine: stores and returns the new phase, or returns nothing
    // (state unchanged) for a negative speed on the ground.
    std::optional<std::string> aircraft_state_machine();
    // The same step with the same effect.
    std::optional<std::string> get_flight_status() { return aircraft_state_machine(); }

    std::string aircraft_number;
    std::shared_ptr<const airport> departure_airport;
    std::shared_ptr<const airport> arrival_airport;
    // Local "%Y-%m-%d %H:%M:%S" texts, stamped by the uplink client, never by the step.
    std::string departure_time;
    std::string arrival_time;
    std::string pilot;
    std::string action;
    std::string gate;
    std::string runway;
    std::string state = PHASE_GROUND;
    double speed = 0.0;  // knots
    double altitude;     // feet MSL
    double cruise_altitude;
    double cruise_altitude_margin = DEFAULT_CRUISE_ALTITUDE_MARGIN_PERCENT;
    bool descending = false;
    bool near_airport = false;
    bool landed = false;

  private:
    std::string become(const char* phase);
};

}  // namespace tarvel
