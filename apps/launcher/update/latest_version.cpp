#include "apps/launcher/update/latest_version.h"

#include "uplink/http_session.h"
#include "uplink/server_address.h"

namespace tarvel::launcher {

std::string version_check_url(const std::string& server_url) {
    return normalize_server_url(server_url, "https://") + "/api/client/version";
}

std::optional<nlohmann::json> get_latest_version(const std::string& server_url,
                                                 const std::string& variant, double timeout_s) {
    QueryParams query;
    if (!variant.empty()) {
        query.emplace_back("variant", variant);
    }
    const HttpReply reply = http_get_once(version_check_url(server_url), query, timeout_s);
    if (reply.status != 200) {
        return std::nullopt;
    }
    nlohmann::json body = nlohmann::json::parse(reply.body, nullptr, /*allow_exceptions=*/false);
    if (body.is_discarded()) {
        return std::nullopt;
    }
    return body;
}

}  // namespace tarvel::launcher
