#include "tracker/float_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace tarvel::kestrow {
namespace {

TEST(FormatFloat, ShortestTextWithAPointOrExponent) {
    struct Case {
        double value;
        std::string text;
    };
    const std::vector<Case> cases = {
        {12500.0, "12500.0"},
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {0.1, "0.1"},
        {2.0 / 3.0, "0.6666666666666666"},
        {50.123456, "50.123456"},
        {-8.5, "-8.5"},
        {100000.0, "100000.0"},
        {1700000000.25, "1700000000.25"},
        {1e15, "1000000000000000.0"},
        {1e16, "1e+16"},
        {0.0001, "0.0001"},
        {0.00001, "1e-05"},
        {1.5e-7, "1.5e-07"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
        {std::numeric_limits<double>::quiet_NaN(), "nan"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format_float(c.value), c.text) << c.text;
    }
}

TEST(FormatFloat, ReadsBackToTheSameValue) {
    for (double value : {0.1 + 0.2, 1.0 / 3.0, 123456.789012345, 1.7976931348623157e308,
                         -47.000000000000007, 3.28084 * 100}) {
        EXPECT_EQ(std::stod(format_float(value)), value) << format_float(value);
    }
}

}  // namespace
}  // namespace tarvel::kestrow
