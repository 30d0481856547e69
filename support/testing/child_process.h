#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tarvel::testing {

// A program under test started as a child process, with its standard output and error
// collected in the background. The destructor ends it (SIGTERM, then SIGKILL).
class ChildProcess {
  public:
    ChildProcess(const std::filesystem::path& program, const std::vector<std::string>& args,
                 const std::filesystem::path& working_dir = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Everything the child printed so far, standard output and error interleaved.
    std::string output() const;
    // Waits until the output contains `text`; false on time-out or when the child ended first.
    bool wait_for_output(const std::string& text,
                         std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    void signal(int signo);
    // Waits for the child to end and returns its exit code (128 + signal when killed), or -1
    // when it is still running after `timeout`.
    int wait(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    bool running();

  private:
    void reap_output();

    pid_t pid_ = -1;
    int output_fd_ = -1;
    int exit_code_ = -1;
    mutable std::mutex mutex_;
    std::string output_;
    bool output_closed_ = false;
    std::thread reader_;
};

// A forked copy of the test process that runs `hold` (takes a lock, opens a file, ...) and then
// waits to be killed, as a program killed in the middle of its work would leave things. The
// constructor returns once `hold` has run in the child; the destructor kills it if still alive.
class HoldingChild {
  public:
    explicit HoldingChild(const std::function<void()>& hold);
    ~HoldingChild();
    HoldingChild(const HoldingChild&) = delete;
    HoldingChild& operator=(const HoldingChild&) = delete;

    // Whether the child was forked and has run `hold`.
    bool holding() const { return holding_; }
    // Ends the child with SIGKILL and waits for it; false when there was none to reap.
    bool kill();

  private:
    pid_t pid_ = -1;
    bool holding_ = false;
};

// A TCP port on 127.0.0.1 that was free a moment ago.
int free_tcp_port();

}  // namespace tarvel::testing
