#include "tracker/float_text.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace tarvel::kestrow {

std::string format_float(double value) {
    if (std::isnan(value)) {
        return "nan";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-inf" : "inf";
    }
    // Shortest round-trip text in each notation; the notation is chosen by the decimal
    // exponent, not by which text is shorter, so that 100000.0 does not turn into 1e+05.
    char buffer[64];
    const double magnitude = std::fabs(value);
    const bool plain = magnitude == 0.0 || (magnitude >= 1e-4 && magnitude < 1e16);
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                plain ? std::chars_format::fixed : std::chars_format::scientific);
    std::string text(buffer, result.ec == std::errc() ? result.ptr : buffer);
    if (text.find_first_of(".e") == std::string::npos) {
        text += ".0";
    }
    return text;
}

}  // namespace tarvel::kestrow
