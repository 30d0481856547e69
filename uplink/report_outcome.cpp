#include "uplink/report_outcome.h"

namespace tarvel {

std::string request_failure_reason(const HttpReply& reply) {
    if (!reply.has_reply()) {
        return reply.error.empty() ? std::string("no reply") : reply.error;
    }
    std::string reason = std::to_string(reply.status);
    if (!reply.reason.empty()) {
        reason += " " + reply.reason;
    }
    return reason;
}

bool flight_plan_worth_resending(const HttpReply& reply) {
    return !reply.has_reply() || reply.status >= 500 || reply.status == 408 || reply.status == 429;
}

}  // namespace tarvel
