#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

#include "tracker/air_traffic_data.h"

namespace tarvel::kestrow {

// True when the record is a controller's tower position: the callsign carries "ATC_" and
// either the model is an airport code (3 or 4 letters or digits) or the livery is a function
// (any text that is not such a code). "N/A", "N/C" and "NO DATA" count as no value; the UDP
// feed's "N/B" does not. Writes its reasoning to the console channel "kestrow". Safe from any
// thread.
bool is_control_tower(const AirTrafficData& traffic);

// The tower verdicts of the aircraft in sight, each computed (and its console lines written)
// only when an aircraft's callsign, model or livery changed, not again for the same record
// on every refresh. Safe from any thread.
class ControlTowerVerdicts {
  public:
    // More addresses than this and the oldest verdicts are forgotten (they are computed again
    // when needed), so that a long session keeps no list of every aircraft it ever saw.
    static constexpr std::size_t MAX_REMEMBERED = 20'000;

    // The verdict for the record, from memory when its address was judged with the same
    // callsign, model and livery.
    bool is_control_tower(const AirTrafficData& record);
    std::size_t size() const;

  private:
    struct Verdict {
        std::string callsign, model, livery;
        bool tower = false;
    };
    mutable std::mutex mutex_;
    std::unordered_map<std::string, Verdict> by_address_;
};

}  // namespace tarvel::kestrow
