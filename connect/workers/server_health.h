#pragma once

#include <optional>
#include <string>

namespace tarvel {

class HttpSession;

// What one periodic health request found out, in the words the panel shows.
struct ServerHealth {
    bool online = false;
    // "OK (uptime: 3600s)", "Health check error: 503" or "Server unreachable: {error}".
    std::string status;
    // A line for the status log, for a reply that holds the service's own log output.
    std::optional<std::string> log_line;

    bool operator==(const ServerHealth&) const = default;
};

// Sends GET /api/health through `session` to `server_url` (the normalised base address) and
// words the answer. Blocks for up to the session's time-out; call it off the user-interface
// thread.
ServerHealth check_server_health(HttpSession& session, const std::string& server_url);

}  // namespace tarvel
