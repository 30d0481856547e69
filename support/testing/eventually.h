#pragma once

#include <chrono>
#include <thread>

namespace tarvel::testing {

// Waits in real time until `done` holds, looking every 2 ms; returns `done()` once `limit` has
// passed. Tests of threaded code wait on the condition with it instead of sleeping for a time
// that a slow machine may overrun. Tests with a Qt event loop use QTest::qWaitFor instead.
template <typename Predicate>
bool eventually(Predicate done, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (done()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
}

}  // namespace tarvel::testing
