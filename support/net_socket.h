#pragma once

// The suite's one place for plain sockets: UDP datagrams, TCP clients and a TCP listener for
// stand-ins and tools, the same on Windows (Winsock) and POSIX.
//
// Every socket is non-blocking underneath; each call that may wait takes its own time-out in
// seconds. All calls on one socket may come from one thread at a time, except close() and
// is_closed(), which any thread may call at any moment: close() wakes a pending receive,
// send, connect or accept within a few milliseconds, that call then throws SocketClosed, and
// the operating-system socket is released as soon as no call uses it any more.

#include <cstddef>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tarvel {

// A socket operation failed. what() is a readable reason such as
// "connect to 127.0.0.1:58585 failed: Connection refused"; code() is the system error number
// (errno or WSAGetLastError()), 0 where there is none.
class SocketError : public std::runtime_error {
  public:
    explicit SocketError(const std::string& what, int code = 0)
        : std::runtime_error(what), code_(code) {}
    int code() const { return code_; }

  private:
    int code_;
};

// A connect or send did not finish within its time-out.
class SocketTimeout : public SocketError {
  public:
    using SocketError::SocketError;
};

// The socket was closed (possibly by another thread) before or during the call.
class SocketClosed : public SocketError {
  public:
    using SocketError::SocketError;
};

// A host name could not be resolved. reason() is the resolver's text alone, so that callers
// can word their own line around it.
class ResolveError : public SocketError {
  public:
    ResolveError(const std::string& host, const std::string& reason)
        : SocketError("cannot resolve " + host + ": " + reason), host_(host), reason_(reason) {}
    const std::string& host() const { return host_; }
    const std::string& reason() const { return reason_; }

  private:
    std::string host_;
    std::string reason_;
};

// One received datagram: its bytes (cut to the size the receiver asked for) and the sender's
// IPv4 address as dotted text and port.
struct UdpDatagram {
    std::string data;
    std::string sender_address;
    int sender_port = 0;
};

// One result of resolving a host name for a stream connection; any address family.
struct ResolvedAddress {
    int family = 0;                             // AF_INET or AF_INET6
    std::vector<unsigned char> sockaddr_bytes;  // the platform's sockaddr, as resolved
    std::string text;                           // numeric address, for messages
};

// Resolves `host` (name or numeric address) and `port` for a TCP connection, any family, in
// the resolver's order. Throws ResolveError.
std::vector<ResolvedAddress> resolve_stream_address(const std::string& host, int port);

// The local IPv4 address the operating system would send from to reach `host`:`port`. Uses a
// connected UDP socket, which sends nothing. Throws SocketError (for example with no route).
std::string local_address_toward(const std::string& host, int port);

namespace detail {
class SocketHandle;
}

// An IPv4 UDP socket.
class UdpSocket {
  public:
    // An unbound socket for sending; the system picks its port on the first send.
    UdpSocket();
    // Binds to `port` (0: the system chooses) on `bind_address` (empty: all local addresses),
    // with address reuse, port reuse where the platform has it, and broadcast reception, so
    // that other programs can bind the same port too. Throws SocketError.
    explicit UdpSocket(int port, const std::string& bind_address = {});
    ~UdpSocket();
    UdpSocket(UdpSocket&&) noexcept;
    UdpSocket& operator=(UdpSocket&&) noexcept;
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    // Waits up to `timeout_s` for one datagram; nothing on time-out. Bytes beyond `max_bytes`
    // are dropped, as a short receive buffer would. Throws SocketClosed or SocketError.
    std::optional<UdpDatagram> receive(double timeout_s, std::size_t max_bytes = 65536);
    // Sends one datagram to `host` (IPv4 name or address) and `port`. Throws SocketError.
    void send_to(std::string_view data, const std::string& host, int port);
    // The bound local port (0 before the first send of an unbound socket).
    int local_port() const;

    void close();
    bool is_closed() const;

  private:
    std::unique_ptr<detail::SocketHandle> handle_;
};

// A TCP connection, client side or accepted by a TcpListener.
class TcpSocket {
  public:
    // Nothing open yet; connect() opens it. close() may already be called on it by another
    // thread, so that an owner can end a connect before it starts.
    TcpSocket();
    ~TcpSocket();
    TcpSocket(TcpSocket&&) noexcept;
    TcpSocket& operator=(TcpSocket&&) noexcept;
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;

    // Resolves `host` and connects to the first of its addresses that accepts, each attempt
    // within `timeout_s`. Throws ResolveError, SocketTimeout, SocketClosed or SocketError.
    void connect(const std::string& host, int port, double timeout_s);
    // Connects to one resolved address within `timeout_s`. Throws as above.
    void connect(const ResolvedAddress& address, double timeout_s);

    // Sends all of `data` within `timeout_s`. Throws SocketTimeout, SocketClosed, SocketError.
    void send_all(std::string_view data, double timeout_s);
    // Waits up to `timeout_s` for data and returns what arrived, 1 to `max_bytes` bytes; an
    // empty text when the peer closed the connection; nothing on time-out. Throws SocketClosed
    // or SocketError.
    std::optional<std::string> receive(std::size_t max_bytes, double timeout_s);

    // The local port, once connected.
    int local_port() const;

    void close();
    bool is_closed() const;

  private:
    friend class TcpListener;
    std::unique_ptr<detail::SocketHandle> handle_;
};

// A listening TCP socket, for stand-ins of outside parties and for tools.
class TcpListener {
  public:
    // Listens on `bind_address` (an IPv4 address; empty: all local addresses) and `port`
    // (0: the system chooses). Throws SocketError.
    explicit TcpListener(int port = 0, const std::string& bind_address = "127.0.0.1",
                         int backlog = 16);
    ~TcpListener();
    TcpListener(TcpListener&&) noexcept;
    TcpListener& operator=(TcpListener&&) noexcept;
    TcpListener(const TcpListener&) = delete;
    TcpListener& operator=(const TcpListener&) = delete;

    // The bound port.
    int port() const;
    // Waits up to `timeout_s` for a connection; nothing on time-out. Throws SocketClosed or
    // SocketError.
    std::optional<TcpSocket> accept(double timeout_s);

    void close();
    bool is_closed() const;

  private:
    std::unique_ptr<detail::SocketHandle> handle_;
};

}  // namespace tarvel
