#include "tracker/window/range_ring_settings.h"

#include <gtest/gtest.h>

namespace tarvel::kestrow {
namespace {

TEST(RangeRingSettings, ApplyReadsTheFieldsWithDefaultsAndBounds) {
    struct Case {
        const char* interval;
        const char* count;
        double want_interval;
        int want_count;
    };
    for (const Case& c : {
             Case{"10", "6", 10.0, 6},
             Case{" 2.5 ", "3", 2.5, 3},
             Case{"", "", 10.0, 6},
             Case{"-5", "0", 10.0, 1},
             Case{"abc", "12", 10.0, 8},
             Case{"0", "3.9", 10.0, 3},
             Case{"5", "abc", 5.0, 6},
             Case{"nan", "inf", 10.0, 6},
             Case{"inf", "-inf", 10.0, 6},
             Case{"0.05", "-3", 0.05, 1},
             Case{"1e1", "1e9", 10.0, 8},
             Case{"7,5", "2", 10.0, 2},
         }) {
        const RangeRingSettings settings = read_range_ring_settings(true, c.interval, c.count);
        EXPECT_EQ(settings.interval_nm, c.want_interval) << c.interval;
        EXPECT_EQ(settings.count, c.want_count) << c.count;
        EXPECT_TRUE(settings.enabled);
    }
    EXPECT_FALSE(read_range_ring_settings(false, "10", "6").enabled);
}

TEST(RangeRingSettings, LabelsAreWholeWhenWholeAndShortestOtherwise) {
    EXPECT_EQ(ring_label_text(10.0), "10 NM");
    EXPECT_EQ(ring_label_text(60.0), "60 NM");
    EXPECT_EQ(ring_label_text(2.5), "2.5 NM");
    EXPECT_EQ(ring_label_text(7.5), "7.5 NM");
    EXPECT_EQ(ring_label_text(0.1 * 3), "0.3 NM");
    EXPECT_EQ(ring_label_text(0.125), "0.125 NM");
    EXPECT_EQ(ring_distance_text(10.0), "10");
}

}  // namespace
}  // namespace tarvel::kestrow
