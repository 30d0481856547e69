#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace tarvel {

// Numbers as users type them into entries. Blanks around the number are ignored;
// nothing else is: no thousands separators, no "inf" or "nan".

// A whole decimal number: an optional sign and ASCII digits. Nothing when the text is not one,
// or when it does not fit in 64 bits.
std::optional<long long> parse_whole_number(std::string_view text);

// Decimal digits and nothing else (leading zeros allowed; no sign, no blanks), as ports and
// geometry strings are written. Nothing when the text is empty, holds anything else or its
// value is above `max_value`.
std::optional<long long> parse_digits(std::string_view text, long long max_value);

// A decimal number with an optional sign, fraction and exponent ("-12.5", ".5", "1e3").
// On failure: a short description that names the offending text, e.g. "'abc' is not a number".
std::variant<double, std::string> parse_decimal_number(std::string_view text);

}  // namespace tarvel
