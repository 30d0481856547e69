#include "tracker/window/aircraft_selection.h"

#include <iterator>

namespace tarvel::kestrow {

std::optional<std::string> AircraftSelection::neighbour_in(const TrafficMap& traffic,
                                                           int step) const {
    if (traffic.empty()) {
        return std::nullopt;
    }
    const int count = int(traffic.size());
    int next = step > 0 ? 0 : count - 1;
    if (selected_) {
        int index = 0;
        for (const auto& item : traffic) {
            if (item.first == *selected_) {
                next = ((index + step) % count + count) % count;
                break;
            }
            ++index;
        }
    }
    auto it = traffic.begin();
    std::advance(it, next);
    return it->first;
}

}  // namespace tarvel::kestrow
