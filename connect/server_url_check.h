#pragma once

#include <optional>
#include <string>

namespace tarvel {

// Why a typed server address cannot be used, or nothing when it can. The text is trimmed; it
// may leave out the scheme (the client then adds one). Accepted: "http" or "https" in any
// letter case, a host name or IPv4 address or bracketed IPv6 address, an optional port from 1
// to 65535, and any path. The reason is worded for the user, e.g. "unknown scheme 'ftp'".
std::optional<std::string> server_url_problem(const std::string& url);

// The address with its scheme in lower case ("HTTPS://Host" gives "https://Host"), since the
// client recognises only the lower-case forms.
std::string with_lower_case_scheme(const std::string& url);

}  // namespace tarvel
