#pragma once

#include <optional>
#include <utility>

#include "tracker/traffic_table.h"
#include "tracker/window/tracker_receiver.h"

namespace tarvel::kestrow {

// The own position as (latitude, longitude): the own record in `traffic` or in the receiver's
// table, the simulator position, or the observer position; nothing when none is known.
std::optional<std::pair<double, double>> get_own_position(const TrackerReceiver& receiver,
                                                          const TrafficMap* traffic = nullptr);

}  // namespace tarvel::kestrow
