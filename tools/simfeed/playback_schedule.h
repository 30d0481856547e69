#pragma once

#include <vector>

#include "tools/simfeed/flight_profile.h"

namespace tarvel::simfeed {

// Plays a flight profile against the wall clock, sped up by a time-compression factor. However
// strong the compression, every segment lasts at least `min_segment_wall_s` (never slower than
// real time), so that a listener that samples about once a second still sees every part.
class PlaybackSchedule {
  public:
    // Throws std::invalid_argument for a factor that is not positive.
    PlaybackSchedule(const FlightProfile& profile, double time_compression,
                     double min_segment_wall_s);

    double time_compression() const { return compression_; }
    double wall_duration_s() const;
    // Simulated time at `wall_s` seconds after the start, held at the ends.
    double sim_time_at(double wall_s) const;

    // The factor whose schedule lasts about `target_wall_s`; the largest useful factor when
    // even the shortest dwell of every segment takes longer.
    static double compression_for_duration(const FlightProfile& profile, double target_wall_s,
                                           double min_segment_wall_s);

  private:
    struct Slot {
        double wall_start_s;
        double wall_duration_s;
        double sim_start_s;
        double sim_duration_s;
    };
    double compression_;
    std::vector<Slot> slots_;
};

}  // namespace tarvel::simfeed
