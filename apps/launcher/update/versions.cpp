#include "apps/launcher/update/versions.h"

#include <algorithm>
#include <limits>

namespace tarvel::launcher {

std::vector<long long> parse_version(std::string_view text) {
    const std::vector<long long> not_a_version{0, 0, 0};
    std::vector<long long> numbers;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = text.find('.', start);
        const std::string_view piece = text.substr(
            start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        if (piece.empty()) {
            return not_a_version;
        }
        long long value = 0;
        for (char c : piece) {
            if (c < '0' || c > '9') {
                return not_a_version;
            }
            if (value > (std::numeric_limits<long long>::max() - (c - '0')) / 10) {
                return not_a_version;
            }
            value = value * 10 + (c - '0');
        }
        numbers.push_back(value);
        if (dot == std::string_view::npos) {
            return numbers;
        }
        start = dot + 1;
    }
}

int compare_versions(std::string_view a, std::string_view b) {
    const std::vector<long long> left = parse_version(a);
    const std::vector<long long> right = parse_version(b);
    if (std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end())) {
        return -1;
    }
    if (std::lexicographical_compare(right.begin(), right.end(), left.begin(), left.end())) {
        return 1;
    }
    return 0;
}

}  // namespace tarvel::launcher
