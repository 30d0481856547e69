#pragma once

#include <atomic>
#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "support/net_socket.h"
#include "tools/simfeed/flight_profile.h"

namespace tarvel::simfeed {

// The FSWidget side of the exchange: answers every "req_gmap_dat" line with the latest
// position line, on as many connections at once as a data source and a discovery probe need.
//
// Threads: the owner calls start, stop and the destructor; publish and the counters may be
// called from any thread. One accept thread, and one thread per connection, read the shared
// reply line under `reply_mutex_`; the connection list is under `connections_mutex_`.
class FswidgetServer {
  public:
    // Listens on `bind_address`:`port` (0: the system chooses). Throws SocketError.
    FswidgetServer(const std::string& bind_address, int port);
    ~FswidgetServer();
    FswidgetServer(const FswidgetServer&) = delete;
    FswidgetServer& operator=(const FswidgetServer&) = delete;

    int port() const { return listener_.port(); }
    // Starts accepting connections.
    void start();
    // Closes the listener and every connection and waits for their threads.
    void stop();
    // Makes `state` the position of every following reply.
    void publish(const AircraftState& state);
    std::size_t requests_answered() const { return requests_answered_.load(); }

  private:
    struct Connection {
        TcpSocket socket;
        std::thread thread;
        std::atomic<bool> finished{false};
    };

    void accept_loop();
    void serve(Connection& connection);
    void reap_finished_connections();

    TcpListener listener_;
    std::atomic<bool> running_{false};
    std::thread accept_thread_;

    mutable std::mutex reply_mutex_;
    std::string reply_;

    std::mutex connections_mutex_;
    std::list<std::unique_ptr<Connection>> connections_;

    std::atomic<std::size_t> requests_answered_{0};
};

// The request line FSWidget answers, without its line feed.
inline constexpr const char* FSWIDGET_REQUEST = "req_gmap_dat";

}  // namespace tarvel::simfeed
