#pragma once

#include <string_view>
#include <vector>

namespace tarvel::launcher {

// A release number as the list of its whole numbers: "3.10.0" is {3, 10, 0}. Any text that is
// not whole numbers separated by points (an empty piece, "0-beta", letters, a sign, a number
// too large) gives {0, 0, 0}.
std::vector<long long> parse_version(std::string_view text);

// -1 when `a` is the older release, 1 when it is the newer, 0 when equal. The lists are
// compared from the left; when one is the beginning of the other, the shorter is the older, so
// 3.2 is older than 3.2.0 and 3.10.0 is newer than 3.2.0.
int compare_versions(std::string_view a, std::string_view b);

}  // namespace tarvel::launcher
