#include "tools/simfeed/fswidget_server.h"

#include "support/console.h"
#include "tools/simfeed/datagram_format.h"

namespace tarvel::simfeed {

namespace {

constexpr double POLL_S = 0.2;
constexpr double SEND_TIMEOUT_S = 2.0;
// A request is one short line; a peer that sends this much without a line end is not
// speaking the protocol.
constexpr std::size_t MAX_LINE_BYTES = 1024;
constexpr std::size_t MAX_CONNECTIONS = 16;

}  // namespace

FswidgetServer::FswidgetServer(const std::string& bind_address, int port)
    : listener_(port, bind_address) {}

FswidgetServer::~FswidgetServer() {
    stop();
}

void FswidgetServer::start() {
    if (running_.exchange(true)) {
        return;
    }
    accept_thread_ = std::thread([this] { accept_loop(); });
}

void FswidgetServer::stop() {
    running_ = false;
    listener_.close();
    if (accept_thread_.joinable()) {
        accept_thread_.join();
    }
    std::list<std::unique_ptr<Connection>> connections;
    {
        std::lock_guard lock(connections_mutex_);
        connections.swap(connections_);
    }
    for (auto& connection : connections) {
        connection->socket.close();
    }
    for (auto& connection : connections) {
        if (connection->thread.joinable()) {
            connection->thread.join();
        }
    }
}

void FswidgetServer::publish(const AircraftState& state) {
    std::string reply = format_fswidget_reply(state);
    std::lock_guard lock(reply_mutex_);
    reply_ = std::move(reply);
}

void FswidgetServer::accept_loop() {
    while (running_) {
        std::optional<TcpSocket> peer;
        try {
            peer = listener_.accept(POLL_S);
        } catch (const SocketClosed&) {
            return;
        } catch (const SocketError& error) {
            console_line(std::string("FSWidget listener: ") + error.what());
            continue;
        }
        reap_finished_connections();
        if (!peer) {
            continue;
        }
        std::lock_guard lock(connections_mutex_);
        if (!running_ || connections_.size() >= MAX_CONNECTIONS) {
            peer->close();
            continue;
        }
        auto connection = std::make_unique<Connection>();
        connection->socket = std::move(*peer);
        Connection* raw = connection.get();
        connections_.push_back(std::move(connection));
        raw->thread = std::thread([this, raw] { serve(*raw); });
    }
}

void FswidgetServer::serve(Connection& connection) {
    std::string pending;
    try {
        while (running_) {
            auto received = connection.socket.receive(256, POLL_S);
            if (!received) {
                continue;
            }
            if (received->empty()) {
                break;
            }
            pending += *received;
            for (std::size_t end = pending.find('\n'); end != std::string::npos;
                 end = pending.find('\n')) {
                std::string line = pending.substr(0, end);
                pending.erase(0, end + 1);
                if (!line.empty() && line.back() == '\r') {
                    line.pop_back();
                }
                if (line != FSWIDGET_REQUEST) {
                    continue;
                }
                std::string reply;
                {
                    std::lock_guard lock(reply_mutex_);
                    reply = reply_;
                }
                if (!reply.empty()) {
                    connection.socket.send_all(reply, SEND_TIMEOUT_S);
                    ++requests_answered_;
                }
            }
            if (pending.size() > MAX_LINE_BYTES) {
                break;
            }
        }
    } catch (const SocketError&) {
        // The peer went away or the server is stopping; either way this connection is done.
    }
    connection.socket.close();
    connection.finished = true;
}

void FswidgetServer::reap_finished_connections() {
    std::list<std::unique_ptr<Connection>> finished;
    {
        std::lock_guard lock(connections_mutex_);
        for (auto it = connections_.begin(); it != connections_.end();) {
            if ((*it)->finished) {
                finished.push_back(std::move(*it));
                it = connections_.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& connection : finished) {
        connection->thread.join();
    }
}

}  // namespace tarvel::simfeed
