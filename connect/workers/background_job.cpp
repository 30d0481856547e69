#include "connect/workers/background_job.h"

namespace tarvel {

BackgroundJob::~BackgroundJob() {
    join();
}

bool BackgroundJob::run(std::function<void()> job) {
    if (busy_->load()) {
        return false;
    }
    // The previous job has finished, so this join returns at once.
    join();
    busy_->store(true);
    thread_ = std::thread([busy = busy_, job = std::move(job)] {
        try {
            job();
        } catch (...) {
            // A job reports its own failures; one that escapes must not end the program.
        }
        busy->store(false);
    });
    return true;
}

void BackgroundJob::join() {
    if (thread_.joinable()) {
        thread_.join();
    }
}

}  // namespace tarvel
