#include "support/net_socket.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <system_error>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#ifdef _MSC_VER
#pragma comment(lib, "ws2_32.lib")
#endif
#else
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace tarvel {

namespace {

#ifdef _WIN32
using native_socket = SOCKET;
constexpr native_socket invalid_socket = INVALID_SOCKET;
constexpr int send_flags = 0;

int last_error() {
    return WSAGetLastError();
}
bool would_block(int code) {
    return code == WSAEWOULDBLOCK || code == WSAEINPROGRESS;
}
bool interrupted(int code) {
    return code == WSAEINTR;
}
void close_native(native_socket s) {
    ::closesocket(s);
}
void shutdown_native(native_socket s) {
    ::shutdown(s, SD_BOTH);
}

// Winsock must be started once per process before the first socket; it stays up until exit.
void ensure_started() {
    static const int result = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data);
    }();
    if (result != 0) {
        throw SocketError("Winsock could not be started", result);
    }
}

void set_non_blocking(native_socket s) {
    u_long on = 1;
    ::ioctlsocket(s, FIONBIO, &on);
}
#else
using native_socket = int;
constexpr native_socket invalid_socket = -1;
#ifdef MSG_NOSIGNAL
// A peer that closed must give an error, not a SIGPIPE that ends the program.
constexpr int send_flags = MSG_NOSIGNAL;
#else
constexpr int send_flags = 0;
#endif

int last_error() {
    return errno;
}
bool would_block(int code) {
    return code == EAGAIN || code == EWOULDBLOCK || code == EINPROGRESS;
}
bool interrupted(int code) {
    return code == EINTR;
}
void close_native(native_socket s) {
    ::close(s);
}
void shutdown_native(native_socket s) {
    ::shutdown(s, SHUT_RDWR);
}
void ensure_started() {}

void set_non_blocking(native_socket s) {
    int flags = ::fcntl(s, F_GETFL, 0);
    ::fcntl(s, F_SETFL, flags | O_NONBLOCK);
#ifdef SO_NOSIGPIPE
    int on = 1;
    ::setsockopt(s, SOL_SOCKET, SO_NOSIGPIPE, &on, sizeof on);
#endif
}
#endif

#ifdef _WIN32
// Not every C++ library on Windows knows the Winsock error numbers; the system does.
std::string error_text(int code) {
    char text[256] = {};
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, static_cast<DWORD>(code), 0, text, sizeof text, nullptr);
    while (length > 0 &&
           (text[length - 1] == '\r' || text[length - 1] == '\n' || text[length - 1] == '.')) {
        text[--length] = '\0';
    }
    return length > 0 ? std::string(text) : "error " + std::to_string(code);
}

std::string resolver_error_text(int code) {
    return gai_strerrorA(code);
}
#else
std::string error_text(int code) {
    return std::system_category().message(code);
}

std::string resolver_error_text(int code) {
    return gai_strerror(code);
}
#endif

[[noreturn]] void throw_error(const std::string& what, int code) {
    throw SocketError(what + ": " + error_text(code), code);
}

native_socket open_native(int family, int type) {
    ensure_started();
    native_socket s = ::socket(family, type, 0);
    if (s == invalid_socket) {
        throw_error("cannot create socket", last_error());
    }
    set_non_blocking(s);
    return s;
}

void set_flag(native_socket s, int level, int option, const char* name) {
    int on = 1;
    if (::setsockopt(s, level, option, reinterpret_cast<const char*>(&on), sizeof on) != 0) {
        int code = last_error();
        close_native(s);
        throw_error(std::string("cannot set ") + name, code);
    }
}

// Lets other sockets, also of other programs, bind the socket's port.
void allow_port_reuse(native_socket s) {
    set_flag(s, SOL_SOCKET, SO_REUSEADDR, "SO_REUSEADDR");
#ifdef SO_REUSEPORT
    set_flag(s, SOL_SOCKET, SO_REUSEPORT, "SO_REUSEPORT");
#endif
}

