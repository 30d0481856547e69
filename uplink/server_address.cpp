#include "uplink/server_address.h"

#include "support/text.h"

namespace tarvel {

std::string normalize_server_url(const std::string& text, const std::string& default_scheme) {
    std::string url = text;
    if (!starts_with(url, "http://") && !starts_with(url, "https://")) {
        url = default_scheme + url;
    }
    while (!url.empty() && url.back() == '/') {
        url.pop_back();
    }
    return url;
}

}  // namespace tarvel
