#pragma once

#include <string>

namespace tarvel {

// A fresh random (version 4) UUID as 32 lower-case hex digits without hyphens. Throws
// std::runtime_error when the system's random source fails.
std::string random_uuid4_hex();

}  // namespace tarvel