std::string address_text(const sockaddr* address) {
    char text[INET6_ADDRSTRLEN] = {};
    if (address->sa_family == AF_INET6) {
        auto* in6 = reinterpret_cast<const sockaddr_in6*>(address);
        ::inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text);
    } else {
        auto* in4 = reinterpret_cast<const sockaddr_in*>(address);
        ::inet_ntop(AF_INET, &in4->sin_addr, text, sizeof text);
    }
    return text;
}

int address_port(const sockaddr* address) {
    if (address->sa_family == AF_INET6) {
        return ntohs(reinterpret_cast<const sockaddr_in6*>(address)->sin6_port);
    }
    return ntohs(reinterpret_cast<const sockaddr_in*>(address)->sin_port);
}

void check_port(int port) {
    if (port < 0 || port > 65535) {
        throw SocketError("not a port number: " + std::to_string(port));
    }
}

sockaddr_in ipv4_address(const std::string& address, int port) {
    check_port(port);
    sockaddr_in result{};
    result.sin_family = AF_INET;
    result.sin_port = htons(static_cast<unsigned short>(port));
    if (address.empty() || address == "0.0.0.0") {
        result.sin_addr.s_addr = htonl(INADDR_ANY);
    } else if (::inet_pton(AF_INET, address.c_str(), &result.sin_addr) != 1) {
        throw SocketError("not an IPv4 address: " + address);
    }
    return result;
}

// Resolves an IPv4 host for datagrams; numeric addresses need no resolver round trip.
sockaddr_in resolve_ipv4(const std::string& host, int port) {
    check_port(port);
    sockaddr_in result{};
    result.sin_family = AF_INET;
    result.sin_port = htons(static_cast<unsigned short>(port));
    if (::inet_pton(AF_INET, host.c_str(), &result.sin_addr) == 1) {
        return result;
    }
    ensure_started();
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    int rc = ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (rc != 0 || found == nullptr) {
        throw ResolveError(host, rc != 0 ? resolver_error_text(rc) : "no address");
    }
    result.sin_addr = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    ::freeaddrinfo(found);
    return result;
}

int local_port_of(native_socket s) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return 0;
    }
    return address_port(reinterpret_cast<const sockaddr*>(&address));
}

using steady = std::chrono::steady_clock;

steady::time_point deadline_after(double timeout_s) {
    timeout_s = std::clamp(timeout_s, 0.0, 1e6);
    return steady::now() +
           std::chrono::duration_cast<steady::duration>(std::chrono::duration<double>(timeout_s));
}

}  // namespace

namespace detail {

// Owns one operating-system socket and lets close() come from any thread: the socket is only
// released once no call is using it, so a closing thread can never pull the descriptor from
// under a pending call (which could then act on a reused descriptor).
class SocketHandle {
  public:
    SocketHandle() = default;
    explicit SocketHandle(native_socket s) : socket_(s) {}
    ~SocketHandle() {
        if (socket_ != invalid_socket) {
            close_native(socket_);
        }
    }
    SocketHandle(const SocketHandle&) = delete;
    SocketHandle& operator=(const SocketHandle&) = delete;

    // Marks the socket in use for one call; the guard's end may release a closed socket.
    class Use {
      public:
        explicit Use(SocketHandle& handle) : handle_(handle) {
            std::lock_guard lock(handle_.mutex_);
            if (handle_.closed_ || handle_.socket_ == invalid_socket) {
                throw SocketClosed("socket is closed");
            }
            ++handle_.users_;
            socket_ = handle_.socket_;
        }
        ~Use() {
            std::lock_guard lock(handle_.mutex_);
            if (--handle_.users_ == 0 && handle_.closed_) {
                handle_.release_locked();
            }
        }
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;
        native_socket socket() const { return socket_; }

