#pragma once

#include <condition_variable>
#include <mutex>

namespace tarvel {

// A flag that one thread sets and others can wait on with a time-out; used to end worker loops
// promptly instead of letting them finish a sleep.
class StopSignal {
  public:
    void set();
    void clear();
    bool is_set() const;
    // Waits until the signal is set or `timeout_s` has passed; returns whether it is set.
    bool wait_for(double timeout_s) const;

  private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    bool set_ = false;
};

}  // namespace tarvel
