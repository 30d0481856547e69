#include "tracker/poll_outcome.h"

#include <algorithm>
#include <cmath>

namespace tarvel::kestrow {

namespace {

constexpr const char* FAILURE_COLOUR = "red";

// "12 s", "5 min", "3 h": whole units, coarser as the answer gets older.
std::string age_text(double seconds) {
    const long whole = static_cast<long>(std::floor(std::max(0.0, seconds)));
    if (whole < 120) {
        return std::to_string(whole) + " s";
    }
    if (whole < 2 * 3600) {
        return std::to_string(whole / 60) + " min";
    }
    return std::to_string(whole / 3600) + " h";
}

}  // namespace

PollOutcome after_accepted_poll(PollOutcome outcome, double now) {
    outcome.consecutive_failures = 0;
    outcome.last_status = 0;
    outcome.last_success_time = now;
    return outcome;
}

PollOutcome after_failed_poll(PollOutcome outcome, long status) {
    ++outcome.consecutive_failures;
    outcome.last_status = status;
    return outcome;
}

std::optional<PollStatusText> poll_failure_status(const PollOutcome& outcome, double now) {
    if (outcome.consecutive_failures == 0) {
        return std::nullopt;
    }
    if (outcome.last_status == 401 || outcome.last_status == 403) {
        return PollStatusText{"Invalid API key", FAILURE_COLOUR};
    }
    if (outcome.last_status == 0) {
        return PollStatusText{"Service unreachable", FAILURE_COLOUR};
    }
    if (outcome.last_success_time <= 0.0) {
        return PollStatusText{"No answer accepted yet", FAILURE_COLOUR};
    }
    return PollStatusText{"Last answer " + age_text(now - outcome.last_success_time) + " ago",
                          FAILURE_COLOUR};
}

}  // namespace tarvel::kestrow