      private:
        SocketHandle& handle_;
        native_socket socket_ = invalid_socket;
    };

    // Takes over `s` in place of the current socket (for connect, which opens the socket of
    // the family it needs). Throws SocketClosed, closing `s`, when close() came first.
    void adopt(native_socket s) {
        std::lock_guard lock(mutex_);
        if (closed_) {
            close_native(s);
            throw SocketClosed("socket is closed");
        }
        if (socket_ != invalid_socket) {
            close_native(socket_);
        }
        socket_ = s;
    }

    void close() {
        std::lock_guard lock(mutex_);
        if (closed_) {
            return;
        }
        closed_ = true;
        closed_flag_.store(true);
        if (socket_ != invalid_socket) {
            // Wakes a call waiting on the socket at once; the waits also look at the flag.
            shutdown_native(socket_);
            if (users_ == 0) {
                release_locked();
            }
        }
    }

    bool is_closed() const { return closed_flag_.load(); }

    // Waits until the socket is readable (or writable) or the deadline passes; false on
    // time-out. Throws SocketClosed once close() was called.
    bool wait(native_socket s, bool for_write, steady::time_point deadline) const {
        // Short slices, so that a close() is seen promptly even where shutting a socket down
        // does not wake a waiting poll.
        constexpr auto slice = std::chrono::milliseconds(50);
        for (;;) {
            if (is_closed()) {
                throw SocketClosed("socket is closed");
            }
            auto now = steady::now();
            auto left = deadline > now ? std::chrono::duration_cast<std::chrono::milliseconds>(
                                             deadline - now + std::chrono::microseconds(999))
                                       : std::chrono::milliseconds(0);
            auto wait_ms =
                static_cast<int>(std::min<std::chrono::milliseconds>(left, slice).count());
            int rc = poll_once(s, for_write, wait_ms);
            if (rc > 0) {
                if (is_closed()) {
                    throw SocketClosed("socket is closed");
                }
                return true;
            }
            if (rc < 0 && !interrupted(last_error())) {
                throw_error("waiting on socket failed", last_error());
            }
            if (steady::now() >= deadline) {
                return false;
            }
        }
    }

    int local_port() const {
        std::lock_guard lock(mutex_);
        return closed_ || socket_ == invalid_socket ? 0 : local_port_of(socket_);
    }

  private:
    static int poll_once(native_socket s, bool for_write, int wait_ms) {
#ifdef _WIN32
        fd_set ready;
        fd_set failed;
        FD_ZERO(&ready);
        FD_ZERO(&failed);
        FD_SET(s, &ready);
        FD_SET(s, &failed);
        timeval tv{wait_ms / 1000, (wait_ms % 1000) * 1000};
        // A failed connect shows in the exception set on Windows, not in the write set.
        return ::select(0, for_write ? nullptr : &ready, for_write ? &ready : nullptr, &failed,
                        &tv);
#else
        pollfd entry{s, static_cast<short>(for_write ? POLLOUT : POLLIN), 0};
        return ::poll(&entry, 1, wait_ms);
#endif
    }

    void release_locked() {
        if (socket_ != invalid_socket) {
            close_native(socket_);
            socket_ = invalid_socket;
        }
    }

    mutable std::mutex mutex_;
    native_socket socket_ = invalid_socket;
    int users_ = 0;
    bool closed_ = false;
    std::atomic<bool> closed_flag_{false};
};

}  // namespace detail

namespace {

detail::SocketHandle& require(const std::unique_ptr<detail::SocketHandle>& handle) {
    if (!handle) {
        throw SocketClosed("socket is closed");
    }
    return *handle;
}

}  // namespace

