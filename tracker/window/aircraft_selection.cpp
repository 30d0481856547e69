#include "tracker/window/aircraft_selection.h"

#include "tracker/window/traffic_list_rows.h"

namespace tarvel::kestrow {

std::optional<std::string> AircraftSelection::neighbour_in(const TrafficMap& traffic,
                                                           int step) const {
    // The traffic list's order, so that the keys walk the list from top to bottom.
    return next_in_cycle(traffic_list_order(traffic), selected_, step);
}

}  // namespace tarvel::kestrow
