#include "connect/workers/server_health.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "support/text.h"
#include "uplink/http_session.h"

namespace tarvel {

namespace {

constexpr std::size_t UNREACHABLE_DETAIL_CHARS = 50;
constexpr std::size_t LOG_SNIFF_CHARS = 200;
// Far beyond any real uptime; keeps the whole-seconds conversion defined.
constexpr double MAX_UPTIME_S = 1e15;

ServerHealth unreachable(const std::string& error) {
    return ServerHealth{false,
                        "Server unreachable: " + first_characters(error, UNREACHABLE_DETAIL_CHARS),
                        std::nullopt};
}

}  // namespace

ServerHealth check_server_health(HttpSession& session, const std::string& server_url) {
    const std::string url = server_url + "/api/health";
    const HttpReply reply = session.get(url);
    if (!reply.has_reply()) {
        return unreachable(reply.error);
    }
    if (reply.status != 200) {
        return ServerHealth{false, "Health check error: " + std::to_string(reply.status),
                            std::nullopt};
    }

    const auto body = nlohmann::json::parse(reply.body, nullptr, /*allow_exceptions=*/false);
    std::optional<double> uptime_s;
    if (body.is_object()) {
        const auto it = body.find("uptime_seconds");
        if (it == body.end() || it->is_null()) {
            uptime_s = 0.0;
        } else if (it->is_number()) {
            uptime_s = it->get<double>();
        }
    }
    if (!uptime_s || !std::isfinite(*uptime_s) || std::fabs(*uptime_s) > MAX_UPTIME_S) {
        ServerHealth failed = unreachable("health reply without a readable uptime for url: " + url);
        // A misconfigured deployment answers with its own log output instead of JSON.
        if (first_characters(reply.body, LOG_SNIFF_CHARS).find("INFO:") != std::string::npos) {
            failed.log_line = "ERROR: GET /api/health returned server logs in response!";
        }
        return failed;
    }
    const auto rounded = static_cast<long long>(std::nearbyint(*uptime_s));
    return ServerHealth{true, "OK (uptime: " + std::to_string(rounded) + "s)", std::nullopt};
}

}  // namespace tarvel
