#include "support/number_text.h"

#include <gtest/gtest.h>

namespace tarvel {
namespace {

TEST(NumberText, WholeNumbersAsTyped) {
    const std::pair<const char*, std::optional<long long>> cases[] = {
        {"350", 350},
        {"  +7 ", 7},
        {"-0", 0},
        {"-3000", -3000},
        {"0012", 12},
        {"9223372036854775807", 9223372036854775807LL},
        {"-9223372036854775808", std::numeric_limits<long long>::min()},
        {"9223372036854775808", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"+", std::nullopt},
        {"- 5", std::nullopt},
        {"30000.5", std::nullopt},
        {"12a", std::nullopt},
        {"1_000", std::nullopt},
        {"0x10", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(parse_whole_number(text), expected) << "'" << text << "'";
    }
}

TEST(NumberText, DigitsOnlyUpToTheLimit) {
    const std::pair<const char*, std::optional<long long>> cases[] = {
        {"800", 800},
        {"0080", 80},
        {"65535", 65535},
        {"65536", std::nullopt},
        {"", std::nullopt},
        {"+5", std::nullopt},
        {" 5", std::nullopt},
        {"5 ", std::nullopt},
        {"-1", std::nullopt},
        {"0x10", std::nullopt},
        {"99999999999999999999999", std::nullopt},  // checked digit by digit, no overflow
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(parse_digits(text, 65535), expected) << "'" << text << "'";
    }
}

TEST(NumberText, DecimalNumbersAcceptSignFractionAndExponent) {
    const std::pair<const char*, double> cases[] = {
        {"0.0", 0.0}, {" 47.5 ", 47.5}, {"-180", -180.0}, {"+12.25", 12.25},
        {".5", 0.5},  {"5.", 5.0},      {"1e3", 1000.0},  {"-2.5E-1", -0.25},
    };
    for (const auto& [text, expected] : cases) {
        auto parsed = parse_decimal_number(text);
        ASSERT_TRUE(std::holds_alternative<double>(parsed)) << text;
        EXPECT_DOUBLE_EQ(std::get<double>(parsed), expected) << text;
    }
}

TEST(NumberText, DecimalFailuresNameTheText) {
    for (const char* text : {"abc", "", ".", "1e", "1.2.3", "inf", "nan", "0x1p3", "1,5", "--1"}) {
        auto parsed = parse_decimal_number(text);
        ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << text;
        EXPECT_NE(std::get<std::string>(parsed).find(std::string("'") + text + "'"),
                  std::string::npos)
            << std::get<std::string>(parsed);
    }
    // A number beyond what a double holds is refused rather than read as infinity.
    auto huge = parse_decimal_number("1e999");
    ASSERT_TRUE(std::holds_alternative<std::string>(huge));
    EXPECT_EQ(std::get<std::string>(huge), "'1e999' is out of range");
}

}  // namespace
}  // namespace tarvel
