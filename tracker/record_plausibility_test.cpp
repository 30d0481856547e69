#include "tracker/record_plausibility.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tracker/receiver_test_support.h"

namespace tarvel::kestrow {
namespace {

TEST(RecordPlausibility, BoundsAreInclusiveAndNonFiniteNumbersAreRefused) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::nan("");
    struct Case {
        double lat, lon, alt_ft;
        const char* why;  // nullptr: plausible
    };
    const std::vector<Case> cases = {
        {90.0, -180.0, 100000.0, nullptr},
        {-90.0, 180.0, -100000.0, nullptr},
        {90.0001, 0.0, 0.0, "latitude 90.0001 outside -90..90"},
        {1e30, 0.0, 0.0, "latitude 1e+30 outside -90..90"},
        {0.0, -180.5, 0.0, "longitude -180.5 outside -180..180"},
        {0.0, 0.0, 100000.5, "altitude 100000.5 ft beyond 100000 ft"},
        {0.0, 0.0, 1e25, "altitude 1e+25 ft beyond 100000 ft"},
        {nan, 0.0, 0.0, "latitude nan is not a number"},
        {0.0, inf, 0.0, "longitude inf is not a number"},
        {0.0, 0.0, -inf, "altitude -inf is not a number"},
    };
    for (const Case& c : cases) {
        const auto why = implausible_position(c.lat, c.lon, c.alt_ft);
        if (c.why) {
            ASSERT_TRUE(why) << c.why;
            EXPECT_EQ(*why, c.why);
        } else {
            EXPECT_FALSE(why) << *why;
        }
    }
    AirTrafficData record;
    EXPECT_FALSE(implausible_value(record));
    record.heading_true = nan;
    EXPECT_EQ(implausible_value(record), "heading nan is not a number");
}

TEST(RecordPlausibility, RefusalsWithinTheQuietTimeShareOneLine) {
    testing::HeldClock clock(1000.0);
    std::vector<std::string> lines;
    RefusedRecords refused(clock, [&](const std::string& line) { lines.push_back(line); });
    refused.refuse("traffic record A", "latitude 91 outside -90..90");
    refused.refuse("traffic record B", "latitude 92 outside -90..90");
    clock.advance(9.9);
    refused.refuse("own position", "altitude 1e+25 ft beyond 100000 ft");
    refused.flush_due();
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "[DEBUG KESTROW] Refused traffic record A: latitude 91 outside -90..90"}));
    clock.advance(0.1);
    refused.flush_due();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1],
              RepeatLimiter::dropped_line(RefusedRecords::KIND, 2, RefusedRecords::COLLAPSE_S));
    refused.refuse("traffic record C", "longitude 200 outside -180..180");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(refused.total(), 4);
}

}  // namespace
}  // namespace tarvel::kestrow
