#pragma once

#include <memory>
#include <mutex>
#include <utility>

namespace tarvel::kestrow {

// A whole value that one thread replaces and others read: readers get the current record or
// null, and keep a consistent record however often it is replaced meanwhile. The lock is held
// only to copy the pointer.
template <typename T>
class PublishedValue {
  public:
    std::shared_ptr<const T> load() const {
        std::lock_guard lock(mutex_);
        return value_;
    }
    void store(std::shared_ptr<const T> value) {
        {
            std::lock_guard lock(mutex_);
            value_.swap(value);
        }
        // The replaced record is released here, outside the lock.
    }
    void store(T value) { store(std::make_shared<const T>(std::move(value))); }
    void clear() { store(std::shared_ptr<const T>()); }

  private:
    mutable std::mutex mutex_;
    std::shared_ptr<const T> value_;
};

}  // namespace tarvel::kestrow
