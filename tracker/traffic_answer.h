#pragma once

// Reading the service's traffic answer (GET /api/traffic) into traffic records.
//
// The answer is a JSON object whose member "traffic" lists the aircraft (a missing member counts
// as an empty list); "count" and "query" are only printed. Each aircraft needs "icao_address",
// "latitude", "longitude", "altitude_ft", "vertical_speed_ft_min", "airborne_flag",
// "heading_true", "velocity_knots" and "callsign"; the others default to "0000" (squawk), "N/C"
// (airports, model, livery) and "NO DATA" (route). Values are taken over as given: texts as they
// are, numbers as doubles, "airborne_flag" as a whole number; an optional key given as null
// counts as missing; other keys are ignored. One aircraft that cannot be read spoils the whole
// answer, so that a table is only ever replaced by a complete one.
//
// The body is read in one pass straight into the records, without building a JSON document
// first: an answer of thousands of aircraft arrives every two seconds.

#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "tracker/traffic_table.h"

namespace tarvel::kestrow {

// The body is not JSON (or not all of it); what() gives the reader's reason and position.
class TrafficAnswerSyntaxError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The body is JSON that cannot be taken over: a required key missing, a value of the wrong kind.
// what() names the entry (from 1) and the key.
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

// Reads one answer body. Throws TrafficAnswerSyntaxError when it is not JSON, which takes
// precedence, and TrafficAnswerError when its content cannot be taken over.
TrafficAnswer parse_traffic_answer(std::string_view body);

// The table an answer makes: every record under its address at `receive_time`, in list order;
// a later record of an address replaces the earlier one at the earlier one's place.
TrafficTable build_traffic_table(const std::vector<TrafficRecord>& records, double receive_time);

}  // namespace tarvel::kestrow
