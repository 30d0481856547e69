#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <unordered_map>

#include "tracker/traffic_table.h"

namespace tarvel::kestrow {

// One remembered position of an aircraft.
struct TrailFix {
    double time_s = 0.0;
    double latitude = 0.0;
    double longitude = 0.0;
    friend bool operator==(const TrailFix&, const TrailFix&) = default;
};

// Where each aircraft of the traffic has been over the last ten minutes, for the map's trails.
// A fix is kept every few seconds at most (the newest one follows the aircraft), at most
// MAX_FIXES per aircraft, none older than TRAIL_AGE_S; an aircraft that leaves the traffic is
// forgotten at once. Plain state of the user-interface thread.
class AircraftTrails {
  public:
    static constexpr double TRAIL_AGE_S = 600.0;
    static constexpr double MIN_SPACING_S = 10.0;
    static constexpr std::size_t MAX_FIXES = 64;

    // Takes the traffic's positions at `now_s` and forgets aircraft that are not in it.
    void update(const TrafficMap& traffic, double now_s);
    // The aircraft's fixes, oldest first; nullptr when it has none.
    const std::deque<TrailFix>* trail(const std::string& icao_address) const;
    std::size_t size() const { return trails_.size(); }
    void clear() { trails_.clear(); }

  private:
    std::unordered_map<std::string, std::deque<TrailFix>> trails_;
};

}  // namespace tarvel::kestrow
