#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace tarvel {

// Runs one blocking job at a time on a thread of its own, so that the user-interface thread
// never waits for it (the panel's periodic health request).
//
// Threads: run, busy, join and the destructor are called on the owner's thread; the job runs on
// the job's thread and reports through its own means. `busy_` is shared (an atomic).
class BackgroundJob {
  public:
    BackgroundJob() = default;
    // Waits for a job still running; make it end quickly first (e.g. abort its request).
    ~BackgroundJob();
    BackgroundJob(const BackgroundJob&) = delete;
    BackgroundJob& operator=(const BackgroundJob&) = delete;

    // Starts `job`, unless the previous one still runs: then nothing happens and the answer is
    // false, so that a slow service does not pile up waiting requests.
    bool run(std::function<void()> job);
    bool busy() const { return busy_->load(); }
    // Waits for the running job, if any.
    void join();

  private:
    std::shared_ptr<std::atomic<bool>> busy_ = std::make_shared<std::atomic<bool>>(false);
    std::thread thread_;
};

}  // namespace tarvel
