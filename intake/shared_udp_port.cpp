#include "intake/shared_udp_port.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tarvel {

namespace detail {

// The datagrams waiting for one subscription. Written by the port's reader thread, read by the
// subscription's listener thread, closed from any thread; everything under `mutex_`.
class UdpPortQueue {
  public:
    void push(const UdpDatagram& datagram) { push_entry(Entry{datagram, {}}); }
    void push_error(const std::string& reason) { push_entry(Entry{std::nullopt, reason}); }

    std::optional<UdpDatagram> pop(double timeout_s, std::size_t max_bytes) {
        std::unique_lock lock(mutex_);
        auto wait = std::chrono::duration<double>(std::clamp(timeout_s, 0.0, 1e6));
        changed_.wait_for(lock, wait, [&] { return closed_ || !entries_.empty(); });
        if (closed_) {
            throw SocketClosed("socket is closed");
        }
        if (entries_.empty()) {
            return std::nullopt;
        }
        Entry entry = std::move(entries_.front());
        entries_.pop_front();
        lock.unlock();
        if (!entry.datagram) {
            throw SocketError(entry.error);
        }
        if (entry.datagram->data.size() > max_bytes) {
            entry.datagram->data.resize(max_bytes);
        }
        return std::move(entry.datagram);
    }

    // True for the call that closed it.
    bool close() {
        std::lock_guard lock(mutex_);
        if (closed_) {
            return false;
        }
        closed_ = true;
        entries_.clear();
        changed_.notify_all();
        return true;
    }

    bool is_closed() const {
        std::lock_guard lock(mutex_);
        return closed_;
    }

  private:
    struct Entry {
        std::optional<UdpDatagram> datagram;
        std::string error;
    };

    void push_entry(Entry entry) {
        std::lock_guard lock(mutex_);
        if (closed_) {
            return;
        }
        if (entries_.size() >= UdpPortSubscription::MAX_QUEUED_DATAGRAMS) {
            entries_.pop_front();
        }
        entries_.push_back(std::move(entry));
        changed_.notify_one();
    }

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Entry> entries_;
    bool closed_ = false;
};

}  // namespace detail

namespace {

// The one socket of a port and its reader thread, which copies every datagram to the queues of
// the open subscriptions. The queue list is shared with the subscribing threads under `mutex_`.
class PortReader {
  public:
    explicit PortReader(int port) : socket_(port), port_(socket_.local_port()) {
        thread_ = std::thread([this] { run(); });
    }
    ~PortReader() {
        socket_.close();  // wakes the reader's pending receive
        thread_.join();
    }
    PortReader(const PortReader&) = delete;
    PortReader& operator=(const PortReader&) = delete;

    int port() const { return port_; }

    void add(std::shared_ptr<detail::UdpPortQueue> queue) {
        std::lock_guard lock(mutex_);
        queues_.push_back(std::move(queue));
    }

    void remove(const detail::UdpPortQueue* queue) {
        std::lock_guard lock(mutex_);
        std::erase_if(queues_, [&](const auto& q) { return q.get() == queue; });
    }

  private:
    void run() {
        for (;;) {
            try {
                auto datagram = socket_.receive(5.0);
                if (datagram) {
                    std::lock_guard lock(mutex_);
                    for (const auto& queue : queues_) {
                        queue->push(*datagram);
                    }
                }
            } catch (const SocketClosed&) {
                return;
            } catch (const std::exception& error) {
                {
                    std::lock_guard lock(mutex_);
                    for (const auto& queue : queues_) {
                        queue->push_error(error.what());
                    }
                }
                // A socket that keeps failing must not make this thread spin.
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        }
    }

    UdpSocket socket_;
    const int port_;
    std::mutex mutex_;
    std::vector<std::shared_ptr<detail::UdpPortQueue>> queues_;
    std::thread thread_;
};

struct OpenPort {
    std::unique_ptr<PortReader> reader;
    int subscriptions = 0;
};

// Port number to its open socket. Opening, the last close and the count change under one
// lock, so that a port is never bound twice by this process at the same time.
struct Registry {
    std::mutex mutex;
    std::map<int, OpenPort> ports;
};

Registry& registry() {
    // Never destroyed: subscriptions of long-lived threads may still close during exit.
    static Registry* instance = new Registry;
    return *instance;
}

}  // namespace

UdpPortSubscription::UdpPortSubscription(int port)
    : queue_(std::make_shared<detail::UdpPortQueue>()) {
    auto& reg = registry();
    std::lock_guard lock(reg.mutex);
    auto found = port != 0 ? reg.ports.find(port) : reg.ports.end();
    if (found == reg.ports.end()) {
        auto reader = std::make_unique<PortReader>(port);  // throws when the bind fails
        int bound = reader->port();
        found = reg.ports.emplace(bound, OpenPort{std::move(reader), 0}).first;
    }
    found->second.reader->add(queue_);
    ++found->second.subscriptions;
    port_ = found->first;
}

UdpPortSubscription::~UdpPortSubscription() {
    close();
}

std::optional<UdpDatagram> UdpPortSubscription::receive(double timeout_s, std::size_t max_bytes) {
    return queue_->pop(timeout_s, max_bytes);
}

void UdpPortSubscription::close() {
    if (!queue_->close()) {
        return;
    }
    std::unique_ptr<PortReader> last;
    auto& reg = registry();
    std::lock_guard lock(reg.mutex);
    auto found = reg.ports.find(port_);
    if (found == reg.ports.end()) {
        return;
    }
    found->second.reader->remove(queue_.get());
    if (--found->second.subscriptions == 0) {
        // Closed under the lock, so that a new subscription binds only after this socket is gone.
        last = std::move(found->second.reader);
        reg.ports.erase(found);
        last.reset();
    }
}

bool UdpPortSubscription::is_closed() const {
    return queue_->is_closed();
}

bool is_shared_udp_port_open(int port) {
    auto& reg = registry();
    std::lock_guard lock(reg.mutex);
    return reg.ports.count(port) != 0;
}

}  // namespace tarvel
