#pragma once

#include <mutex>
#include <string>

#include "uplink/http_session.h"

namespace tarvel {

// Where the connection's flight plan stands with the service.
enum class FlightPlanState {
    not_sent,    // the client has not started yet
    registered,  // the service accepted it
    pending,     // the service did not answer (or failed); it is sent again before a report
    refused,     // the service answered and refused it; sending it again would change nothing
};

// What the client's position reports have achieved lately, for a window to show.
struct ReportOutcome {
    int consecutive_failures = 0;  // failed reports since the last accepted one
    std::string last_failure;      // why the last one failed, e.g. "500 Internal Server Error"
    FlightPlanState flight_plan = FlightPlanState::not_sent;
    int flight_plan_attempts = 0;  // how often the plan was sent

    bool operator==(const ReportOutcome&) const = default;
};

// Why a request failed, in a few words: "{status} {reason}" when the service answered, the
// HTTP client's description otherwise.
std::string request_failure_reason(const HttpReply& reply);

// Whether a flight plan that failed with this reply may succeed when sent again: the service
// did not answer, or answered with a failure of its own (5xx, 408, 429).
bool flight_plan_worth_resending(const HttpReply& reply);

// The outcome, written by the send thread and read whole by any thread.
class ReportOutcomeBoard {
  public:
    void record_report(const HttpReply& reply);
    // The outcome of one more attempt to send the flight plan.
    void set_flight_plan(FlightPlanState state);
    ReportOutcome current() const;

  private:
    mutable std::mutex mutex_;
    ReportOutcome outcome_;
};

}  // namespace tarvel
