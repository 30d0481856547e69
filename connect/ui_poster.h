#pragma once

#include <functional>
#include <mutex>

class QObject;

namespace tarvel {

// Hands work from any thread to the thread of one QObject (the panel's user-interface thread),
// where it runs in the order posted. Closing it, before the object goes, makes every later post
// a no-op; work still queued is dropped by Qt together with the object.
//
// Threads: post from any thread; close on the object's own thread. `target_` is under `mutex_`,
// so a post never races with the object's destruction.
class UiPoster {
  public:
    explicit UiPoster(QObject* target) : target_(target) {}
    UiPoster(const UiPoster&) = delete;
    UiPoster& operator=(const UiPoster&) = delete;

    void post(std::function<void()> work);
    void close();

  private:
    std::mutex mutex_;
    QObject* target_;
};

}  // namespace tarvel
