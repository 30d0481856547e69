#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tarvel::standin {

// The API keys of a key file: one key a line, surrounding blanks removed; blank lines and lines
// starting with "#" are skipped. Throws std::runtime_error when the file cannot be read.
std::vector<std::string> load_api_keys(const std::filesystem::path& file);

}  // namespace tarvel::standin
