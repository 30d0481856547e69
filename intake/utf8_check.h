#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tarvel {

// Simulator text must be strict UTF-8; this is the error for bytes that are not.
class Utf8Error : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Nothing when `bytes` are valid UTF-8 (no overlong forms, no surrogates, nothing above
// U+10FFFF); otherwise the reason in words, naming the first bad byte and its position.
std::optional<std::string> utf8_error(std::string_view bytes);

// Throws Utf8Error with that reason when `bytes` are not valid UTF-8.
void require_utf8(std::string_view bytes);

}  // namespace tarvel
