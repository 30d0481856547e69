#include "support/utf8_text.h"

#include <gtest/gtest.h>

namespace tarvel {
namespace {

TEST(Utf8Text, InvalidSequencesAreReplacedAndValidTextIsKept) {
    const std::string fffd = "\xEF\xBF\xBD";
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "plain"},
        {"Z\u00fcrich \u6771\u4eac \U0001F600", "Z\u00fcrich \u6771\u4eac \U0001F600"},
        {fffd, fffd},                          // a real U+FFFD stays as it is
        {"caf\xe9", "caf" + fffd},             // Latin-1 "é"
        {"\xff", fffd},                        // never a UTF-8 byte
        {"\xC0\x80", fffd + fffd},             // overlong NUL
        {"\xC1\xA9", fffd + fffd},             // overlong "i"
        {"\xE0\x80\xAF", fffd + fffd + fffd},  // overlong "/"
        {"\xE0\x9F\xBF", fffd + fffd + fffd},  // overlong, three bytes
        {"\xF0\x8F\xBF\xBF", fffd + fffd + fffd + fffd},
        {"\xED\xA0\x80", fffd + fffd + fffd},             // surrogate
        {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},  // above U+10FFFF
        {"ab\xE2\x82", "ab" + fffd},                      // cut at the end
        {"\xE2\x82x", fffd + "x"},                        // cut by an ASCII byte
        {"\x80x", fffd + "x"},                            // a lone continuation byte
    };
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(valid_utf8(input), expected) << input;
        EXPECT_TRUE(is_valid_utf8(valid_utf8(input))) << input;
        EXPECT_EQ(is_valid_utf8(input), input == expected) << input;
    }
}

}  // namespace
}  // namespace tarvel
