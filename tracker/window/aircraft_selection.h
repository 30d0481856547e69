#pragma once

#include <optional>
#include <string>

#include "tracker/traffic_table.h"

namespace tarvel::kestrow {

// The selected traffic aircraft, by ICAO address: plain state that the markers draw and the
// information panel shows. User-interface thread only.
class AircraftSelection {
  public:
    const std::optional<std::string>& selected() const { return selected_; }
    bool is_selected(const std::string& icao_address) const { return selected_ == icao_address; }
    void select(const std::string& icao_address) { selected_ = icao_address; }
    void clear() { selected_.reset(); }

    // The aircraft `step` places after (or, negative, before) the selected one in the traffic
    // list's order (ascending ICAO address), wrapping around; the first (or last) one when
    // nothing of `traffic` is selected. Nothing when the traffic is empty.
    std::optional<std::string> neighbour_in(const TrafficMap& traffic, int step) const;

  private:
    std::optional<std::string> selected_;
};

}  // namespace tarvel::kestrow
