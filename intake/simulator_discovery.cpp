#include "intake/simulator_discovery.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "intake/shared_udp_port.h"
#include "intake/utf8_check.h"
#include "support/net_socket.h"
#include "support/text.h"

namespace tarvel {

namespace {

std::vector<std::string> split_points(const std::string& address) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        auto point = address.find('.', start);
        parts.push_back(address.substr(start, point - start));
        if (point == std::string::npos) {
            return parts;
        }
        start = point + 1;
    }
}

bool probe(TcpSocket& socket, const std::string& host, int port, double timeout_s) {
    try {
        socket.connect(host, port, timeout_s);
        socket.send_all(FSWIDGET_REQUEST, timeout_s);
        auto reply = socket.receive(128, timeout_s);
        // Bytes that are not UTF-8 would be dropped before counting; they can never be a "|".
        return reply && std::count(reply->begin(), reply->end(), '|') >= 7;
    } catch (const std::exception&) {
        return false;
    }
}

// Probes `hosts` with up to `parallel` probes at once and gives the first host in list order
// that answers, stopping the other probes as soon as that is certain.
class ParallelScan {
  public:
    ParallelScan(const std::vector<std::string>& hosts, int port, double timeout_s,
                 std::shared_ptr<const std::atomic<bool>> cancel)
        : hosts_(hosts),
          port_(port),
          timeout_s_(timeout_s),
          cancel_(std::move(cancel)),
          answers_(hosts.size(), unknown) {}

    std::optional<std::string> run(int parallel) {
        const std::size_t workers =
            std::min<std::size_t>(hosts_.size(), static_cast<std::size_t>(std::max(parallel, 1)));
        in_flight_.assign(workers, nullptr);
        std::vector<std::thread> threads;
        threads.reserve(workers);
        for (std::size_t i = 0; i < workers; ++i) {
            try {
                threads.emplace_back([this, i] { work(i); });
            } catch (const std::system_error&) {
                break;  // fewer probes at once where the system refuses more threads
            }
        }
        if (threads.empty()) {
            work(0);
        }
        std::optional<std::string> found;
        {
            std::unique_lock lock(mutex_);
            for (;;) {
                auto first_open = std::find_if(answers_.begin(), answers_.end(),
                                               [](int answer) { return answer != no; });
                if (first_open == answers_.end()) {
                    break;
                }
                if (*first_open == yes) {
                    found = hosts_[static_cast<std::size_t>(first_open - answers_.begin())];
                    break;
                }
                if (cancel_ && cancel_->load()) {
                    break;
                }
                changed_.wait_for(lock, std::chrono::milliseconds(50));
            }
            // Every host before the answer is known not to answer: the rest can stop.
            cancelled_ = true;
            for (TcpSocket* socket : in_flight_) {
                if (socket != nullptr) {
                    socket->close();
                }
            }
        }
        for (auto& thread : threads) {
            thread.join();
        }
        return found;
    }

  private:
    static constexpr int unknown = 0;
    static constexpr int no = 1;
    static constexpr int yes = 2;

    void work(std::size_t slot) {
        for (;;) {
            TcpSocket socket;
            std::size_t index = 0;
            {
                std::lock_guard lock(mutex_);
                if (cancelled_ || next_ >= hosts_.size()) {
                    return;
                }
                index = next_++;
                in_flight_[slot] = &socket;
            }
            bool answered = probe(socket, hosts_[index], port_, timeout_s_);
            std::lock_guard lock(mutex_);
            in_flight_[slot] = nullptr;
            answers_[index] = answered ? yes : no;
            changed_.notify_one();
        }
    }

    const std::vector<std::string>& hosts_;
    const int port_;
    const double timeout_s_;
    const std::shared_ptr<const std::atomic<bool>> cancel_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<int> answers_;
    std::vector<TcpSocket*> in_flight_;  // the probe socket of each worker, for cancelling
    std::size_t next_ = 0;
    bool cancelled_ = false;
};

bool is_xgps(const UdpDatagram& datagram) {
    return !utf8_error(datagram.data) && starts_with(datagram.data, "XGPS");
}

}  // namespace

std::string get_local_ip() {
    try {
        // Any routable public address serves: nothing is sent to it.
        return local_address_toward("8.8.8.8", 80);
    } catch (const std::exception&) {
        return "127.0.0.1";
    }
}

bool try_host(const std::string& host, double timeout_per_host, int port) {
    TcpSocket socket;
    return probe(socket, host, port, timeout_per_host);
}

std::optional<std::string> discover_fswidget_ip(double timeout_per_host) {
    FswidgetScanSettings settings;
    settings.timeout_per_host = timeout_per_host;
    return discover_fswidget_ip(settings);
}

std::optional<std::string> discover_fswidget_ip(const FswidgetScanSettings& settings) {
    try {
        const std::string own =
            settings.own_address.empty() ? get_local_ip() : settings.own_address;
        std::string prefix = settings.network_prefix;
        if (prefix.empty()) {
            // Without a network address FSWidget can only run on this machine.
            auto parts = split_points(own);
            if (starts_with(own, "127.") || parts.size() != 4) {
                return "localhost";
            }
            prefix = parts[0] + "." + parts[1] + "." + parts[2];
        }
        std::vector<std::string> hosts{own};
        for (int last = 1; last <= 254; ++last) {
            std::string host = prefix + "." + std::to_string(last);
            if (host != own) {
                hosts.push_back(std::move(host));
            }
        }
        ParallelScan scan(hosts, settings.probe_port, settings.timeout_per_host, settings.cancel);
        return scan.run(settings.max_parallel_probes);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<std::string> discover_udp_ip(int udp_port, double scan_duration) {
    UdpListenSettings settings;
    settings.udp_port = udp_port;
    settings.scan_duration = scan_duration;
    return discover_udp_ip(settings);
}

std::optional<std::string> discover_udp_ip(const UdpListenSettings& settings) {
    try {
        const std::string own =
            settings.own_address.empty() ? get_local_ip() : settings.own_address;
        if (starts_with(own, "127.")) {
            UdpPortSubscription listener(settings.udp_port);
            auto datagram = listener.receive(settings.receive_timeout_s, 1024);
            return datagram && is_xgps(*datagram) ? std::optional<std::string>("127.0.0.1")
                                                  : std::nullopt;
        }
        if (split_points(own).size() != 4) {
            return std::nullopt;
        }
        UdpPortSubscription listener(settings.udp_port);
        const auto start = std::chrono::steady_clock::now();
        auto elapsed = [&] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        };
        auto cancelled = [&] { return settings.cancel && settings.cancel->load(); };
        while (elapsed() < settings.scan_duration && !cancelled()) {
            try {
                auto datagram = listener.receive(settings.receive_timeout_s, 1024);
                if (datagram && is_xgps(*datagram)) {
                    return datagram->sender_address;
                }
            } catch (const SocketClosed&) {
                break;
            } catch (const std::exception&) {
                // A failed receive just gives the next one its turn.
            }
        }
        return std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace tarvel
