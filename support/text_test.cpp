#include "support/text.h"
#include "support/utf8_text.h"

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

// Only the shortest form of a character decodes: an overlong form, a surrogate or a code point
// beyond U+10FFFF is broken, so no cleaner can be fooled into passing a hidden "/".
TEST(DecodeUtf8, DecodesShortestFormsOnly) {
    const struct {
        const char* bytes;
        char32_t code_point;
        size_t length;
    } cases[] = {
        {"A", U'A', 1},
        {"\xc3\xa9", U'\u00e9', 2},
        {"\xe2\x82\xac", U'\u20ac', 3},
        {"\xef\xbf\xbd", U'\ufffd', 3},
        {"\xf0\x9f\x98\x80", U'\U0001F600', 4},
        {"\xf4\x8f\xbf\xbf", U'\U0010FFFF', 4},
        {"\xc0\xaf", 0xFFFD, 1},          // overlong "/"
        {"\xc1\xbf", 0xFFFD, 1},          // overlong
        {"\xe0\x80\xaf", 0xFFFD, 1},      // overlong "/"
        {"\xe0\x9f\xbf", 0xFFFD, 1},      // overlong
        {"\xf0\x8f\xbf\xbf", 0xFFFD, 1},  // overlong
        {"\xed\xa0\x80", 0xFFFD, 1},      // surrogate
        {"\xf4\x90\x80\x80", 0xFFFD, 1},  // beyond U+10FFFF
        {"\xf5\x80\x80\x80", 0xFFFD, 1},
        {"\x80", 0xFFFD, 1},
        {"\xc3", 0xFFFD, 1},      // cut short
        {"\xe2\x82", 0xFFFD, 2},  // cut short: the rest of the sequence goes with it
    };
    for (const auto& c : cases) {
        size_t length = 0;
        EXPECT_EQ(decode_utf8_at(c.bytes, 0, length), c.code_point) << c.bytes;
        EXPECT_EQ(length, c.length) << c.bytes;
    }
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
