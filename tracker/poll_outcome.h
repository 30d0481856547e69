#pragma once

#include <optional>
#include <string>

namespace tarvel::kestrow {

// How the service's traffic polls fare lately; the poll thread publishes it whole after each.
struct PollOutcome {
    int consecutive_failures = 0;    // polls without an accepted answer since the last one
    long last_status = 0;            // the last failed poll's status; 0: no reply at all
    double last_success_time = 0.0;  // when an answer was last accepted; 0: none yet

    bool operator==(const PollOutcome&) const = default;
};

// The outcome after one more poll: accepted at `now`, or failed with `status` (0: no reply).
PollOutcome after_accepted_poll(PollOutcome outcome, double now);
PollOutcome after_failed_poll(PollOutcome outcome, long status);

// The stripe's status text while polls fail, with its colour (a toolkit colour name):
// "Invalid API key" (401, 403), "Service unreachable" (no reply), else the age of the last
// accepted answer. Nothing while the last poll was accepted.
struct PollStatusText {
    std::string text;
    std::string colour;
};
std::optional<PollStatusText> poll_failure_status(const PollOutcome& outcome, double now);

}  // namespace tarvel::kestrow
