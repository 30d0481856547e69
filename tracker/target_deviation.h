#pragma once

#include <string>

#include "tracker/aircraft_target.h"
#include "tracker/traffic_table.h"

namespace tarvel::kestrow {

// Upper bounds (inclusive) of the deviation bands of the target marks; above the wide band
// the mark is "Ⓣ***". One set of bands serves all four kinds of target.
inline constexpr double TARGET_DEVIATION_TIGHT = 0.01;
inline constexpr double TARGET_DEVIATION_MEDIUM = 0.05;
inline constexpr double TARGET_DEVIATION_WIDE = 0.1;

// The deviation ratios are fractions (0.05 is 5 %). An actual value that is not a finite
// number cannot meet any target and counts as fully off (1.0).

// Share of a full circle between the two headings, taking the shorter way round: 0.0 to 0.5.
double calculate_heading_deviation(int actual_heading_deg, int target_heading_deg);
// |actual − target| / target; a zero target is always fully off (1.0).
double calculate_speed_deviation(double actual_speed_kts, int target_speed_kts);
// |actual − target| / |target|; a zero target is met by level flight (0.0) and fully off
// otherwise.
double calculate_vs_deviation(double actual_vs_ft_min, int target_vs_ft_min);
// |actual − target| / target; a zero target is always fully off (1.0).
double calculate_altitude_deviation(double actual_altitude_ft, int target_altitude_ft);

// The heading as the heading deviation takes it: truncated toward zero to whole degrees,
// held inside the int range.
int whole_heading_degrees(double heading_deg);

// The target mark of an aircraft: "" without targets, "Ⓣ" when nothing can be measured (not in
// the traffic table, or no target value set), otherwise the band of the worst deviation:
// "Ⓣ", "Ⓣ*", "Ⓣ**" or "Ⓣ***". The caller guards `traffic` if it is shared.
std::string get_target_status_symbol(const std::string& icao_address, const TrafficTable& traffic,
                                     const AircraftTargets& targets);

}  // namespace tarvel::kestrow
