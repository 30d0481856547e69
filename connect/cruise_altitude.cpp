#include "connect/cruise_altitude.h"

#include <limits>

#include "support/number_text.h"
#include "support/text.h"

namespace tarvel {
namespace {

constexpr long long MAX_FEET = std::numeric_limits<int>::max();

std::string absolute_text(long long value) {
    // Only called with values inside +-MAX_FEET, so the negation cannot overflow.
    return std::to_string(value < 0 ? -value : value);
}

}  // namespace

CruiseAltitudeReading read_cruise_altitude(std::string_view entry_text) {
    const std::string text = trim(entry_text);
    if (text.empty()) {
        return {};
    }

    if (starts_with(to_upper(text), "FL")) {
        const auto level = parse_whole_number(std::string_view(text).substr(2));
        if (!level || *level > MAX_FEET / 100 || *level < -MAX_FEET / 100) {
            return {std::nullopt,
                    "Error: Invalid FL notation '" + text + "'. Use format FL### (e.g., FL300)",
                    std::nullopt};
        }
        if (*level < 0) {
            const std::string corrected = "FL" + absolute_text(*level);
            return {std::nullopt,
                    "Error: Invalid FL notation '" + text + "'. Must be positive. Corrected to " +
                        corrected,
                    corrected};
        }
        return {static_cast<int>(*level * 100), std::nullopt, std::nullopt};
    }

    const auto feet = parse_whole_number(text);
    if (!feet || *feet > MAX_FEET || *feet < -MAX_FEET) {
        return {std::nullopt,
                "Error: Invalid cruise altitude '" + text +
                    "'. Must be a number or FL notation (e.g., 30000 or FL300)",
                std::nullopt};
    }
    if (*feet < 0) {
        const std::string corrected = absolute_text(*feet);
        return {std::nullopt,
                "Error: Invalid cruise altitude '" + text +
                    "'. Must be a positive number. Corrected to " + corrected,
                corrected};
    }
    return {static_cast<int>(*feet), std::nullopt, std::nullopt};
}

}  // namespace tarvel
