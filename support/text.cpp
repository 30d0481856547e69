#include "support/text.h"

#include "support/utf8_text.h"

#include <cstdio>

namespace tarvel {

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string trim(std::string_view text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && is_space(text[begin])) {
        ++begin;
    }
    while (end > begin && is_space(text[end - 1])) {
        --end;
    }
    return std::string(text.substr(begin, end - begin));
}

std::string to_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

std::string to_upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return out;
}

bool starts_with(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

bool looks_like_airport_code(std::string_view text) {
    if (text.size() < 3 || text.size() > 4) {
        return false;
    }
    for (char c : text) {
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) {
            return false;
        }
    }
    return true;
}

std::string first_characters(std::string_view text, size_t count) {
    size_t pos = 0;
    for (size_t seen = 0; pos < text.size() && seen < count; ++seen) {
        size_t length = 1;
        decode_utf8_at(text, pos, length);
        pos += length;
    }
    return std::string(text.substr(0, pos));
}

std::string format_fixed(double value, int decimals) {
    char buffer[64];
    int n = std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    if (n < 0) {
        return {};
    }
    if (static_cast<size_t>(n) < sizeof buffer) {
        return std::string(buffer, static_cast<size_t>(n));
    }
    std::string big(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(big.data(), big.size(), "%.*f", decimals, value);
    big.resize(static_cast<size_t>(n));
    return big;
}

}  // namespace tarvel
