#include "support/repeat_limiter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace tarvel {
namespace {

using ::testing::ElementsAre;

struct Printed {
    std::vector<std::string> lines;
    RepeatLimiter::Print sink() {
        return [this](const std::string& line) { lines.push_back(line); };
    }
};

TEST(RepeatLimiterTest, PassesAFewLinesPerWindowThenCountsTheRest) {
    ManualClock clock;
    Printed out;
    RepeatLimiter limiter(out.sink(), clock, 3, 1.0);
    for (int i = 0; i < 1000; ++i) {
        limiter.print("Error receiving UDP data", "bad " + std::to_string(i));
        clock.advance(0.0005);
    }
    EXPECT_THAT(out.lines, ElementsAre("bad 0", "bad 1", "bad 2"));
    clock.advance(0.6);
    EXPECT_TRUE(limiter.print("Error receiving UDP data", "bad again"));
    EXPECT_THAT(out.lines,
                ElementsAre("bad 0", "bad 1", "bad 2",
                            RepeatLimiter::dropped_line("Error receiving UDP data", 997, 1.0),
                            "bad again"));
    EXPECT_NE(out.lines[3].find("997 more lines like this were dropped"), std::string::npos);
}

TEST(RepeatLimiterTest, KindsAreCountedApart) {
    ManualClock clock;
    Printed out;
    RepeatLimiter limiter(out.sink(), clock, 1, 1.0);
    EXPECT_TRUE(limiter.print("a", "a1"));
    EXPECT_FALSE(limiter.print("a", "a2"));
    EXPECT_TRUE(limiter.print("b", "b1"));
    EXPECT_FALSE(limiter.print("b", "b2"));
    EXPECT_THAT(out.lines, ElementsAre("a1", "b1"));
}

TEST(RepeatLimiterTest, TheCountAppearsOnceTheWindowIsOverEvenWithoutMoreLines) {
    ManualClock clock;
    Printed out;
    RepeatLimiter limiter(out.sink(), clock, 1, 1.0);
    limiter.print("k", "first");
    limiter.print("k", "second");
    limiter.flush_due();
    EXPECT_THAT(out.lines, ElementsAre("first"));
    clock.advance(1.0);
    limiter.flush_due();
    limiter.flush_due();
    EXPECT_THAT(out.lines, ElementsAre("first", RepeatLimiter::dropped_line("k", 1, 1.0)));
    EXPECT_NE(out.lines[1].find("1 more line like this was dropped"), std::string::npos);
    // The next line opens a new window and is not preceded by a second count.
    limiter.print("k", "third");
    EXPECT_THAT(out.lines.back(), "third");
    EXPECT_EQ(out.lines.size(), 3u);
}

TEST(RepeatLimiterTest, FlushAllReportsPendingCountsAtOnce) {
    ManualClock clock;
    Printed out;
    RepeatLimiter limiter(out.sink(), clock, 1, 10.0);
    limiter.print("k", "first");
    limiter.print("k", "second");
    limiter.print("k", "third");
    limiter.flush_all();
    limiter.flush_all();
    EXPECT_THAT(out.lines, ElementsAre("first", RepeatLimiter::dropped_line("k", 2, 10.0)));
}

TEST(RepeatLimiterTest, AClockSetBackOpensANewWindow) {
    ManualClock clock;
    Printed out;
    RepeatLimiter limiter(out.sink(), clock, 1, 1.0);
    limiter.print("k", "first");
    limiter.print("k", "dropped");
    clock.advance(-3600);
    EXPECT_TRUE(limiter.print("k", "after"));
    EXPECT_THAT(out.lines, ElementsAre("first", RepeatLimiter::dropped_line("k", 1, 1.0), "after"));
}

TEST(RepeatLimiterTest, ManyThreadsPrintWholeLinesAndLoseNoCount) {
    ManualClock clock;
    std::mutex mutex;
    std::vector<std::string> lines;
    RepeatLimiter limiter(
        [&](const std::string& line) {
            std::lock_guard lock(mutex);
            lines.push_back(line);
        },
        clock, 5, 1.0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 500; ++i) {
                limiter.print("k", "line");
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    limiter.flush_all();
    EXPECT_THAT(lines, ElementsAre("line", "line", "line", "line", "line",
                                   RepeatLimiter::dropped_line("k", 1995, 1.0)));
}

}  // namespace
}  // namespace tarvel
