#include "tracker/poll_outcome.h"

#include <gtest/gtest.h>

namespace tarvel::kestrow {
namespace {

constexpr double NOW = 1'700'000'000.0;

TEST(PollOutcome, TheStatusTellsWhyPollsFailOrHowOldTheLastAnswerIs) {
    struct Case {
        const char* name;
        PollOutcome outcome;
        std::optional<std::string> text;
    };
    const Case cases[] = {
        {"never polled", {}, std::nullopt},
        {"last poll accepted", {0, 0, NOW - 1.0}, std::nullopt},
        {"key refused", {3, 401, NOW - 30.0}, "Invalid API key"},
        {"forbidden", {1, 403, 0.0}, "Invalid API key"},
        {"no reply", {2, 0, NOW - 30.0}, "Service unreachable"},
        {"service error, answered 42.9 s ago", {5, 500, NOW - 42.9}, "Last answer 42 s ago"},
        {"service error, answered 10 min ago", {5, 503, NOW - 600.0}, "Last answer 10 min ago"},
        {"service error, answered 3 h ago", {5, 502, NOW - 3 * 3600.0}, "Last answer 3 h ago"},
        {"service error, never answered", {1, 500, 0.0}, "No answer accepted yet"},
    };
    for (const Case& c : cases) {
        const auto status = poll_failure_status(c.outcome, NOW);
        ASSERT_EQ(status.has_value(), c.text.has_value()) << c.name;
        if (status) {
            EXPECT_EQ(status->text, *c.text) << c.name;
            EXPECT_EQ(status->colour, "red") << c.name;
        }
    }
}

TEST(PollOutcome, FailuresCountUntilAnAnswerIsAccepted) {
    PollOutcome outcome = after_failed_poll(after_failed_poll({}, 0), 401);
    EXPECT_EQ(outcome, (PollOutcome{2, 401, 0.0}));
    outcome = after_accepted_poll(outcome, NOW);
    EXPECT_EQ(outcome, (PollOutcome{0, 0, NOW}));
    EXPECT_EQ(after_failed_poll(outcome, 500), (PollOutcome{1, 500, NOW}));
}

}  // namespace
}  // namespace tarvel::kestrow
