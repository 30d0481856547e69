#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tracker/aircraft_target.h"
#include "tracker/traffic_table.h"

// What the traffic list shows and in which order the cycling keys visit the traffic: both go by
// ICAO address, so that the list and the keys agree.

namespace tarvel::kestrow {

// One row of the traffic list, with the aircraft's address as its tag.
struct TrafficListRow {
    std::string icao_address;
    QString squawk;    // "0000" when empty
    QString callsign;  // "N/A" when empty
    QString target;    // the target mark, "-" without targets
    // Cut toward zero to whole numbers ("1234" for 1234.9).
    QString altitude_ft;
    QString speed_kts;
    QString heading_deg;

    bool operator==(const TrafficListRow&) const = default;
};

// The traffic's addresses in ascending order, compared as text (digits before letters).
std::vector<std::string> traffic_list_order(const TrafficMap& traffic);

// The address one step (+1 forward, -1 backward) from `selected` in `order`, wrapping round;
// from nothing selected, or a selection no longer in `order`, forward starts at the first and
// backward at the last. Nothing when `order` is empty.
std::optional<std::string> next_in_cycle(const std::vector<std::string>& order,
                                         const std::optional<std::string>& selected, int step);

// The rows of the traffic list in ascending order of address. `target_mark` gives an
// aircraft's target mark ("" without targets).
std::vector<TrafficListRow> traffic_list_rows(
    const TrafficMap& traffic, const std::function<std::string(const std::string&)>& target_mark);

}  // namespace tarvel::kestrow
