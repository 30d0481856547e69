#include "support/repeat_limiter.h"

#include "support/text.h"

namespace tarvel {

RepeatLimiter::RepeatLimiter(Print print, const Clock& clock, int lines_per_window, double window_s)
    : print_(std::move(print)),
      clock_(clock),
      lines_per_window_(lines_per_window < 1 ? 1 : lines_per_window),
      window_s_(window_s > 0 ? window_s : DEFAULT_WINDOW_S) {}

bool RepeatLimiter::print(std::string_view kind, const std::string& line) {
    const double now = clock_.now();
    std::lock_guard lock(mutex_);
    auto found = windows_.find(kind);
    if (found == windows_.end()) {
        found = windows_.emplace(std::string(kind), Window{now, 0, 0}).first;
    }
    Window& window = found->second;
    // A clock set back also opens a new window, so that a kind is never silenced for long.
    if (now - window.start_s >= window_s_ || now < window.start_s) {
        report_dropped(found->first, window);
        window = Window{now, 0, 0};
    }
    if (window.printed >= lines_per_window_) {
        ++window.dropped;
        return false;
    }
    ++window.printed;
    print_(line);
    return true;
}

void RepeatLimiter::flush_due() {
    const double now = clock_.now();
    std::lock_guard lock(mutex_);
    for (auto& [kind, window] : windows_) {
        if (window.dropped > 0 && (now - window.start_s >= window_s_ || now < window.start_s)) {
            report_dropped(kind, window);
        }
    }
}

void RepeatLimiter::flush_all() {
    std::lock_guard lock(mutex_);
    for (auto& [kind, window] : windows_) {
        report_dropped(kind, window);
    }
}

std::string RepeatLimiter::dropped_line(std::string_view kind, std::uint64_t dropped,
                                        double window_s) {
    return std::string(kind) + ": " + std::to_string(dropped) +
           (dropped == 1 ? " more line like this was" : " more lines like this were") +
           " dropped (at most a few are shown every " + format_fixed(window_s, 1) + " s)";
}

void RepeatLimiter::report_dropped(const std::string& kind, Window& window) {
    if (window.dropped == 0) {
        return;
    }
    const std::uint64_t dropped = window.dropped;
    window.dropped = 0;
    print_(dropped_line(kind, dropped, window_s_));
}

}  // namespace tarvel
