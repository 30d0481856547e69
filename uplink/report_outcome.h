#pragma once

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

// Why a request failed, in a few words: "{status} {reason}" ("500 Internal Server Error") when
// the service answered, the HTTP client's description otherwise.
std::string request_failure_reason(const HttpReply& reply);

// Whether a flight plan that failed with this reply may succeed when sent again: the service
// did not answer, or answered with a failure of its own (5xx, 408, 429).
bool flight_plan_worth_resending(const HttpReply& reply);

}  // namespace tarvel
