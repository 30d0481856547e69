#include "apps/launcher/update/download_url.h"

#include "support/text.h"

namespace tarvel::launcher {

bool is_web_download_url(std::string_view url) {
    for (unsigned char c : url) {
        if (c <= 0x20 || c == 0x7F) {
            return false;
        }
    }
    const std::string lower = to_lower(url);
    std::string_view rest;
    if (starts_with(lower, "https://")) {
        rest = url.substr(8);
    } else if (starts_with(lower, "http://")) {
        rest = url.substr(7);
    } else {
        return false;
    }
    // The host is what comes before the first "/", "?" or "#"; it must not be empty, nor only
    // user information.
    const std::size_t end = rest.find_first_of("/?#");
    const std::string_view authority = rest.substr(0, end);
    const std::size_t at = authority.rfind('@');
    const std::string_view host =
        at == std::string_view::npos ? authority : authority.substr(at + 1);
    return !host.empty() && host[0] != ':' && host.find('\\') == std::string_view::npos;
}

}  // namespace tarvel::launcher
