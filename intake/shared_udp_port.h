#pragma once

// One UDP socket per port inside the process, shared by every listener of that port.
//
// Several parts of a program listen on the simulator's position port at once (the data source,
// the traffic map's attitude listener, the Connect panel's monitor, discovery). Binding one
// socket each with port reuse does not give every socket every datagram: the system hands a
// unicast datagram to just one of them (Linux), or leaves the choice undefined (Windows).
// So the process binds each port once and copies every datagram to every listener.
//
// Use: each listener makes its own UdpPortSubscription and calls receive() in its loop:
//
//     UdpPortSubscription subscription(DEFAULT_AEROFLY_PORT);   // throws SocketError
//     while (running) {
//         auto datagram = subscription.receive(1.0, 1024);       // throws SocketClosed
//         if (!datagram) continue;                                // time-out
//         ... datagram->data, datagram->sender_address, datagram->sender_port ...
//     }
//
// and another thread ends it with subscription.close(), which wakes the pending receive.
//
// Details:
// - The first subscription of a port binds it on all local addresses with address reuse, port
//   reuse where the platform has it, and broadcast reception, so that other programs can still
//   bind the port; a bind failure is thrown from that subscription's constructor. Later
//   subscriptions of the port share the socket; the socket is closed when the last one closes.
// - Port 0 binds a fresh port chosen by the system (port() tells which); subscriptions made
//   afterwards with that number share it.
// - One reader thread per port receives every datagram and queues a copy for each open
//   subscription. A subscription sees the datagrams that arrive while it is open, in order.
//   Each queue holds at most MAX_QUEUED_DATAGRAMS; when a listener falls that far behind, its
//   oldest datagram is dropped (as a full socket buffer would drop), without affecting others.
// - A receive error of the shared socket is handed to every subscription: its next receive
//   throws SocketError with the reason.
//
// Threads: a subscription's receive() is called by its one listener thread; close(),
// is_closed() and port() may be called from any thread. The destructor closes; it must not run
// while another thread is inside receive().

#include <cstddef>
#include <memory>
#include <optional>

#include "support/net_socket.h"

namespace tarvel {

namespace detail {
class UdpPortQueue;
}

class UdpPortSubscription {
  public:
    static constexpr std::size_t MAX_QUEUED_DATAGRAMS = 512;

    // Joins the process's socket on `port`, binding it when this is the first subscription.
    // Throws SocketError when the port cannot be bound.
    explicit UdpPortSubscription(int port);
    // Closes the subscription.
    ~UdpPortSubscription();
    UdpPortSubscription(const UdpPortSubscription&) = delete;
    UdpPortSubscription& operator=(const UdpPortSubscription&) = delete;

    // The bound port (the system's choice when 0 was asked for).
    int port() const { return port_; }

    // Waits up to `timeout_s` for the next datagram and returns it with its data cut to
    // `max_bytes`; nothing on time-out. Throws SocketClosed once the subscription is closed
    // (also when close() comes during the wait), SocketError for an error of the socket.
    std::optional<UdpDatagram> receive(double timeout_s, std::size_t max_bytes = 65536);

    // Leaves the port and wakes a pending receive; later receives throw SocketClosed. The
    // port's socket closes when this was its last subscription. Safe to call twice.
    void close();
    bool is_closed() const;

  private:
    int port_ = 0;
    std::shared_ptr<detail::UdpPortQueue> queue_;
};

// Whether the process holds a socket on `port` for subscriptions (for diagnostics and tests).
bool is_shared_udp_port_open(int port);

}  // namespace tarvel
