#pragma once

#include <string>
#include <string_view>

namespace tarvel {

// White space as the suite's text rules mean it: blank, tab, line feed, carriage return,
// vertical tab and form feed.
bool is_space(char c);
std::string trim(std::string_view text);
// Lower-cases ASCII letters only; other bytes pass unchanged.
std::string to_lower(std::string_view text);
std::string to_upper(std::string_view text);
bool starts_with(std::string_view text, std::string_view prefix);
// Whether `text` has the form of an airport code: three or four of A-Z and 0-9.
bool looks_like_airport_code(std::string_view text);
// The first `count` characters of UTF-8 text (not bytes), so an excerpt never ends in half a
// character; an invalid sequence counts as one character (decode_utf8_at says how long).
std::string first_characters(std::string_view text, size_t count);
// `value` with exactly `decimals` digits after the point, as printf's "%.Nf" writes it.
std::string format_fixed(double value, int decimals);
// "True" or "False", as the console lines write flags.
inline const char* flag_text(bool value) {
    return value ? "True" : "False";
}

}  // namespace tarvel
