#pragma once

// The traffic map's data layer: the own position from a simulator data source, attitude and
// identity from the simulator port, traffic from one feed at a time (XTRAFFIC datagrams or the
// service's traffic query), optional CSV recording, and a snapshot for the window.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "intake/simulator_data_source.h"
#include "support/clock.h"
#include "tracker/air_traffic_data.h"
#include "tracker/poll_outcome.h"
#include "tracker/receiver_records.h"
#include "tracker/recording_files.h"
#include "tracker/traffic_table.h"

namespace tarvel {
class HttpSession;
class UdpPortSubscription;
}  // namespace tarvel

namespace tarvel::kestrow {

// Simulator UDP port: the attitude listener's and an owned data source's.
inline constexpr int UDP_PORT = 49002;
// UDP traffic feed port.
inline constexpr int TRAFFIC_PORT = 49004;
// A snapshot counts as "connected" while the last sign of life is younger than this, seconds.
inline constexpr double RECEIVE_TIMEOUT = 5.0;
// Poll interval, default and smallest, seconds.
inline constexpr double HTTP_POLL_INTERVAL = 2.0;
inline constexpr double MIN_POLL_INTERVAL = 1.0;
// Query radius, in the unit of the service's "radius_miles".
inline constexpr double MAX_TRAFFIC_RADIUS = 12500.0;
inline constexpr double DEFAULT_TRAFFIC_RADIUS = 12500.0;
// Traffic not heard of for this long leaves the snapshot, seconds.
inline constexpr double TRAFFIC_EXPIRY = 30.0;

// Time-outs and outlets that tests may change; the defaults are the product's.
struct UDPReceiverTuning {
    // How long the attitude listener waits for one datagram before it looks at `running`.
    double receive_timeout_s = 0.5;
    // How long the UDP traffic listener waits for one datagram before it looks at its stop
    // signal, so that a hand-over to the poll ends it within about 100 ms.
    double traffic_receive_slice_s = 0.1;
    // Longest wait for the previous traffic feed at a hand-over, and for each thread at stop.
    double handover_wait_s = 2.0;
    double stop_wait_s = 2.0;
    // Time-out of one traffic query.
    double http_timeout_s = 5.0;
    // Where recordings go.
    std::filesystem::path recording_dir = RECORDING_DIR;
    // Extra CA certificates (PEM) to trust for the service besides the platform's.
    std::string ca_file;
    // Settings of a data source the receiver makes itself.
    SimulatorDataSourceTuning source_tuning;
    // Outlets; empty means the console: plain status lines to standard output, the channel
    // lines through terminal_debug_print, the trace of a rejected answer to standard error.
    std::function<void(const std::string&)> print_line;
    std::function<void(const std::string& channel, const std::string& message, bool always)>
        debug_print;
    std::function<void(const std::string&)> error_line;
};

// What the window takes on each refresh ("gps", "attitude", "aircraft", "traffic",
// "connected"). Records are null when absent.
struct ReceiverSnapshot {
    std::shared_ptr<const GPSData> gps;
    std::shared_ptr<const AttitudeData> attitude;
    std::shared_ptr<const AircraftData> aircraft;
    // The traffic table after expiry, without receive times, in the table's order.
    TrafficMap traffic;
    // Whether the last sign of life from any source is younger than RECEIVE_TIMEOUT.
    bool connected = false;
};

namespace detail {
struct ReceiverState;
struct ThreadControl;
}  // namespace detail

// The data layer of one traffic-map window or tab.
//
// Threads:
// - The user-interface thread constructs the receiver and calls every operation except
//   replace_simulator_data_source, which the unified program may call from a detection thread.
// - The data source's receive thread calls the position callback, which publishes
//   `latest_gps_data` and `last_receive_time`.
// - The attitude listener (UDP-kind source at start) publishes attitude, identity, the
//   simulator name and `last_receive_time`, and may open the recording files (arming).
// - Exactly one traffic feed thread at a time writes the traffic table: the UDP traffic
//   listener (one entry per datagram) or the poll (the whole table, `callsign`). A feed that has
//   been handed over writes nothing more, even when it ends late.
// Shared: the traffic table is under one lock (insert, replacement, expiry with its copy, every
// lookup); records are published whole as shared immutable values; `last_receive_time`,
// `running`, `use_http_api` and `traffic_radius` are atomic; the recording files and their
// flags are under one lock; the data-source reference is swapped under its own lock. The
// threads hold the shared state themselves, so one that outlives a hand-over or stop() wait
// touches no freed memory. The poll's other settings change only between two poll threads.
class UDPReceiver {
  public:
    // Prepares the receiver; starts nothing. Without `simulator_data_source` it makes and owns
    // one (FSWidget kind with `use_fswidget`, else UDP on `port`). Port 0 means a port chosen
    // by the system when the sockets open; port() and traffic_port() tell which.
    explicit UDPReceiver(int port = UDP_PORT, int traffic_port = TRAFFIC_PORT,
                         bool use_fswidget = false, std::string fswidget_ip = "localhost",
                         bool auto_detect = false,
                         std::shared_ptr<SimulatorDataSource> simulator_data_source = nullptr,
                         Clock& clock = system_clock(), UDPReceiverTuning tuning = {});
    // Stops the receiver.
    ~UDPReceiver();
    UDPReceiver(const UDPReceiver&) = delete;
    UDPReceiver& operator=(const UDPReceiver&) = delete;

    // Takes over a data source that someone else owns (and stops an owned one first). Sockets,
    // threads, the own position and the traffic stay. A null source is ignored. Any thread.
    void replace_simulator_data_source(std::shared_ptr<SimulatorDataSource> source);

