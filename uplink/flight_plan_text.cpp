#include "uplink/flight_plan_text.h"

#include <cwctype>
#include <limits>
#include <locale>

#include "support/number_text.h"
#include "support/text.h"
#include "support/utf8_text.h"

namespace tarvel {

namespace {

// Letters, digits and white space of every script are judged by the C library's Unicode
// tables, through a UTF-8 locale when the system has one.
const std::locale* unicode_locale() {
    static const std::locale* locale = []() -> const std::locale* {
        for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8", ".UTF-8"}) {
            try {
                return new std::locale(name);
            } catch (const std::exception&) {
            }
        }
        return nullptr;
    }();
    return locale;
}

bool is_kept_route_char(char32_t cp) {
    if (cp < 0x80) {
        char c = static_cast<char>(cp);
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '.' || c == '/' || is_space(c) || (cp >= 0x1C && cp <= 0x1F);
    }
    if (cp == 0xFFFD || cp > static_cast<char32_t>(std::numeric_limits<wchar_t>::max())) {
        return false;
    }
    wchar_t wc = static_cast<wchar_t>(cp);
    if (const std::locale* locale = unicode_locale()) {
        return std::isalnum(wc, *locale) || std::isspace(wc, *locale);
    }
    // Without Unicode tables, keep the letter blocks from Latin-1 upward but not the
    // punctuation and symbols of Latin-1.
    return cp >= 0xC0 && cp != 0xD7 && cp != 0xF7;
}

}  // namespace

std::string sanitize_flightplan_route(const std::optional<std::string>& route) {
    if (!route || route->empty()) {
        return "NO DATA";
    }
    std::string text = first_characters(*route, MAX_ROUTE_LENGTH);
    std::string kept;
    for (size_t pos = 0; pos < text.size();) {
        size_t length = 1;
        char32_t cp = decode_utf8_at(text, pos, length);
        if (is_kept_route_char(cp)) {
            kept.append(text, pos, length);
        }
        pos += length;
    }
    std::string cleaned = trim(kept);
    return cleaned.empty() ? "NO DATA" : cleaned;
}

std::string validate_and_pad_squawk_code(const std::optional<std::string>& squawk) {
    if (!squawk) {
        return "0000";
    }
    std::string text = trim(*squawk);
    auto number = parse_whole_number(text);
    if (!number || *number < 0 || *number > 9999) {
        return "0000";
    }
    std::string digits = std::to_string(*number);
    return std::string(4 - digits.size(), '0') + digits;
}

CruiseAltitudeParse parse_cruise_altitude(const std::string& text) {
    std::string value = to_upper(trim(text));
    CruiseAltitudeParse result;
    if (starts_with(value, "FL")) {
        result.flight_level = true;
        // "FL 300" reads like "FL300": blanks after the letters are not part of the number.
        auto level = parse_whole_number(trim(value.substr(2)));
        if (level && *level >= -20'000'000 && *level <= 20'000'000) {
            result.feet = static_cast<int>(*level * 100);
        }
        return result;
    }
    auto feet = parse_whole_number(value);
    if (feet && *feet >= std::numeric_limits<int>::min() &&
        *feet <= std::numeric_limits<int>::max()) {
        result.feet = static_cast<int>(*feet);
    }
    return result;
}

}  // namespace tarvel
