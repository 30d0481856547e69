#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace tarvel::launcher {

// How long the launcher waits for the service's answer, seconds.
inline constexpr double UPDATE_CHECK_TIMEOUT_S = 10.0;

// "{server}/api/client/version": the server address with a scheme ("https://" when it has
// none) and without any trailing "/".
std::string version_check_url(const std::string& server_url);

// Asks GET /api/client/version (with `variant` as query parameter when not empty), without an
// API key. The answer's JSON body when the status is 200; nothing on any other status, a
// time-out, a network failure or a body that is not JSON. Blocks for up to `timeout_s`; any
// thread.
std::optional<nlohmann::json> get_latest_version(const std::string& server_url,
                                                 const std::string& variant = "beta",
                                                 double timeout_s = UPDATE_CHECK_TIMEOUT_S);

}  // namespace tarvel::launcher
