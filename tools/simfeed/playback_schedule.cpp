#include "tools/simfeed/playback_schedule.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace tarvel::simfeed {

namespace {

constexpr double MAX_COMPRESSION = 1e6;

double wall_seconds(double sim_s, double compression, double min_wall_s) {
    return std::max(sim_s / compression, std::min(min_wall_s, sim_s));
}

}  // namespace

PlaybackSchedule::PlaybackSchedule(const FlightProfile& profile, double time_compression,
                                   double min_segment_wall_s)
    : compression_(time_compression) {
    if (!(time_compression > 0.0) || !std::isfinite(time_compression)) {
        throw std::invalid_argument("the time compression must be a positive number");
    }
    const double min_wall_s = std::max(0.0, min_segment_wall_s);
    double wall_s = 0.0;
    for (const ProfileSegment& segment : profile.segments()) {
        const double duration = wall_seconds(segment.duration_s, compression_, min_wall_s);
        slots_.push_back({wall_s, duration, segment.start_s, segment.duration_s});
        wall_s += duration;
    }
}

double PlaybackSchedule::wall_duration_s() const {
    return slots_.empty() ? 0.0 : slots_.back().wall_start_s + slots_.back().wall_duration_s;
}

double PlaybackSchedule::sim_time_at(double wall_s) const {
    if (slots_.empty() || !(wall_s > 0.0)) {
        return 0.0;
    }
    for (const Slot& slot : slots_) {
        if (wall_s < slot.wall_start_s + slot.wall_duration_s) {
            const double share = slot.wall_duration_s > 0.0
                                     ? (wall_s - slot.wall_start_s) / slot.wall_duration_s
                                     : 1.0;
            return slot.sim_start_s + share * slot.sim_duration_s;
        }
    }
    return slots_.back().sim_start_s + slots_.back().sim_duration_s;
}

double PlaybackSchedule::compression_for_duration(const FlightProfile& profile,
                                                  double target_wall_s, double min_segment_wall_s) {
    auto duration_at = [&](double compression) {
        return PlaybackSchedule(profile, compression, min_segment_wall_s).wall_duration_s();
    };
    if (!(target_wall_s > 0.0) || duration_at(MAX_COMPRESSION) >= target_wall_s) {
        return MAX_COMPRESSION;
    }
    if (duration_at(1.0) <= target_wall_s) {
        // Slower than real time: the dwell plays no part, the relation is plain.
        return profile.duration_s() / target_wall_s;
    }
    // The duration falls as the factor grows; bisect on a logarithmic scale.
    double low = 1.0;
    double high = MAX_COMPRESSION;
    for (int i = 0; i < 100; ++i) {
        const double middle = std::sqrt(low * high);
        if (duration_at(middle) > target_wall_s) {
            low = middle;
        } else {
            high = middle;
        }
    }
    return high;
}

}  // namespace tarvel::simfeed
