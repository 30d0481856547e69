#pragma once

// Test helper: a stand-in for FSWidget, a real TCP server on a loopback address.

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "intake/gps_data.h"
#include "support/net_socket.h"

namespace tarvel::testing {

// Accepts connections one after the other on its own thread and runs `serve` for each with
// the connected socket and the connection's number (0 for the first). stop() or the destructor
// closes the listener and the current connection, which ends a `serve` that waits on it.
class FswidgetStandIn {
  public:
    using Serve = std::function<void(TcpSocket& peer, int connection)>;

    explicit FswidgetStandIn(Serve serve, const std::string& address = "127.0.0.1", int port = 0)
        : listener_(port, address), serve_(std::move(serve)) {
        thread_ = std::thread([this] { run(); });
    }
    ~FswidgetStandIn() { stop(); }
    FswidgetStandIn(const FswidgetStandIn&) = delete;
    FswidgetStandIn& operator=(const FswidgetStandIn&) = delete;

    int port() const { return listener_.port(); }
    int connections() const { return connections_.load(); }

    // Takes no further connections (callable from `serve`); the current one goes on.
    void close_listener() { listener_.close(); }

    void stop() {
        listener_.close();
        {
            std::lock_guard lock(mutex_);
            if (current_ != nullptr) {
                current_->close();
            }
        }
        if (thread_.joinable()) {
            thread_.join();
        }
    }

    // Reads one request line; false when the peer closed, the time-out passed or the line is
    // not the FSWidget request.
    static bool read_request(TcpSocket& peer, double timeout_s = 5.0) {
        std::string line;
        while (line.empty() || line.back() != '\n') {
            auto part = peer.receive(1, timeout_s);
            if (!part || part->empty()) {
                return false;
            }
            line += *part;
        }
        return line == FSWIDGET_REQUEST;
    }

    // A `serve` that answers every request with `reply` until the peer goes.
    static Serve answer_every_request(std::string reply) {
        return [reply](TcpSocket& peer, int) {
            while (read_request(peer)) {
                peer.send_all(reply, 5.0);
            }
        };
    }

  private:
    void run() {
        for (;;) {
            std::optional<TcpSocket> peer;
            try {
                peer = listener_.accept(10.0);
            } catch (const SocketError&) {
                return;
            }
            if (!peer) {
                continue;
            }
            {
                std::lock_guard lock(mutex_);
                current_ = &*peer;
                if (listener_.is_closed()) {
                    peer->close();  // stop() came between the accept and this
                }
            }
            const int number = connections_++;
            try {
                serve_(*peer, number);
            } catch (const SocketError&) {
                // The client went away or the stand-in is stopping.
            }
            std::lock_guard lock(mutex_);
            current_ = nullptr;
        }
    }

    TcpListener listener_;
    Serve serve_;
    std::atomic<int> connections_{0};
    std::mutex mutex_;
    TcpSocket* current_ = nullptr;
    std::thread thread_;
};

}  // namespace tarvel::testing
