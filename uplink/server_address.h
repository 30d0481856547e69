#pragma once

#include <string>

namespace tarvel {

// A base address as the user typed it, made usable: `default_scheme` ("http://" or "https://",
// or empty for none) is put in front unless the text already begins with "http://" or
// "https://" (exact lower-case test), and every trailing "/" is removed, so that endpoint paths
// can be appended without a doubled slash.
std::string normalize_server_url(const std::string& text, const std::string& default_scheme);

}  // namespace tarvel
