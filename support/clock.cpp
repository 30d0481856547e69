#include "support/clock.h"

#include <chrono>
#include <thread>

namespace tarvel {

namespace {

class SystemClock final : public Clock {
  public:
    double now() const override {
        using namespace std::chrono;
        return duration<double>(system_clock::now().time_since_epoch()).count();
    }
    void sleep(double seconds) override {
        if (seconds > 0) {
            std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        }
    }
};

}  // namespace

Clock& system_clock() {
    static SystemClock clock;
    return clock;
}

double ManualClock::now() const {
    std::lock_guard lock(mutex_);
    return now_s_;
}

void ManualClock::sleep(double seconds) {
    {
        std::lock_guard lock(mutex_);
        sleeps_.push_back(seconds);
        if (seconds > 0) {
            now_s_ += seconds;
        }
    }
    // Let other threads run, so that a loop sleeping on this clock cannot starve the test.
    std::this_thread::yield();
}

void ManualClock::advance(double seconds) {
    std::lock_guard lock(mutex_);
    now_s_ += seconds;
}

void ManualClock::set(double now_s) {
    std::lock_guard lock(mutex_);
    now_s_ = now_s;
}

std::vector<double> ManualClock::sleeps() const {
    std::lock_guard lock(mutex_);
    return sleeps_;
}

}  // namespace tarvel
