#pragma once

#include <string>

namespace tarvel {

// A number as a query parameter: the shortest text that reads back as the same value, always
// with a decimal point or exponent ("0.0", "12500.0", "47.123456").
std::string query_number(double value);

}  // namespace tarvel
