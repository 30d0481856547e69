#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <variant>

namespace tarvel {

class SimulatorDataSource;

// Obtains the simulator data source from the caller's factory on a thread of its own, because
// with auto-detection the factory searches the network for up to half a minute.
//
// Threads: the constructor, finished, take_result and the destructor run on the owner's thread;
// the factory runs on the detection thread. The result slot is written once by the detection
// thread and read by the owner only after `finished` said true (the flag publishes it).
class SourceDetection {
  public:
    using Factory = std::function<std::shared_ptr<SimulatorDataSource>()>;
    // The source, or the factory's error in words.
    using Result = std::variant<std::shared_ptr<SimulatorDataSource>, std::string>;

    // Starts calling `factory` at once.
    explicit SourceDetection(Factory factory);
    // Waits for a finished thread; one still searching is left to end on its own (the factory
    // cannot be interrupted), holding nothing of its owner, and its result is dropped.
    ~SourceDetection();
    SourceDetection(const SourceDetection&) = delete;
    SourceDetection& operator=(const SourceDetection&) = delete;

    bool finished() const;
    // The result, once finished; the source then belongs to the caller who made the factory.
    Result take_result();

  private:
    struct Slot {
        std::atomic<bool> finished{false};
        Result result;
    };
    std::shared_ptr<Slot> slot_ = std::make_shared<Slot>();
    std::thread thread_;
};

}  // namespace tarvel
