#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "intake/gps_data.h"
#include "support/clock.h"

namespace tarvel {

class UdpPortSubscription;

// The Connect panel's own listener on the simulator's UDP port. It only notes when the last
// datagram arrived, so that the panel can tell the user whether the simulator is sending before
// any connection exists. It listens through the process's shared socket of the port, so a data
// source in the same process still sees every datagram.
//
// Threads: start, stop and the destructor run on the owner's thread. The listener thread is the
// only writer of the arrival time, which any thread may read (an atomic).
class SimulatorMonitor {
  public:
    // Port 0 listens on a fresh port chosen by the system (port() tells which, once started).
    explicit SimulatorMonitor(int port = DEFAULT_AEROFLY_PORT, Clock& clock = system_clock());
    ~SimulatorMonitor();
    SimulatorMonitor(const SimulatorMonitor&) = delete;
    SimulatorMonitor& operator=(const SimulatorMonitor&) = delete;

    // Opens the port and starts the listener; nothing when it runs already. Returns the reason
    // when the port cannot be opened (nothing runs then).
    std::optional<std::string> start();
    // Ends the listener at once (the pending receive is woken) and waits for it.
    void stop();

    bool running() const { return running_.load(); }
    // The listened port: the system's choice when 0 was asked for and the monitor has started.
    int port() const { return port_.load(); }
    // Seconds since the epoch (the monitor's clock) when the last datagram arrived; 0.0 before.
    double last_udp_time() const { return last_udp_time_.load(); }

  private:
    void listen();

    std::atomic<int> port_;
    Clock& clock_;
    std::unique_ptr<UdpPortSubscription> subscription_;
    std::atomic<bool> running_{false};
    std::atomic<double> last_udp_time_{0.0};
    std::thread thread_;
};

}  // namespace tarvel
