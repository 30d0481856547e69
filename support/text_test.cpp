#include "support/text.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace tarvel {
namespace {

// Excerpts in console lines count characters, so they never end in half a character.
TEST(FirstCharacters, CountsCharactersNotBytes) {
    EXPECT_EQ(first_characters("ab", 100), "ab");
    EXPECT_EQ(first_characters("abcdef", 3), "abc");
    EXPECT_EQ(first_characters("\u2014\u2014\u2014", 2), "\u2014\u2014");
    EXPECT_EQ(first_characters("a\u00e4b", 2), "a\u00e4");
    EXPECT_EQ(first_characters("\U0001F600x", 1), "\U0001F600");
    EXPECT_EQ(first_characters("abc", 0), "");
    // A broken byte is one character of its own and never swallows the next one.
    EXPECT_EQ(first_characters("\xff"
                               "ab",
                               2),
              "\xff"
              "a");
    EXPECT_EQ(first_characters("a\xc3", 5), "a\xc3");
}

TEST(FormatFixed, WritesExactlyTheDecimalsAskedFor) {
    const struct {
        double value;
        int decimals;
        const char* expected;
    } cases[] = {
        {.value = 1.25, .decimals = 1, .expected = "1.2"},  // an exact tie goes to the even digit
        {.value = 2.5, .decimals = 0, .expected = "2"},
        {.value = -0.04, .decimals = 1, .expected = "-0.0"},
        {.value = 50.123456, .decimals = 6, .expected = "50.123456"},
        {.value = 7.0, .decimals = 3, .expected = "7.000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format_fixed(c.value, c.decimals), c.expected) << c.value;
    }
    // A value wider than any stack buffer is written whole, not cut.
    const std::string huge = format_fixed(std::numeric_limits<double>::max(), 2);
    EXPECT_EQ(huge.size(), 309u + 3u);
    EXPECT_EQ(huge.substr(huge.size() - 3), ".00");
}

}  // namespace
}  // namespace tarvel
