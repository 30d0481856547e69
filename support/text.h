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

}  // namespace tarvel
