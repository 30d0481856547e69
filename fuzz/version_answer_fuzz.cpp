// The launcher's update answer: the body of the version request read as the launcher reads it,
// its release numbers against a plain reading of the same text, the order of releases (each
// release equal to itself, the order turned round when the two are swapped, no circles), and
// the download address that may go to the browser.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <nlohmann/json.hpp>

#include "apps/launcher/update/download_url.h"
#include "apps/launcher/update/versions.h"

namespace {

using tarvel::launcher::compare_versions;
using tarvel::launcher::is_web_download_url;
using tarvel::launcher::parse_version;

// Whole numbers separated by points, each fitting a long long; {0, 0, 0} for anything else.
std::vector<long long> plain_version(std::string_view text) {
    std::vector<long long> numbers;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = std::min(text.find('.', start), text.size());
        const std::string_view piece = text.substr(start, dot - start);
        long long value = 0;
        const bool digits_only =
            !piece.empty() &&
            std::all_of(piece.begin(), piece.end(), [](char c) { return c >= '0' && c <= '9'; });
        const auto read = std::from_chars(piece.data(), piece.data() + piece.size(), value);
        if (!digits_only || read.ec != std::errc() || read.ptr != piece.data() + piece.size()) {
            return {0, 0, 0};
        }
        numbers.push_back(value);
        if (dot == text.size()) {
            return numbers;
        }
        start = dot + 1;
    }
}

int plain_order(std::string_view a, std::string_view b) {
    const std::vector<long long> left = plain_version(a);
    const std::vector<long long> right = plain_version(b);
    return left < right ? -1 : (right < left ? 1 : 0);
}

void check_version(std::string_view text) {
    if (parse_version(text) != plain_version(text)) {
        std::abort();
    }
}

void check_order(std::string_view a, std::string_view b) {
    const int order = compare_versions(a, b);
    if (order < -1 || order > 1 || order != -compare_versions(b, a) ||
        compare_versions(a, a) != 0 || order != plain_order(a, b)) {
        std::abort();
    }
}

bool starts_with_lower(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) {
            return false;
        }
    }
    return true;
}

// A taken address is a web address without blanks or control characters, with a host.
void check_download_url(std::string_view url) {
    if (!is_web_download_url(url)) {
        return;
    }
    const bool clean = std::none_of(url.begin(), url.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte <= 0x20 || byte == 0x7F;
    });
    const std::size_t scheme = starts_with_lower(url, "https://")  ? 8
                               : starts_with_lower(url, "http://") ? 7
                                                                   : 0;
    if (!clean || scheme == 0 || url.size() == scheme ||
        url.find_first_of("/?#", scheme) == scheme) {
        std::abort();
    }
}

// The text of a key when it is a string, as the launcher takes it; empty otherwise.
std::string text_field(const nlohmann::json& answer, const char* key) {
    if (answer.is_object()) {
        const auto found = answer.find(key);
        if (found != answer.end() && found->is_string()) {
            return found->get<std::string>();
        }
    }
    return {};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    // The input as the answer's body.
    const nlohmann::json answer = nlohmann::json::parse(input, nullptr, false);
    if (!answer.is_discarded()) {
        const std::string latest = text_field(answer, "latest_version");
        const std::string url = text_field(answer, "download_url");
        check_version(latest);
        check_order("3.2.0", latest);
        check_download_url(url);
    }

    // The input as lines: release numbers and addresses, in pairs and threes.
    std::vector<std::string_view> lines;
    for (std::size_t start = 0; start <= input.size() && lines.size() < 3;) {
        const std::size_t end = std::min(input.find('\n', start), input.size());
        lines.push_back(input.substr(start, end - start));
        start = end + 1;
    }
    for (const std::string_view line : lines) {
        check_version(line);
        check_download_url(line);
    }
    check_download_url(input);
    if (lines.size() >= 2) {
        check_order(lines[0], lines[1]);
    }
    if (lines.size() == 3) {
        const int ab = compare_versions(lines[0], lines[1]);
        const int bc = compare_versions(lines[1], lines[2]);
        const int ac = compare_versions(lines[0], lines[2]);
        if ((ab <= 0 && bc <= 0 && ac > 0) || (ab >= 0 && bc >= 0 && ac < 0)) {
            std::abort();
        }
    }
    return 0;
}
