#pragma once

#include <mutex>
#include <vector>

namespace tarvel {

// The wall clock and the sleep that every timed loop goes through, so that tests can replace
// them and check staleness, back-off and expiry in milliseconds instead of seconds.
class Clock {
  public:
    virtual ~Clock() = default;
    // Wall-clock time in seconds since the epoch, with fraction.
    virtual double now() const = 0;
    // Blocks the calling thread for about `seconds`.
    virtual void sleep(double seconds) = 0;
};

// The real clock; one process-wide instance.
Clock& system_clock();

// A clock for tests: time stands still until advanced, and every sleep returns at once after
// moving the time on by the requested amount. Thread-safe.
class ManualClock final : public Clock {
  public:
    explicit ManualClock(double start_s = 1'700'000'000.0) : now_s_(start_s) {}

    double now() const override;
    void sleep(double seconds) override;

    void advance(double seconds);
    void set(double now_s);
    // Every duration passed to sleep, in call order.
    std::vector<double> sleeps() const;

  private:
    mutable std::mutex mutex_;
    double now_s_;
    std::vector<double> sleeps_;
};

}  // namespace tarvel
