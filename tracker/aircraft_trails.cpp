#include "tracker/aircraft_trails.h"

#include <vector>

namespace tarvel::kestrow {

void AircraftTrails::update(const TrafficMap& traffic, double now_s) {
    std::erase_if(trails_, [&](const auto& entry) { return !traffic.contains(entry.first); });
    for (const auto& [address, record] : traffic) {
        std::deque<TrailFix>& fixes = trails_[address];
        const TrailFix fix{now_s, record->latitude, record->longitude};
        if (!fixes.empty() && fixes.back().latitude == fix.latitude &&
            fixes.back().longitude == fix.longitude) {
            // Standing still draws no line; the trail only ages.
        } else if (fixes.size() >= 2 &&
                   fixes.back().time_s - fixes[fixes.size() - 2].time_s < MIN_SPACING_S) {
            fixes.back() = fix;  // the head follows the aircraft until it is spaced enough
        } else {
            fixes.push_back(fix);
        }
        while (!fixes.empty() &&
               (now_s - fixes.front().time_s > TRAIL_AGE_S || fixes.size() > MAX_FIXES)) {
            fixes.pop_front();
        }
    }
}

const std::deque<TrailFix>* AircraftTrails::trail(const std::string& icao_address) const {
    const auto it = trails_.find(icao_address);
    return it == trails_.end() || it->second.empty() ? nullptr : &it->second;
}

}  // namespace tarvel::kestrow
