#pragma once

#include <mutex>
#include <utility>
#include <vector>

#include "tools/standin/traffic_source.h"

namespace tarvel::testing {

// Traffic that a test sets and the stand-in service answers with, besides its users' own; each
// answer is stamped with the time asked for, so the aircraft never go stale.
class FixedTraffic : public standin::TrafficSource {
  public:
    void set(std::vector<standin::TrafficAircraft> aircraft) {
        std::lock_guard lock(mutex_);
        aircraft_ = std::move(aircraft);
    }
    std::vector<standin::TrafficAircraft> aircraft_at(double now_s) override {
        std::lock_guard lock(mutex_);
        std::vector<standin::TrafficAircraft> answer = aircraft_;
        for (standin::TrafficAircraft& one : answer) {
            one.last_update_s = now_s;
        }
        return answer;
    }

  private:
    std::mutex mutex_;
    std::vector<standin::TrafficAircraft> aircraft_;
};

}  // namespace tarvel::testing
