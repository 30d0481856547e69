#pragma once

#include <string>
#include <string_view>

// The range rings' settings and how the options window reads what the user typed.

namespace tarvel::kestrow {

inline constexpr double RANGE_RING_DEFAULT_INTERVAL_NM = 10.0;
inline constexpr int RANGE_RING_DEFAULT_COUNT = 6;
inline constexpr int RANGE_RING_MIN_COUNT = 1;
inline constexpr int RANGE_RING_MAX_COUNT = 8;
// The smallest spacing the rings are drawn with, NM.
inline constexpr double RANGE_RING_MIN_INTERVAL_NM = 0.1;

struct RangeRingSettings {
    bool enabled = true;
    double interval_nm = RANGE_RING_DEFAULT_INTERVAL_NM;
    int count = RANGE_RING_DEFAULT_COUNT;

    bool operator==(const RangeRingSettings&) const = default;
};

// The settings from the options window's fields: the interval as a decimal number (10.0 when
// empty, not a finite number, zero or negative), the count cut toward zero to a whole number
// (6 when empty or not a finite number) and held within 1..8.
RangeRingSettings read_range_ring_settings(bool enabled, std::string_view interval_text,
                                           std::string_view count_text);

// A distance as the rings show it: a whole number without decimals ("10"), any other value in
// its shortest decimal form ("2.5").
std::string ring_distance_text(double nm);

// The label of a ring: "10 NM", "2.5 NM"; the distance to nine decimals at most, so that a
// multiple of the spacing reads as the user typed it ("0.3 NM" for the third of 0.1 NM).
std::string ring_label_text(double radius_nm);

}  // namespace tarvel::kestrow
