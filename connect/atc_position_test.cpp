#include "connect/atc_position.h"

#include <gtest/gtest.h>

namespace tarvel {
namespace {

AtcPositionEntries defaults() {
    return {"0.0", "0.0", "0", "0", "0"};
}

TEST(AtcPosition, DefaultTextsGiveTheOrigin) {
    auto checked = check_atc_position(defaults());
    ASSERT_TRUE(std::holds_alternative<AtcPosition>(checked));
    EXPECT_EQ(std::get<AtcPosition>(checked), AtcPosition{});
}

TEST(AtcPosition, ValidEntriesWithInclusiveBoundsAndBlankDefaults) {
    struct Case {
        AtcPositionEntries entries;
        AtcPosition expected;
    };
    const Case cases[] = {
        {{"90", "-180", "1200", "360", "0"}, {90.0, -180.0, 1200.0, 360.0, 0.0, 0.0}},
        {{"-90", "180", "-50", "0", "12.5"}, {-90.0, 180.0, -50.0, 0.0, 12.5, 0.0}},
        {{" 50.0379 ", "8.5622", "", "", ""}, {50.0379, 8.5622, 0.0, 0.0, 0.0, 0.0}},
        {{"47.0", "15.4", "  ", " ", "\t"}, {47.0, 15.4, 0.0, 0.0, 0.0, 0.0}},
        {{"1e1", "+2", "3E2", "-0", ".5"}, {10.0, 2.0, 300.0, 0.0, 0.5, 0.0}},
    };
    for (const Case& c : cases) {
        auto checked = check_atc_position(c.entries);
        ASSERT_TRUE(std::holds_alternative<AtcPosition>(checked)) << std::get<std::string>(checked);
        EXPECT_EQ(std::get<AtcPosition>(checked), c.expected) << c.entries.latitude;
    }
}

TEST(AtcPosition, FirstFailingEntryGivesTheReason) {
    struct Case {
        AtcPositionEntries entries;
        std::string reason;
    };
    const Case cases[] = {
        {{"", "0", "0", "0", "0"}, "Latitude is required"},
        {{"  ", "abc", "x", "x", "x"}, "Latitude is required"},
        {{"abc", "0", "0", "0", "0"}, "Invalid number format: 'abc' is not a number"},
        {{"90.5", "0", "0", "0", "0"}, "Latitude must be between -90.0 and 90.0"},
        {{"-90.0001", "0", "0", "0", "0"}, "Latitude must be between -90.0 and 90.0"},
        {{"0", "", "0", "0", "0"}, "Longitude is required"},
        {{"0", "8,5", "0", "0", "0"}, "Invalid number format: '8,5' is not a number"},
        {{"0", "180.1", "0", "0", "0"}, "Longitude must be between -180.0 and 180.0"},
        {{"0", "-181", "0", "0", "0"}, "Longitude must be between -180.0 and 180.0"},
        {{"0", "0", "1000ft", "0", "0"}, "Invalid number format: '1000ft' is not a number"},
        {{"0", "0", "0", "north", "0"}, "Invalid number format: 'north' is not a number"},
        {{"0", "0", "0", "360.5", "0"}, "Heading must be between 0.0 and 360.0"},
        {{"0", "0", "0", "-1", "0"}, "Heading must be between 0.0 and 360.0"},
        {{"0", "0", "0", "0", "fast"}, "Invalid number format: 'fast' is not a number"},
        {{"0", "0", "0", "0", "-1"}, "Ground speed must be >= 0.0"},
        // Latitude is checked before longitude, and so on down the form.
        {{"91", "181", "x", "400", "-1"}, "Latitude must be between -90.0 and 90.0"},
        {{"0", "0", "x", "400", "-1"}, "Invalid number format: 'x' is not a number"},
        {{"nan", "0", "0", "0", "0"}, "Invalid number format: 'nan' is not a number"},
        {{"0", "0", "inf", "0", "0"}, "Invalid number format: 'inf' is not a number"},
    };
    for (const Case& c : cases) {
        auto checked = check_atc_position(c.entries);
        ASSERT_TRUE(std::holds_alternative<std::string>(checked)) << c.reason;
        EXPECT_EQ(std::get<std::string>(checked), c.reason);
    }
}

}  // namespace
}  // namespace tarvel
