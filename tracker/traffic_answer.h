#pragma once

// Reading the service's traffic answer (GET /api/traffic) into traffic records.
//
// The answer is a JSON object whose member "traffic" lists the aircraft (a missing member counts
// as an empty list); "count" and "query" are only printed. Each aircraft needs "icao_address",
// "latitude", "longitude", "altitude_ft", "vertical_speed_ft_min", "airborne_flag",
// "heading_true", "velocity_knots" and "callsign"; the others default to "0000" (squawk), "N/C"
// (airports, model, livery) and "NO DATA" (route). One aircraft that cannot be read spoils the
// whole answer, so that a table is only ever replaced by a complete one.

#include <optional>
#include <stdexcept>
#include <vector>

#include <nlohmann/json.hpp>

#include "tracker/air_traffic_data.h"
#include "tracker/traffic_table.h"

namespace tarvel::kestrow {

// An answer that is JSON but cannot be taken over: a required key missing, a value of the wrong
// kind. what() names the entry (from 1) and the key.
class TrafficAnswerError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The parts of an answer the poll uses.
struct TrafficAnswer {
    std::vector<TrafficRecord> entries;  // in the answer's order, duplicates kept
    std::optional<nlohmann::json> count;
    std::optional<nlohmann::json> query;
};

// One traffic object as a record. Values are taken over as given: texts as they are, numbers as
// doubles; "airborne_flag" must be a whole number. An optional key given as null counts as
// missing. Throws TrafficAnswerError (`entry_number` only goes into its text).
AirTrafficData air_traffic_from_json(const nlohmann::json& entry, std::size_t entry_number = 1);

// The whole answer. Throws TrafficAnswerError.
TrafficAnswer read_traffic_answer(const nlohmann::json& answer);

// The table an answer makes: every record under its address at `receive_time`, in list order;
// a later record of an address replaces the earlier one at the earlier one's place.
TrafficTable build_traffic_table(const std::vector<TrafficRecord>& records, double receive_time);

}  // namespace tarvel::kestrow
