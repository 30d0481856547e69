#include "tools/standin/api_keys.h"

#include <fstream>
#include <stdexcept>

#include "support/text.h"

namespace tarvel::standin {

std::vector<std::string> load_api_keys(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read the API key file " + file.string());
    }
    std::vector<std::string> keys;
    std::string line;
    while (std::getline(in, line)) {
        std::string key = trim(line);
        if (!key.empty() && key.front() != '#') {
            keys.push_back(std::move(key));
        }
    }
    return keys;
}

}  // namespace tarvel::standin
