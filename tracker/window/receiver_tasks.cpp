#include "tracker/window/receiver_tasks.h"

#include <QMetaObject>

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <string>

#include "support/console.h"
#include "support/stop_signal.h"

namespace tarvel::kestrow {

namespace detail {

struct ReceiverTaskShared {
    struct Job {
        ReceiverTaskRunner::Work work;
        std::function<void()> on_ui;  // delivers `done`, posted when the work has run
    };

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Job> queue;
    bool stopping = false;
    // Null once shut down: nothing is posted to the window after that.
    QObject* context = nullptr;
    std::shared_ptr<ReceiverTaskRunner::Control> running;
    StopSignal finished;
};

namespace {

void run_worker(std::shared_ptr<ReceiverTaskShared> shared) {
    for (;;) {
        ReceiverTaskShared::Job job;
        std::shared_ptr<ReceiverTaskRunner::Control> control;
        {
            std::unique_lock lock(shared->mutex);
            shared->wake.wait(lock, [&] { return shared->stopping || !shared->queue.empty(); });
            if (shared->stopping) {
                break;
            }
            job = std::move(shared->queue.front());
            shared->queue.pop_front();
            control = std::make_shared<ReceiverTaskRunner::Control>();
            shared->running = control;
        }
        try {
            job.work(*control);
        } catch (const std::exception& error) {
            console_line(std::string("Error in a receiver task: ") + error.what());
        } catch (...) {
            console_line("Error in a receiver task");
        }
        control->clear_cancel_hook();
        std::lock_guard lock(shared->mutex);
        shared->running.reset();
        if (shared->context) {
            QMetaObject::invokeMethod(shared->context, std::move(job.on_ui), Qt::QueuedConnection);
        }
    }
    shared->finished.set();
}

}  // namespace
}  // namespace detail

bool ReceiverTaskRunner::Control::cancelled() const {
    std::lock_guard lock(mutex_);
    return cancelled_;
}

void ReceiverTaskRunner::Control::set_cancel_hook(std::function<void()> hook) {
    std::unique_lock lock(mutex_);
    if (cancelled_) {
        lock.unlock();
        if (hook) {
            hook();
        }
        return;
    }
    hook_ = std::move(hook);
}

void ReceiverTaskRunner::Control::clear_cancel_hook() {
    std::lock_guard lock(mutex_);
    hook_ = nullptr;
}

void ReceiverTaskRunner::Control::cancel() {
    // The hook runs under the lock, so that the task cannot clear it and go on to free what it
    // refers to while it runs.
    std::lock_guard lock(mutex_);
    cancelled_ = true;
    if (hook_) {
        hook_();
        hook_ = nullptr;
    }
}

ReceiverTaskRunner::ReceiverTaskRunner(QObject* ui_context)
    : shared_(std::make_shared<detail::ReceiverTaskShared>()) {
    shared_->context = ui_context;
    worker_ = std::thread(detail::run_worker, shared_);
}

ReceiverTaskRunner::~ReceiverTaskRunner() {
    shutdown(0.0);
    if (worker_ended_) {
        return;
    }
    if (shared_->finished.wait_for(FINAL_WAIT_S)) {
        worker_.join();
    } else {
        // It holds the shared part itself; nothing is posted any more.
        worker_.detach();
    }
}

void ReceiverTaskRunner::post(Work work, std::function<void()> done) {
    if (shut_down_) {
        return;
    }
    ++pending_;
    auto on_ui = [this, done = std::move(done)] {
        // Runs on the window's thread while the window, and so this runner, is alive.
        if (shut_down_) {
            return;
        }
        --pending_;
        if (done) {
            done();
        }
    };
    {
        std::lock_guard lock(shared_->mutex);
        shared_->queue.push_back({std::move(work), std::move(on_ui)});
    }
    shared_->wake.notify_one();
}

bool ReceiverTaskRunner::shutdown(double wait_s) {
    if (shut_down_) {
        if (!worker_ended_ && shared_->finished.wait_for(wait_s)) {
            worker_.join();
            worker_ended_ = true;
        }
        return worker_ended_;
    }
    shut_down_ = true;
    pending_ = 0;
    std::shared_ptr<Control> running;
    {
        std::lock_guard lock(shared_->mutex);
        shared_->stopping = true;
        shared_->queue.clear();
        shared_->context = nullptr;
        running = shared_->running;
    }
    shared_->wake.notify_one();
    if (running) {
        running->cancel();
    }
    if (shared_->finished.wait_for(wait_s)) {
        worker_.join();
        worker_ended_ = true;
    }
    return worker_ended_;
}

}  // namespace tarvel::kestrow