std::vector<ResolvedAddress> resolve_stream_address(const std::string& host, int port) {
    check_port(port);
    ensure_started();
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    std::string service = std::to_string(port);
    int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
    if (rc != 0) {
        throw ResolveError(host, resolver_error_text(rc));
    }
    std::vector<ResolvedAddress> result;
    for (addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
        if (entry->ai_family != AF_INET && entry->ai_family != AF_INET6) {
            continue;
        }
        ResolvedAddress address;
        address.family = entry->ai_family;
        auto* bytes = reinterpret_cast<const unsigned char*>(entry->ai_addr);
        address.sockaddr_bytes.assign(bytes, bytes + entry->ai_addrlen);
        address.text = address_text(entry->ai_addr);
        result.push_back(std::move(address));
    }
    ::freeaddrinfo(found);
    if (result.empty()) {
        throw ResolveError(host, "no address");
    }
    return result;
}

std::string local_address_toward(const std::string& host, int port) {
    sockaddr_in target = resolve_ipv4(host, port);
    detail::SocketHandle handle(open_native(AF_INET, SOCK_DGRAM));
    detail::SocketHandle::Use use(handle);
    if (::connect(use.socket(), reinterpret_cast<const sockaddr*>(&target), sizeof target) != 0) {
        throw_error("no route to " + host, last_error());
    }
    sockaddr_in local{};
    socklen_t length = sizeof local;
    if (::getsockname(use.socket(), reinterpret_cast<sockaddr*>(&local), &length) != 0) {
        throw_error("cannot read local address", last_error());
    }
    return address_text(reinterpret_cast<const sockaddr*>(&local));
}

// ---- UdpSocket -------------------------------------------------------------------------------

UdpSocket::UdpSocket() {
    native_socket s = open_native(AF_INET, SOCK_DGRAM);
    set_flag(s, SOL_SOCKET, SO_BROADCAST, "SO_BROADCAST");
    handle_ = std::make_unique<detail::SocketHandle>(s);
}

