#pragma once

// Test helper: stands in for the panel's user-interface thread. Work posted from the workers
// waits in a queue until the test's own thread runs it, so events arrive on one thread and in
// order, as they do in the panel.

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "connect/workers/ui_post.h"

namespace tarvel::testing {

class UiQueue {
  public:
    // The function the workers post through; valid as long as the queue lives.
    PostToUi poster() {
        return [this](std::function<void()> work) {
            {
                std::lock_guard lock(mutex_);
                queue_.push_back(std::move(work));
            }
            changed_.notify_all();
        };
    }

    // Runs posted work as it comes until `done` holds or `timeout` passes; returns `done()`.
    bool run_until(const std::function<bool()>& done,
                   std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!done()) {
            std::function<void()> work;
            {
                std::unique_lock lock(mutex_);
                // `done` may turn true without any posted work, so it is looked at often.
                const auto slice = std::min(
                    deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(5));
                if (!changed_.wait_until(lock, slice, [this] { return !queue_.empty(); })) {
                    if (std::chrono::steady_clock::now() >= deadline) {
                        return done();
                    }
                    continue;
                }
                work = std::move(queue_.front());
                queue_.pop_front();
            }
            work();
        }
        return true;
    }

    // Runs what has been posted so far.
    void run_pending() {
        for (;;) {
            std::function<void()> work;
            {
                std::lock_guard lock(mutex_);
                if (queue_.empty()) {
                    return;
                }
                work = std::move(queue_.front());
                queue_.pop_front();
            }
            work();
        }
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> queue_;
};

// Whether `lines` holds `line`.
inline bool has_line(const std::vector<std::string>& lines, const std::string& line) {
    for (const auto& l : lines) {
        if (l == line) {
            return true;
        }
    }
    return false;
}

}  // namespace tarvel::testing
