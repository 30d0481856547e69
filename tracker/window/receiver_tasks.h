#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace tarvel::kestrow {

namespace detail {
struct ReceiverTaskShared;
}

// Runs the traffic receiver's slow operations off the user-interface thread, one after the
// other in the order posted: the feed hand-over of set_http_api and disable_http_api (which
// waits for the previous feed thread) and the rebuild of a receiver (which stops the old one
// and may search the network for the simulator). Each task's `done` then runs on the
// user-interface thread, so that the window shows the result in the order the operations give.
//
// Threads: post, busy and shutdown belong to the user-interface thread that owns `ui_context`.
// The tasks run on the runner's one worker thread and must not touch widgets. The queue and
// the running task's cancellation are shared under one lock. A task that outlives shutdown's
// wait keeps what it captured alive and ends by itself; its `done` never runs.
class ReceiverTaskRunner {
  public:
    // What a running task sees of its cancellation.
    class Control {
      public:
        bool cancelled() const;
        // `hook` runs on the cancelling thread if the task is cancelled while the hook is set
        // (at once when the task is cancelled already): it should make a long wait give up,
        // for example by stopping a data source that is searching for the simulator.
        void set_cancel_hook(std::function<void()> hook);
        void clear_cancel_hook();
        void cancel();

      private:
        mutable std::mutex mutex_;
        bool cancelled_ = false;
        std::function<void()> hook_;
    };
    using Work = std::function<void(Control&)>;

    explicit ReceiverTaskRunner(QObject* ui_context);
    // Shuts down and waits for a task that is still running, up to FINAL_WAIT_S: by then the
    // window is gone, and a task must not outlive the program's own shutdown.
    ~ReceiverTaskRunner();
    ReceiverTaskRunner(const ReceiverTaskRunner&) = delete;
    ReceiverTaskRunner& operator=(const ReceiverTaskRunner&) = delete;

    // Queues `work`; once it has run (or thrown, which is printed), `done` runs on the
    // user-interface thread. Ignored after shutdown.
    void post(Work work, std::function<void()> done = {});
    // True from a post until its `done` has run.
    bool busy() const { return pending_ > 0; }
    // Drops the queued tasks, cancels the running one, and waits up to `wait_s` for the
    // worker to end. No `done` runs afterwards. True when the worker has ended; false while a
    // cancelled task is still running (it keeps what it captured, e.g. a receiver).
    bool shutdown(double wait_s);

    // Longest wait of the destructor for a task that does not give up, seconds.
    static constexpr double FINAL_WAIT_S = 10.0;
    bool is_shut_down() const { return shut_down_; }

  private:
    std::shared_ptr<detail::ReceiverTaskShared> shared_;
    std::thread worker_;
    int pending_ = 0;
    bool shut_down_ = false;
    bool worker_ended_ = false;
};

}  // namespace tarvel::kestrow