UdpSocket::UdpSocket(int port, const std::string& bind_address) {
    sockaddr_in local = ipv4_address(bind_address, port);
    native_socket s = open_native(AF_INET, SOCK_DGRAM);
    // A port of the system's choice is bound before reuse is allowed: Linux may give a socket
    // that allows reuse a port another such socket already holds, and the two would then split
    // each other's datagrams. Allowed after the bind, others may still join the port.
    const bool system_choice = port == 0;
    if (!system_choice) {
        allow_port_reuse(s);
    }
    set_flag(s, SOL_SOCKET, SO_BROADCAST, "SO_BROADCAST");
    if (::bind(s, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        int code = last_error();
        close_native(s);
        throw_error("cannot bind UDP port " + std::to_string(port), code);
    }
    if (system_choice) {
        allow_port_reuse(s);
    }
    handle_ = std::make_unique<detail::SocketHandle>(s);
}

UdpSocket::~UdpSocket() = default;
UdpSocket::UdpSocket(UdpSocket&&) noexcept = default;
UdpSocket& UdpSocket::operator=(UdpSocket&&) noexcept = default;

std::optional<UdpDatagram> UdpSocket::receive(double timeout_s, std::size_t max_bytes) {
    auto& handle = require(handle_);
    detail::SocketHandle::Use use(handle);
    auto deadline = deadline_after(timeout_s);
    std::string buffer(std::max<std::size_t>(max_bytes, 1), '\0');
    for (;;) {
        sockaddr_storage sender{};
        socklen_t length = sizeof sender;
        auto n = ::recvfrom(use.socket(), buffer.data(), static_cast<int>(buffer.size()), 0,
                            reinterpret_cast<sockaddr*>(&sender), &length);
        int code = n < 0 ? last_error() : 0;
#ifdef _WIN32
        // Windows reports a datagram longer than the buffer as an error, with the buffer full.
        if (n < 0 && code == WSAEMSGSIZE) {
            n = static_cast<int>(buffer.size());
            code = 0;
        }
        // An earlier send that met a closed port shows up here; it says nothing about this read.
        if (n < 0 && code == WSAECONNRESET) {
            continue;
        }
#endif
        if (n >= 0) {
            if (handle.is_closed()) {
                throw SocketClosed("socket is closed");
            }
            UdpDatagram datagram;
            // A copy of exactly the received bytes, so that a datagram kept in a queue does not
            // hold on to the whole receive buffer.
            datagram.data.assign(buffer.data(), std::min(static_cast<std::size_t>(n), max_bytes));
            datagram.sender_address = address_text(reinterpret_cast<const sockaddr*>(&sender));
            datagram.sender_port = address_port(reinterpret_cast<const sockaddr*>(&sender));
            return datagram;
        }
        if (handle.is_closed()) {
            throw SocketClosed("socket is closed");
        }
        if (!would_block(code) && !interrupted(code)) {
            throw_error("UDP receive failed", code);
        }
        if (!handle.wait(use.socket(), false, deadline)) {
            return std::nullopt;
        }
    }
}

void UdpSocket::send_to(std::string_view data, const std::string& host, int port) {
    auto& handle = require(handle_);
    sockaddr_in target = resolve_ipv4(host, port);
    detail::SocketHandle::Use use(handle);
    auto n = ::sendto(use.socket(), data.data(), static_cast<int>(data.size()), send_flags,
                      reinterpret_cast<const sockaddr*>(&target), sizeof target);
    if (n < 0) {
        throw_error("UDP send to " + host + ":" + std::to_string(port) + " failed", last_error());
    }
}

int UdpSocket::local_port() const {
    return handle_ ? handle_->local_port() : 0;
}

void UdpSocket::close() {
    if (handle_) {
        handle_->close();
    }
}

bool UdpSocket::is_closed() const {
    return !handle_ || handle_->is_closed();
}

// ---- TcpSocket -------------------------------------------------------------------------------

TcpSocket::TcpSocket() : handle_(std::make_unique<detail::SocketHandle>()) {}
TcpSocket::~TcpSocket() = default;
TcpSocket::TcpSocket(TcpSocket&&) noexcept = default;
TcpSocket& TcpSocket::operator=(TcpSocket&&) noexcept = default;

void TcpSocket::connect(const std::string& host, int port, double timeout_s) {
    auto addresses = resolve_stream_address(host, port);
    // Names such as "localhost" often resolve to an IPv6 address first while the peer only
    // listens on IPv4, so each address gets its turn before the connect counts as failed.
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        try {
            connect(addresses[i], timeout_s);
            return;
        } catch (const SocketClosed&) {
            throw;
        } catch (const SocketError&) {
            if (i + 1 == addresses.size()) {
                throw;
            }
        }
    }
}

void TcpSocket::connect(const ResolvedAddress& address, double timeout_s) {
    auto& handle = require(handle_);
    const auto* target = reinterpret_cast<const sockaddr*>(address.sockaddr_bytes.data());
    std::string peer = (address.family == AF_INET6 ? "[" + address.text + "]" : address.text) +
                       ":" + std::to_string(address_port(target));
    handle.adopt(open_native(address.family, SOCK_STREAM));
    detail::SocketHandle::Use use(handle);
    auto deadline = deadline_after(timeout_s);
    if (::connect(use.socket(), target, static_cast<socklen_t>(address.sockaddr_bytes.size())) ==
        0) {
        return;
    }
    int code = last_error();
    if (!would_block(code)) {
        throw_error("connect to " + peer + " failed", code);
    }
    if (!handle.wait(use.socket(), true, deadline)) {
        throw SocketTimeout("connect to " + peer + " timed out");
    }
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(use.socket(), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error),
                     &length) != 0) {
        error = last_error();
    }
    if (error != 0) {
        throw_error("connect to " + peer + " failed", error);
    }
}

