#include "connect/workers/simulator_monitor.h"

#include "intake/shared_udp_port.h"

namespace tarvel {

namespace {
// The simulator's datagrams are short text lines; the content is not read at all.
constexpr std::size_t MAX_DATAGRAM_BYTES = 4096;
constexpr double RECEIVE_TIMEOUT_S = 1.0;
}  // namespace

SimulatorMonitor::SimulatorMonitor(int port, Clock& clock) : port_(port), clock_(clock) {}

SimulatorMonitor::~SimulatorMonitor() {
    stop();
}

std::optional<std::string> SimulatorMonitor::start() {
    if (running_.load()) {
        return std::nullopt;
    }
    // A listener that ended by itself (its socket broke) is cleared away first.
    stop();
    try {
        subscription_ = std::make_unique<UdpPortSubscription>(port_.load());
    } catch (const std::exception& error) {
        subscription_.reset();
        return std::string(error.what());
    }
    port_.store(subscription_->port());
    running_.store(true);
    thread_ = std::thread([this] { listen(); });
    return std::nullopt;
}

void SimulatorMonitor::stop() {
    running_.store(false);
    if (subscription_) {
        subscription_->close();
    }
    if (thread_.joinable()) {
        thread_.join();
    }
    subscription_.reset();
}

void SimulatorMonitor::listen() {
    while (running_.load()) {
        try {
            if (subscription_->receive(RECEIVE_TIMEOUT_S, MAX_DATAGRAM_BYTES)) {
                last_udp_time_.store(clock_.now());
            }
        } catch (const SocketError&) {
            // Closed by stop(), or the socket broke: either way nothing more will arrive.
            break;
        } catch (...) {
            // Anything else is passing trouble; the next receive tries again.
        }
    }
    running_.store(false);
}

}  // namespace tarvel
