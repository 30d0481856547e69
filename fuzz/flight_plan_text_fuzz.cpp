// What the user types as route, squawk, cruise altitude and numbers: every reader answers, and
// what it answers has its promised form; a cleaned route is always valid UTF-8.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>

#include "connect/cruise_altitude.h"
#include "support/number_text.h"
#include "support/text.h"
#include "support/utf8_text.h"
#include "uplink/flight_plan_text.h"

namespace {

std::size_t characters(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < text.size(); ++count) {
        std::size_t length = 0;
        tarvel::decode_utf8_at(text, pos, length);
        pos += length;
    }
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    const std::string route = tarvel::sanitize_flightplan_route(text);
    if (route.empty() || characters(route) > tarvel::MAX_ROUTE_LENGTH ||
        route != tarvel::trim(route) || !tarvel::is_valid_utf8(route)) {
        std::abort();
    }

    const std::string squawk = tarvel::validate_and_pad_squawk_code(text);
    if (squawk.size() != 4 || squawk.find_first_not_of("0123456789") != std::string::npos) {
        std::abort();
    }

    const auto cruise = tarvel::parse_cruise_altitude(text);
    const auto entry = tarvel::read_cruise_altitude(text);
    if (entry.altitude_ft && entry.error) {
        std::abort();
    }
    (void)cruise;

    if (auto whole = tarvel::parse_whole_number(text)) {
        if (tarvel::parse_whole_number(std::to_string(*whole)) != whole) {
            std::abort();
        }
    }
    auto decimal = tarvel::parse_decimal_number(text);
    if (const double* value = std::get_if<double>(&decimal)) {
        if (!std::isfinite(*value) && text.find_first_of("0123456789") == std::string::npos) {
            std::abort();  // no digits, no number
        }
    } else if (std::get<std::string>(decimal).empty()) {
        std::abort();
    }
    return 0;
}