void TcpSocket::send_all(std::string_view data, double timeout_s) {
    auto& handle = require(handle_);
    detail::SocketHandle::Use use(handle);
    auto deadline = deadline_after(timeout_s);
    while (!data.empty()) {
        auto n = ::send(use.socket(), data.data(), static_cast<int>(data.size()), send_flags);
        if (n > 0) {
            data.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        int code = last_error();
        if (handle.is_closed()) {
            throw SocketClosed("socket is closed");
        }
        if (!would_block(code) && !interrupted(code)) {
            throw_error("send failed", code);
        }
        if (!handle.wait(use.socket(), true, deadline)) {
            throw SocketTimeout("send timed out");
        }
    }
}

std::optional<std::string> TcpSocket::receive(std::size_t max_bytes, double timeout_s) {
    auto& handle = require(handle_);
    detail::SocketHandle::Use use(handle);
    auto deadline = deadline_after(timeout_s);
    std::string buffer(std::max<std::size_t>(max_bytes, 1), '\0');
    for (;;) {
        auto n = ::recv(use.socket(), buffer.data(), static_cast<int>(buffer.size()), 0);
        if (handle.is_closed()) {
            throw SocketClosed("socket is closed");
        }
        if (n >= 0) {
            buffer.resize(static_cast<std::size_t>(n));
            return buffer;
        }
        int code = last_error();
        if (!would_block(code) && !interrupted(code)) {
            throw_error("receive failed", code);
        }
        if (!handle.wait(use.socket(), false, deadline)) {
            return std::nullopt;
        }
    }
}

int TcpSocket::local_port() const {
    return handle_ ? handle_->local_port() : 0;
}

void TcpSocket::close() {
    if (handle_) {
        handle_->close();
    }
}

bool TcpSocket::is_closed() const {
    return !handle_ || handle_->is_closed();
}

// ---- TcpListener -----------------------------------------------------------------------------

TcpListener::TcpListener(int port, const std::string& bind_address, int backlog) {
    sockaddr_in local = ipv4_address(bind_address, port);
    native_socket s = open_native(AF_INET, SOCK_STREAM);
#ifndef _WIN32
    // Lets a stand-in be restarted on its port at once; on Windows this option would let
    // another program take the port away, so it stays off there.
    set_flag(s, SOL_SOCKET, SO_REUSEADDR, "SO_REUSEADDR");
#endif
    if (::bind(s, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        int code = last_error();
        close_native(s);
        throw_error("cannot bind TCP port " + std::to_string(port), code);
    }
    if (::listen(s, backlog) != 0) {
        int code = last_error();
        close_native(s);
        throw_error("cannot listen on TCP port " + std::to_string(port), code);
    }
    handle_ = std::make_unique<detail::SocketHandle>(s);
}

TcpListener::~TcpListener() = default;
TcpListener::TcpListener(TcpListener&&) noexcept = default;
TcpListener& TcpListener::operator=(TcpListener&&) noexcept = default;

int TcpListener::port() const {
    return handle_ ? handle_->local_port() : 0;
}

std::optional<TcpSocket> TcpListener::accept(double timeout_s) {
    auto& handle = require(handle_);
    detail::SocketHandle::Use use(handle);
    auto deadline = deadline_after(timeout_s);
    for (;;) {
        native_socket s = ::accept(use.socket(), nullptr, nullptr);
        if (s != invalid_socket) {
            set_non_blocking(s);
            TcpSocket accepted;
            accepted.handle_->adopt(s);
            return accepted;
        }
        int code = last_error();
        if (handle.is_closed()) {
            throw SocketClosed("socket is closed");
        }
        if (!would_block(code) && !interrupted(code)) {
            throw_error("accept failed", code);
        }
        if (!handle.wait(use.socket(), false, deadline)) {
            return std::nullopt;
        }
    }
}

void TcpListener::close() {
    if (handle_) {
        handle_->close();
    }
}

bool TcpListener::is_closed() const {
    return !handle_ || handle_->is_closed();
}

}  // namespace tarvel
