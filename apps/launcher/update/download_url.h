#pragma once

#include <string_view>

namespace tarvel::launcher {

// Whether a download address from the service may be handed to the browser: an http or https
// URL with a host and no blanks or control characters. Anything else (file:, javascript:, a
// custom scheme, a bare path) could start another handler or open a local file, and is never
// opened.
bool is_web_download_url(std::string_view url);

}  // namespace tarvel::launcher
