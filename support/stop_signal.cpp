#include "support/stop_signal.h"

#include <chrono>

namespace tarvel {

void StopSignal::set() {
    {
        std::lock_guard lock(mutex_);
        set_ = true;
    }
    changed_.notify_all();
}

void StopSignal::clear() {
    std::lock_guard lock(mutex_);
    set_ = false;
}

bool StopSignal::is_set() const {
    std::lock_guard lock(mutex_);
    return set_;
}

bool StopSignal::wait_for(double timeout_s) const {
    std::unique_lock lock(mutex_);
    if (timeout_s <= 0) {
        return set_;
    }
    return changed_.wait_for(lock, std::chrono::duration<double>(timeout_s),
                             [this] { return set_; });
}

}  // namespace tarvel
