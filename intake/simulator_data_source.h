#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "intake/gps_data.h"
#include "intake/simulator_discovery.h"
#include "support/clock.h"

namespace tarvel {

// The one listener slot of a data source. Assigning is safe while the receive thread runs and
// calls it: a call in progress finishes with the listener it started with.
class GpsUpdateListener {
  public:
    using Callback = std::function<void(const GPSData&)>;

    GpsUpdateListener& operator=(Callback callback);
    explicit operator bool() const;
    // Calls the current listener, if any.
    void operator()(const GPSData& gps) const;

  private:
    mutable std::mutex mutex_;
    std::shared_ptr<const Callback> callback_;
};

// Time-outs and outlets that tests and tools may change; the defaults are the product's.
struct SimulatorDataSourceTuning {
    double udp_receive_timeout_s = 1.0;
    double fswidget_connect_timeout_s = 5.0;
    double fswidget_io_timeout_s = 1.0;
    double fswidget_poll_pause_s = 0.1;
    double stop_wait_s = 2.0;
    // How auto-detection searches (FSWidget: 0.2 s per host on the own /24 network).
    FswidgetScanSettings fswidget_scan;
    UdpListenSettings udp_listen;  // its port is replaced by the source's UDP port
    // Where status lines go; empty: the console.
    std::function<void(const std::string&)> print_line;
};

namespace detail {
struct SourceState;
struct RunDone;
}  // namespace detail

// Reads the own aircraft's position from Aerofly FS (UDP datagrams on `udp_port`) or from
// FSWidget (TCP requests to `fswidget_ip`:`fswidget_port`) and keeps the latest record.
//
// Threads: start() and stop() are called by the owner, from one thread at a time (start may
// run on a worker, since detection can take seconds); a stop() during a start()'s detection
// makes that start give up. The receive thread is the only writer of the latest record, its
// time, the message count and the FSWidget connection, and it calls `on_gps_update`. Every
// reader below may be called from any thread at any time; the record is published whole.
// The receive thread holds the source's inner state itself, so a thread that stop() has
// stopped waiting for (after stop_wait_s) touches no freed memory and ends on its own.
class SimulatorDataSource {
  public:
    // Stores the settings; opens nothing and starts no thread.
    explicit SimulatorDataSource(DataSourceType source_type = DataSourceType::UDP,
                                 int udp_port = DEFAULT_AEROFLY_PORT,
                                 std::string fswidget_ip = "localhost",
                                 int fswidget_port = FSWIDGET_PORT, bool auto_detect = false,
                                 Clock& clock = system_clock(),
                                 SimulatorDataSourceTuning tuning = {});
    // Stops the source.
    ~SimulatorDataSource();
    SimulatorDataSource(const SimulatorDataSource&) = delete;
    SimulatorDataSource& operator=(const SimulatorDataSource&) = delete;

    // Runs auto-detection when asked (blocking the caller meanwhile), opens the UDP port in UDP
    // mode and starts the receive thread. Does nothing while running. Throws SocketError when
    // the UDP port cannot be bound; the source then stays stopped. May be called again after
    // stop().
    void start();
    // Ends the receive loop: closes the sockets (which ends a pending receive or connect at
    // once) and waits up to stop_wait_s for the thread. Harmless before start and when
    // repeated. The latest record stays.
    void stop();

    // The latest accepted record, or null before the first; never cleared.
    std::shared_ptr<const GPSData> get_latest_gps() const;
    // Whether a record was accepted less than `timeout_seconds` ago.
    bool is_receiving_data(double timeout_seconds = 5.0) const;

    static std::optional<GPSData> parse_udp_gps_data(std::string_view message);
    static std::optional<GPSData> parse_fswidget_data(std::string_view message);

    DataSourceType source_type() const;
    // The UDP port; when 0 was given, the port the system chose once started.
    int udp_port() const;
    // The FSWidget host; auto-detection may replace it in start().
    std::string fswidget_ip() const;
    int fswidget_port() const;
    bool auto_detect() const;
    // The address auto-detection found, for information only.
    std::optional<std::string> detected_ip() const;
    bool running() const;
    // Wall-clock seconds since the epoch at which the latest record was stored; 0.0 before.
    double last_gps_time() const;
    std::uint64_t messages_received() const;

  private:
    // Declared before the listener slot, which refers into it.
    std::shared_ptr<detail::SourceState> state_;

  public:
    // The one listener, called on the receive thread with every accepted record. Assign a
    // callable (or nullptr) at any time. An exception it throws is caught and printed; the
    // record stays stored.
    GpsUpdateListener& on_gps_update;

  private:
    void detect_simulator();

    // Serialises start() and stop(); guards the fields below.
    std::mutex lifecycle_mutex_;
    bool starting_ = false;
    std::thread receive_thread_;
    std::shared_ptr<detail::RunDone> run_done_;
};

}  // namespace tarvel
