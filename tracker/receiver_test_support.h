#pragma once

// Helpers for the traffic receiver's tests: a clock that moves only when the test says so, a
// log of everything the receiver prints, and a datagram sender on loopback.

#include <algorithm>
#include <chrono>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "support/clock.h"
#include "support/net_socket.h"
#include "support/testing/eventually.h"
#include "tracker/udp_receiver.h"

namespace tarvel::kestrow {

// A record in a failed comparison, field by field.
inline void PrintTo(const AirTrafficData& data, std::ostream* out) {
    *out << "{" << data.icao_address << " " << data.latitude << "," << data.longitude << " "
         << data.altitude_ft << " ft " << data.vertical_speed_ft_min << " ft/min airborne "
         << data.airborne_flag << " hdg " << data.heading_true << " " << data.velocity_knots
         << " kt '" << data.callsign << "' " << data.squawk_code << " " << data.departure_airport
         << "-" << data.arrival_airport << " '" << data.airplane_model << "' '"
         << data.airplane_livery << "' '" << data.flightplan_route << "'}";
}

}  // namespace tarvel::kestrow

namespace tarvel::kestrow::testing {

using namespace std::chrono_literals;

// Time stands still until the test moves it. A sleep passes a moment of real time without
// moving the clock, so a waiting loop waits until the test advances the time past its end.
class HeldClock final : public Clock {
  public:
    explicit HeldClock(double start_s = 1'700'000'000.0) : now_s_(start_s) {}
    double now() const override {
        std::lock_guard lock(mutex_);
        return now_s_;
    }
    void sleep(double seconds) override {
        {
            std::lock_guard lock(mutex_);
            ++sleep_calls_;
        }
        std::this_thread::sleep_for(std::chrono::duration<double>(std::min(seconds, 0.002)));
    }
    // How often anything has slept on this clock: a loop that has begun a wait sleeps.
    std::size_t sleep_calls() const {
        std::lock_guard lock(mutex_);
        return sleep_calls_;
    }
    void advance(double seconds) {
        std::lock_guard lock(mutex_);
        now_s_ += seconds;
    }
    void set(double now_s) {
        std::lock_guard lock(mutex_);
        now_s_ = now_s;
    }

  private:
    mutable std::mutex mutex_;
    double now_s_;
    std::size_t sleep_calls_ = 0;
};

using tarvel::testing::eventually;

// Everything a receiver printed, by outlet. Must outlive the receiver it is attached to.
class ReceiverLog {
  public:
    struct DebugLine {
        std::string message;
        bool always = false;
    };

    void attach(UDPReceiverTuning& tuning) {
        tuning.print_line = [this](const std::string& line) {
            std::lock_guard lock(mutex_);
            lines_.push_back(line);
        };
        tuning.debug_print = [this](const std::string&, const std::string& message, bool always) {
            std::lock_guard lock(mutex_);
            debug_.push_back({message, always});
        };
        tuning.error_line = [this](const std::string& line) {
            std::lock_guard lock(mutex_);
            errors_.push_back(line);
        };
        tuning.source_tuning.print_line = tuning.print_line;
    }

    std::vector<std::string> lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    std::vector<DebugLine> debug() const {
        std::lock_guard lock(mutex_);
        return debug_;
    }
    std::vector<std::string> errors() const {
        std::lock_guard lock(mutex_);
        return errors_;
    }
    // Plain lines that begin with `prefix`.
    std::size_t count(const std::string& prefix) const {
        auto all = lines();
        return std::count_if(all.begin(), all.end(),
                             [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
    }
    // Channel lines that begin with `prefix`.
    std::vector<DebugLine> debug_starting(const std::string& prefix) const {
        std::vector<DebugLine> found;
        for (auto& line : debug()) {
            if (line.message.rfind(prefix, 0) == 0) {
                found.push_back(line);
            }
        }
        return found;
    }
    bool wait_for_debug(const std::string& prefix, std::size_t count = 1) const {
        return eventually([&] { return debug_starting(prefix).size() >= count; });
    }
    void clear() {
        std::lock_guard lock(mutex_);
        lines_.clear();
        debug_.clear();
        errors_.clear();
    }

  private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    std::vector<DebugLine> debug_;
    std::vector<std::string> errors_;
};

// Sends datagrams to loopback ports, as the simulator would.
class DatagramSender {
  public:
    void send(const std::string& text, int port) { socket_.send_to(text, "127.0.0.1", port); }

  private:
    UdpSocket socket_;
};

}  // namespace tarvel::kestrow::testing
