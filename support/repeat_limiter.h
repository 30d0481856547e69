#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "support/clock.h"

namespace tarvel {

// Keeps a flood of one kind of line (an error per garbage datagram, a failure per retry) from
// filling the console or a log: per kind, at most `lines_per_window` lines pass in each window
// of `window_s` seconds; the rest are counted, and when the window is over one line says how
// many were dropped. A window starts with the first line of its kind and ends `window_s` later.
// A kind is a fixed text chosen by the caller, never outside input: each one keeps a small
// entry for the limiter's life.
//
// Threads: every operation may be called from any thread; lines are handed to `print` one at a
// time, under the limiter's lock, so `print` must not call back into the limiter.
class RepeatLimiter {
  public:
    using Print = std::function<void(const std::string&)>;

    static constexpr int DEFAULT_LINES_PER_WINDOW = 5;
    static constexpr double DEFAULT_WINDOW_S = 1.0;

    explicit RepeatLimiter(Print print, const Clock& clock = system_clock(),
                           int lines_per_window = DEFAULT_LINES_PER_WINDOW,
                           double window_s = DEFAULT_WINDOW_S);
    RepeatLimiter(const RepeatLimiter&) = delete;
    RepeatLimiter& operator=(const RepeatLimiter&) = delete;

    // Prints `line` unless its kind has used up the current window, in which case it is only
    // counted. A line that opens a new window is preceded by the count of the last window's
    // dropped lines. Returns whether `line` was printed.
    bool print(std::string_view kind, const std::string& line);

    // Prints the count of dropped lines for every kind whose window is over, so that the count
    // appears even when the flood has stopped. Call it now and then (a loop pass, a tick).
    void flush_due();

    // Prints every pending count at once, whether the window is over or not; for the end of a
    // run, so that no count is lost.
    void flush_all();

    // The line that stands for `dropped` lines of `kind`.
    static std::string dropped_line(std::string_view kind, std::uint64_t dropped, double window_s);

  private:
    struct Window {
        double start_s = 0.0;
        int printed = 0;
        std::uint64_t dropped = 0;
    };

    void report_dropped(const std::string& kind, Window& window);

    const Print print_;
    const Clock& clock_;
    const int lines_per_window_;
    const double window_s_;
    std::mutex mutex_;
    std::map<std::string, Window, std::less<>> windows_;
};

}  // namespace tarvel
