#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tarvel {

// The character that stands in for bytes that are not UTF-8.
inline constexpr char32_t REPLACEMENT_CHARACTER = 0xFFFD;

// Decodes the UTF-8 sequence at `pos` strictly: overlong forms (C0, C1, E0 80..9F, F0 80..8F),
// surrogates and code points above U+10FFFF are invalid. An invalid or cut sequence gives
// REPLACEMENT_CHARACTER with `length` set to the bytes it spoils (at least one), so a reader
// moves on past it; a valid one gives its code point and byte count.
char32_t decode_utf8_at(std::string_view text, std::size_t pos, std::size_t& length);

bool is_valid_utf8(std::string_view text);

// `text` with every invalid sequence replaced by U+FFFD, so that it can be printed and sent as
// JSON without failing or passing on raw bytes. Valid text comes back unchanged.
std::string valid_utf8(std::string_view text);

}  // namespace tarvel
