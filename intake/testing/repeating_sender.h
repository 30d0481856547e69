#pragma once

// Test helper: a simulator stand-in that keeps sending one datagram to a loopback port.

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "support/net_socket.h"

namespace tarvel::testing {

// Sends `text` to 127.0.0.1:`port` every 20 ms, from a socket bound to `from_address`, until
// destroyed.
class RepeatingSender {
  public:
    RepeatingSender(std::string text, int port, const std::string& from_address = "127.0.0.1",
                    std::chrono::milliseconds first_delay = std::chrono::milliseconds(0))
        : socket_(0, from_address), thread_([this, text, port, first_delay] {
              std::this_thread::sleep_for(first_delay);
              while (!done_) {
                  socket_.send_to(text, "127.0.0.1", port);
                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
              }
          }) {}
    ~RepeatingSender() {
        done_ = true;
        thread_.join();
    }
    RepeatingSender(const RepeatingSender&) = delete;
    RepeatingSender& operator=(const RepeatingSender&) = delete;

  private:
    std::atomic<bool> done_{false};
    UdpSocket socket_;
    std::thread thread_;
};

}  // namespace tarvel::testing
