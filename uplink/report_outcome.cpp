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

void ReportOutcomeBoard::record_report(const HttpReply& reply) {
    std::lock_guard lock(mutex_);
    if (reply.ok()) {
        outcome_.consecutive_failures = 0;
        outcome_.last_failure.clear();
        return;
    }
    ++outcome_.consecutive_failures;
    outcome_.last_failure = request_failure_reason(reply);
}

void ReportOutcomeBoard::set_flight_plan(FlightPlanState state) {
    std::lock_guard lock(mutex_);
    outcome_.flight_plan = state;
    ++outcome_.flight_plan_attempts;
}

ReportOutcome ReportOutcomeBoard::current() const {
    std::lock_guard lock(mutex_);
    return outcome_;
}

}  // namespace tarvel
