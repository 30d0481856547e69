#include "tracker/window/range_ring_settings.h"

#include <algorithm>
#include <cmath>

#include "support/text.h"
#include "tracker/window/stripe_settings.h"

namespace tarvel::kestrow {

RangeRingSettings read_range_ring_settings(bool enabled, std::string_view interval_text,
                                           std::string_view count_text) {
    RangeRingSettings settings;
    settings.enabled = enabled;
    if (!trim(interval_text).empty()) {
        const std::optional<double> interval = read_number(interval_text);
        if (interval && std::isfinite(*interval) && *interval > 0.0) {
            settings.interval_nm = *interval;
        }
    }
    if (!trim(count_text).empty()) {
        const std::optional<double> count = read_number(count_text);
        if (count && std::isfinite(*count)) {
            const double whole = std::trunc(*count);
            settings.count =
                int(std::clamp(whole, double(RANGE_RING_MIN_COUNT), double(RANGE_RING_MAX_COUNT)));
        }
    }
    return settings;
}

std::string ring_distance_text(double nm) {
    return radius_display_text(nm);
}

std::string ring_label_text(double radius_nm) {
    // A multiple of the spacing can miss the decimal it stands for (3 x 0.1 is
    // 0.30000000000000004); nine decimals are more than a ring label ever means.
    const double shown = std::abs(radius_nm) < 1e9 ? std::round(radius_nm * 1e9) / 1e9 : radius_nm;
    return ring_distance_text(shown) + " NM";
}

}  // namespace tarvel::kestrow