    // Starts an owned data source (which may search the network first), opens the simulator
    // port (UDP-kind source only) and the traffic port, and starts the attitude listener and the
    // traffic feed (the poll when set_http_api came first). Throws SocketError when a port
    // cannot be bound; nothing is left running by the receiver then. Does nothing when started
    // before.
    void start_receiving();

    // Makes the service poll the traffic feed: settings stored (URL without trailing "/",
    // interval at least MIN_POLL_INTERVAL, callsign cleared, own_icao from the key), a new
    // session, the current feed handed over, and, when running, the poll started. With both
    // observer coordinates on a running receiver, the next snapshot is "connected" at once.
    void set_http_api(const std::string& server_url, const std::string& api_key,
                      double radius = DEFAULT_TRAFFIC_RADIUS,
                      double poll_interval = HTTP_POLL_INTERVAL,
                      std::optional<double> manual_lat = std::nullopt,
                      std::optional<double> manual_lon = std::nullopt);
    // Makes the UDP feed the traffic feed again: session closed, observer position dropped,
    // and, when running, the poll handed over to the UDP traffic listener. `own_icao` and
    // `callsign` stay; the poll's records age out.
    void disable_http_api();

    // Starts (true) or ends (false) recording at once. Throws std::runtime_error when the
    // files cannot be made.
    void set_csv_logging(bool enabled);
    // Recording starts by itself once an own position or traffic is there and a datagram
    // arrives on the simulator port.
    void arm_recording();

    // Drops traffic 30.0 s old or older from the table, writes the recording rows when
    // recording, and returns the snapshot.
    ReceiverSnapshot get_latest_data();

    // Ends every thread and closes the sockets, the session and the recording files; an owned
    // data source is stopped. Harmless when repeated. A stopped receiver is not started again.
    void stop();

    // The readers below may be called from any thread.
    std::shared_ptr<SimulatorDataSource> simulator_data_source() const;
    bool owns_simulator_data_source() const;
    // Last own fix; once set never cleared. Null before the first.
    std::shared_ptr<const GPSData> latest_gps_data() const;
    std::shared_ptr<const AttitudeData> latest_attitude_data() const;
    std::shared_ptr<const AircraftData> latest_aircraft_data() const;
    // A copy of the traffic table as it is (no expiry).
    TrafficTable traffic_data() const;
    // One entry of the traffic table, or nothing.
    std::optional<TrafficEntry> find_traffic(const std::string& icao_address) const;
    // Runs `visit` on the live table under its lock, for lookups that take a table (such as
    // get_target_status_symbol). `visit` must be short and must not call back into the
    // receiver.
    void with_traffic_data(const std::function<void(const TrafficTable&)>& visit) const;
    bool running() const;
    double last_receive_time() const;
    bool log_to_csv() const;
    bool armed_for_recording() const;
    std::string simulator_name() const;
    bool simulator_name_set() const;
    // How many records (traffic or own position) were refused for impossible values.
    long refused_records() const;
    bool use_http_api() const;
    // Own callsign as the service reports it; nothing until an answer held the own aircraft.
    std::optional<std::string> callsign() const;
    // How the service polls fare lately (nothing failed before the first poll), and what the
    // stripe says of it on the receiver's clock. Any thread.
    PollOutcome poll_outcome() const;
    std::optional<PollStatusText> poll_failure_status() const;
    double traffic_radius() const;
    // The embedded stripe's radius field writes this; the next query uses it.
    void set_traffic_radius(double radius);

    // These change only on the user-interface thread, which alone should read them.
    // The simulator and traffic ports; the bound ones once started.
    int port() const { return port_; }
    int traffic_port() const { return traffic_port_; }
    const std::optional<std::string>& api_server_url() const { return api_server_url_; }
    double poll_interval() const { return poll_interval_; }
    std::optional<double> manual_obs_lat() const { return manual_obs_lat_; }
    std::optional<double> manual_obs_lon() const { return manual_obs_lon_; }
    const std::optional<std::string>& own_icao() const { return own_icao_; }
    bool has_http_session() const { return http_session_ != nullptr; }

    // Readers of the simulator's datagrams: the record, or nothing when the text does not
    // have the form. Throw FieldConversionError for a number field that does not convert.
    static std::optional<AttitudeData> _parse_attitude_data(std::string_view message);
    static std::optional<AircraftData> _parse_aircraft_data(std::string_view message);
    // An XTRAFFIC datagram as a record with the UDP feed's placeholders ("0000", "N/B",
    // "NO DATA").
    static std::optional<AirTrafficData> _parse_traffic_data(std::string_view message);

  private:
    // A worker thread with its stop signal and the signal it gives when it ends.
    struct Worker {
        std::thread thread;
        std::shared_ptr<detail::ThreadControl> control;
    };

    void hand_over_feed();
    void start_udp_feed(bool drop_queued);
    void start_poll_feed();
    void close_http_session();
    void end_worker(Worker& worker, double wait_s);

    // Declared first so that it is destroyed last.
    std::shared_ptr<detail::ReceiverState> state_;

    int port_;
    int traffic_port_;
    bool started_ = false;
    bool stopped_ = false;

    std::shared_ptr<UdpPortSubscription> socket_;
    std::shared_ptr<UdpPortSubscription> traffic_socket_;
    Worker receive_thread_;
    Worker traffic_thread_;

    std::optional<std::string> api_server_url_;
    std::optional<std::string> api_key_;
    double poll_interval_ = HTTP_POLL_INTERVAL;
    std::optional<double> manual_obs_lat_;
    std::optional<double> manual_obs_lon_;
    std::optional<std::string> own_icao_;
    std::shared_ptr<HttpSession> http_session_;
};

}  // namespace tarvel::kestrow
