#include "tracker/target_deviation.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tarvel::kestrow {

namespace {

constexpr double FULLY_OFF = 1.0;

const char* const MARK_TIGHT = "\u24C9";
const char* const MARK_MEDIUM = "\u24C9*";
const char* const MARK_WIDE = "\u24C9**";
const char* const MARK_OFF = "\u24C9***";

}  // namespace

double calculate_heading_deviation(int actual_heading_deg, int target_heading_deg) {
    double difference = std::abs(static_cast<double>(actual_heading_deg) - target_heading_deg);
    if (difference > 180.0) {
        difference = 360.0 - difference;
    }
    return difference / 360.0;
}

double calculate_speed_deviation(double actual_speed_kts, int target_speed_kts) {
    if (target_speed_kts == 0 || !std::isfinite(actual_speed_kts)) {
        return FULLY_OFF;
    }
    return std::abs(actual_speed_kts - target_speed_kts) / target_speed_kts;
}

double calculate_vs_deviation(double actual_vs_ft_min, int target_vs_ft_min) {
    if (!std::isfinite(actual_vs_ft_min)) {
        return FULLY_OFF;
    }
    if (target_vs_ft_min == 0) {
        return actual_vs_ft_min == 0.0 ? 0.0 : FULLY_OFF;
    }
    return std::abs(actual_vs_ft_min - target_vs_ft_min) /
           std::abs(static_cast<double>(target_vs_ft_min));
}

double calculate_altitude_deviation(double actual_altitude_ft, int target_altitude_ft) {
    if (target_altitude_ft == 0 || !std::isfinite(actual_altitude_ft)) {
        return FULLY_OFF;
    }
    return std::abs(actual_altitude_ft - target_altitude_ft) / target_altitude_ft;
}

int whole_heading_degrees(double heading_deg) {
    if (std::isnan(heading_deg)) {
        return 0;
    }
    return static_cast<int>(std::clamp(std::trunc(heading_deg), -2147483648.0, 2147483647.0));
}

std::string get_target_status_symbol(const std::string& icao_address, const TrafficTable& traffic,
                                     const AircraftTargets& targets) {
    auto target_it = targets.find(icao_address);
    if (target_it == targets.end()) {
        return "";
    }
    const TrafficEntry* entry = traffic.find(icao_address);
    if (entry == nullptr || !entry->data) {
        return MARK_TIGHT;
    }
    const AircraftTarget& target = target_it->second;
    const AirTrafficData& actual = *entry->data;

    bool measured = false;
    double worst = 0.0;
    auto take = [&](double deviation) {
        worst = measured ? std::max(worst, deviation) : deviation;
        measured = true;
    };
    if (target.ground_speed_kts) {
        take(calculate_speed_deviation(actual.velocity_knots, *target.ground_speed_kts));
    }
    if (target.heading_deg) {
        // A heading that is not a number cannot be measured against the target.
        take(std::isfinite(actual.heading_true)
                 ? calculate_heading_deviation(whole_heading_degrees(actual.heading_true),
                                               *target.heading_deg)
                 : FULLY_OFF);
    }
    if (target.vertical_speed_ft_min) {
        take(calculate_vs_deviation(actual.vertical_speed_ft_min, *target.vertical_speed_ft_min));
    }
    if (target.altitude_ft) {
        take(calculate_altitude_deviation(actual.altitude_ft, *target.altitude_ft));
    }

    if (!measured || worst <= TARGET_DEVIATION_TIGHT) {
        return MARK_TIGHT;
    }
    if (worst <= TARGET_DEVIATION_MEDIUM) {
        return MARK_MEDIUM;
    }
    if (worst <= TARGET_DEVIATION_WIDE) {
        return MARK_WIDE;
    }
    return MARK_OFF;
}

}  // namespace tarvel::kestrow
