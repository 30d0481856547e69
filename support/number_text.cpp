#include "support/number_text.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "support/text.h"

namespace tarvel {
namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// True when `text` is digits with at most one point and at least one digit, then an optional
// exponent with digits. Checked by hand so that forms from_chars would also take ("inf",
// "nan", hexadecimal) are refused.
bool is_plain_decimal(std::string_view text) {
    size_t i = 0;
    size_t digits = 0;
    while (i < text.size() && is_digit(text[i])) {
        ++i;
        ++digits;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && is_digit(text[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0) {
        return false;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            ++i;
        }
        size_t exponent_digits = 0;
        while (i < text.size() && is_digit(text[i])) {
            ++i;
            ++exponent_digits;
        }
        if (exponent_digits == 0) {
            return false;
        }
    }
    return i == text.size();
}

}  // namespace

std::optional<long long> parse_whole_number(std::string_view text) {
    const std::string trimmed = trim(text);
    std::string_view digits = trimmed;
    bool negative = false;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty()) {
        return std::nullopt;
    }
    for (char c : digits) {
        if (!is_digit(c)) {
            return std::nullopt;
        }
    }
    // Parsed as unsigned so that the most negative value and overflow are both handled here.
    unsigned long long magnitude = 0;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    if (error != std::errc() || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    constexpr unsigned long long max_positive = 9'223'372'036'854'775'807ULL;
    if (magnitude > max_positive + (negative ? 1 : 0)) {
        return std::nullopt;
    }
    if (negative) {
        return magnitude == max_positive + 1 ? (-static_cast<long long>(max_positive) - 1)
                                             : -static_cast<long long>(magnitude);
    }
    return static_cast<long long>(magnitude);
}

std::optional<long long> parse_digits(std::string_view text, long long max_value) {
    if (text.empty()) {
        return std::nullopt;
    }
    long long value = 0;
    for (char c : text) {
        if (!is_digit(c)) {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
        // Checked at every digit, so that a long text cannot overflow.
        if (value > max_value) {
            return std::nullopt;
        }
    }
    return value;
}

std::variant<double, std::string> parse_decimal_number(std::string_view text) {
    const std::string trimmed = trim(text);
    std::string_view body = trimmed;
    bool negative = false;
    if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
        negative = body.front() == '-';
        body.remove_prefix(1);
    }
    if (!is_plain_decimal(body)) {
        return "'" + trimmed + "' is not a number";
    }
    double value = 0.0;
    const auto [end, error] = std::from_chars(body.data(), body.data() + body.size(), value);
    // Too large and too small for a double alike: no position or speed needs such a number.
    if (error != std::errc() || end != body.data() + body.size() || !std::isfinite(value)) {
        return "'" + trimmed + "' is out of range";
    }
    return negative ? -value : value;
}

}  // namespace tarvel
