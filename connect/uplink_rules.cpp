#include "connect/uplink_rules.h"

#include <QChar>
#include <QString>

#include "connect/number_text.h"

namespace tarvel::uplink_rules {

namespace {
constexpr const char* NO_ROUTE = "NO DATA";
constexpr size_t MAX_ROUTE_CHARACTERS = 500;

bool kept_in_route(char32_t c) {
    return QChar::isLetterOrNumber(c) || QChar::isSpace(c) || c == U'.' || c == U'/';
}
}  // namespace

std::string validate_and_pad_squawk_code(const std::optional<std::string>& squawk) {
    if (!squawk) {
        return "0000";
    }
    const auto number = parse_whole_number(*squawk);
    if (!number || *number < 0 || *number > 9999) {
        return "0000";
    }
    std::string digits = std::to_string(*number);
    return std::string(4 - digits.size(), '0') + digits;
}

std::string sanitize_flightplan_route(const std::optional<std::string>& route) {
    if (!route || route->empty()) {
        return NO_ROUTE;
    }
    // Counted and filtered by code point, so that a route in any script keeps whole letters.
    std::u32string points = QString::fromStdString(*route).toStdU32String();
    if (points.size() > MAX_ROUTE_CHARACTERS) {
        points.resize(MAX_ROUTE_CHARACTERS);
    }
    std::u32string kept;
    for (char32_t c : points) {
        if (kept_in_route(c)) {
            kept.push_back(c);
        }
    }
    size_t begin = 0;
    size_t end = kept.size();
    while (begin < end && QChar::isSpace(kept[begin])) {
        ++begin;
    }
    while (end > begin && QChar::isSpace(kept[end - 1])) {
        --end;
    }
    if (begin == end) {
        return NO_ROUTE;
    }
    return QString::fromStdU32String(kept.substr(begin, end - begin)).toStdString();
}

}  // namespace tarvel::uplink_rules
