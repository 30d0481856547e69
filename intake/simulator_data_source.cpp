#include "intake/simulator_data_source.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>

#include "intake/shared_udp_port.h"
#include "intake/simulator_messages.h"
#include "intake/utf8_check.h"
#include "support/console.h"
#include "support/net_socket.h"
#include "support/repeat_limiter.h"
#include "support/text.h"

namespace tarvel {

// ---- GpsUpdateListener -----------------------------------------------------------------------

GpsUpdateListener& GpsUpdateListener::operator=(Callback callback) {
    auto next = callback ? std::make_shared<const Callback>(std::move(callback)) : nullptr;
    std::lock_guard lock(mutex_);
    callback_ = std::move(next);
    return *this;
}

GpsUpdateListener::operator bool() const {
    std::lock_guard lock(mutex_);
    return callback_ != nullptr;
}

void GpsUpdateListener::operator()(const GPSData& gps) const {
    std::shared_ptr<const Callback> current;
    {
        std::lock_guard lock(mutex_);
        current = callback_;
    }
    // Called outside the lock, so that the listener may replace itself.
    if (current) {
        (*current)(gps);
    }
}

// ---- the state the receive thread shares ------------------------------------------------------

namespace detail {

struct SourceState {
    SourceState(DataSourceType type, int port, std::string ip, int fsw_port, bool detect,
                Clock& clock_ref, SimulatorDataSourceTuning tuning_values)
        : clock(clock_ref),
          tuning(std::move(tuning_values)),
          source_type(type),
          fswidget_port(fsw_port),
          auto_detect(detect),
          udp_port(port),
          fswidget_ip(std::move(ip)),
          error_lines([this](const std::string& line) { print(line); }, clock) {}

    Clock& clock;
    const SimulatorDataSourceTuning tuning;
    const DataSourceType source_type;
    const int fswidget_port;
    const bool auto_detect;

    std::atomic<bool> running{false};
    // Numbers the runs; a receive thread whose run is no longer the current one ends.
    std::atomic<std::uint64_t> run_id{0};
    std::atomic<double> last_gps_time{0.0};
    std::atomic<std::uint64_t> messages_received{0};
    GpsUpdateListener listener;

    // Guards the fields below it.
    mutable std::mutex mutex;
    int udp_port;
    std::string fswidget_ip;
    std::optional<std::string> detected_ip;
    std::shared_ptr<const GPSData> latest_gps;
    std::shared_ptr<UdpPortSubscription> udp_socket;
    std::shared_ptr<TcpSocket> fswidget_socket;
    // Raised by stop() so that a start() still searching for the simulator gives up at once.
    std::shared_ptr<std::atomic<bool>> detection_cancel =
        std::make_shared<std::atomic<bool>>(false);

    bool current(std::uint64_t id) const { return running.load() && run_id.load() == id; }

    void print(const std::string& line) const {
        if (tuning.print_line) {
            tuning.print_line(line);
        } else {
            console_line(line);
        }
    }

    // Errors that a sender can cause once per datagram or reply (garbage, a listener that
    // always fails, a server that hangs up at once) pass a few per second per kind, so that a
    // flood cannot fill the console; the dropped ones are counted in one line.
    RepeatLimiter error_lines;

    void print_error(std::string_view kind, const std::string& reason) {
        error_lines.print(kind, std::string(kind) + ": " + reason);
    }
};

// Set by the receive thread as its last act, so that stop() can wait for it with a limit.
struct RunDone {
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;

    void set() {
        std::lock_guard lock(mutex);
        done = true;
        changed.notify_all();
    }
    bool wait_for(double seconds) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::duration<double>(std::max(seconds, 0.0)),
                                [&] { return done; });
    }
};

}  // namespace detail

namespace {

using detail::SourceState;

constexpr double FIRST_RECONNECT_DELAY_S = 1.0;
constexpr double LONGEST_RECONNECT_DELAY_S = 10.0;
// A reply is read up to its line feed, but never more than this many bytes.
constexpr std::size_t MAX_REPLY_BYTES = 101;

// The connection to FSWidget failed or ended: reported as a connection error.
class ConnectionError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// No whole reply within the time-out; the partial one is dropped and the next request sent.
struct ReplyTimeout {};

void publish(SourceState& state, std::uint64_t id, GPSData gps) {
    auto record = std::make_shared<const GPSData>(std::move(gps));
    {
        // The time goes with the record under one lock: a reader that sees the new record must
        // not judge it by the previous record's time and withdraw a position that just arrived.
        std::lock_guard lock(state.mutex);
        state.last_gps_time.store(state.clock.now());
        state.latest_gps = record;
    }
    state.messages_received.fetch_add(1);
    if (!state.current(id)) {
        return;
    }
    try {
        state.listener(*record);
    } catch (const std::exception& error) {
        state.print_error("Error in GPS update callback", error.what());
    } catch (...) {
        state.print_error("Error in GPS update callback", "unknown error");
    }
}

// Sleeps `seconds` on the source's clock in short steps, so that stop() is noticed quickly.
void wait_while_current(const SourceState& state, std::uint64_t id, double seconds) {
    const double end = state.clock.now() + seconds;
    while (state.current(id)) {
        const double left = end - state.clock.now();
        if (left <= 1e-9) {
            return;
        }
        state.clock.sleep(std::min(left, 0.1));
    }
}

void receive_loop_udp(const std::shared_ptr<SourceState>& state_ptr, std::uint64_t id) {
    SourceState& state = *state_ptr;
    std::shared_ptr<UdpPortSubscription> socket;
    {
        std::lock_guard lock(state.mutex);
        socket = state.udp_socket;
    }
    while (state.current(id)) {
        state.error_lines.flush_due();
        if (!socket) {
            state.clock.sleep(0.1);
            continue;
        }
        try {
            auto datagram = socket->receive(state.tuning.udp_receive_timeout_s, 1024);
            if (!datagram) {
                continue;
            }
            require_utf8(datagram->data);
            if (!starts_with(datagram->data, "XGPS")) {
                continue;
            }
            if (auto gps = parse_udp_gps_data(datagram->data)) {
                publish(state, id, std::move(*gps));
            }
        } catch (const SocketClosed&) {
            // Only stop() closes the subscription; nothing more can arrive on it.
            return;
        } catch (const std::exception& error) {
            if (state.current(id)) {
                state.print_error("Error receiving UDP data", error.what());
            }
        }
    }
}

// One reply: bytes up to and including a line feed, at most MAX_REPLY_BYTES. Reading a byte
// at a time finds the line end without taking anything of the next reply out of the stream.
std::string read_reply(TcpSocket& socket, double timeout_s) {
    std::string reply;
    while (reply.size() < MAX_REPLY_BYTES) {
        auto byte = socket.receive(1, timeout_s);
        if (!byte) {
            throw ReplyTimeout{};
        }
        if (byte->empty()) {
            throw ConnectionError("Connection closed by server");
        }
        reply += *byte;
        if (reply.back() == '\n') {
            break;
        }
    }
    return reply;
}

std::shared_ptr<TcpSocket> connect_fswidget(SourceState& state, std::uint64_t id) {
    std::string host;
    {
        std::lock_guard lock(state.mutex);
        host = state.fswidget_ip;
    }
    std::vector<ResolvedAddress> addresses;
    try {
        addresses = resolve_stream_address(host, state.fswidget_port);
    } catch (const ResolveError& error) {
        throw SocketError("Failed to resolve address " + host + ": " + error.reason());
    }
    auto socket = std::make_shared<TcpSocket>();
    {
        std::lock_guard lock(state.mutex);
        state.fswidget_socket = socket;
    }
    // stop() closes the published socket; one that came after stop() is closed here.
    if (!state.current(id)) {
        socket->close();
    }
    // "localhost" may resolve to an IPv6 address first while FSWidget listens on IPv4 only,
    // so every address gets its turn.
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        try {
            socket->connect(addresses[i], state.tuning.fswidget_connect_timeout_s);
            return socket;
        } catch (const SocketClosed&) {
            throw;
        } catch (const SocketError&) {
            if (i + 1 == addresses.size()) {
                throw;
            }
        }
    }
    return socket;
}

void forget_fswidget_socket(SourceState& state) {
    std::shared_ptr<TcpSocket> socket;
    {
        std::lock_guard lock(state.mutex);
        socket = std::move(state.fswidget_socket);
    }
    if (socket) {
        socket->close();
    }
}

void poll_fswidget(SourceState& state, std::uint64_t id, TcpSocket& socket) {
    const double io_timeout = state.tuning.fswidget_io_timeout_s;
    try {
        while (state.current(id)) {
            state.error_lines.flush_due();
            std::string reply;
            try {
                socket.send_all(FSWIDGET_REQUEST, io_timeout);
                reply = read_reply(socket, io_timeout);
            } catch (const ReplyTimeout&) {
                continue;  // ask again at once
            } catch (const SocketTimeout&) {
                continue;
            }
            require_utf8(reply);
            if (auto gps = parse_fswidget_data(trim(reply))) {
                publish(state, id, std::move(*gps));
            }
            state.clock.sleep(state.tuning.fswidget_poll_pause_s);
        }
    } catch (const SocketError& error) {
        if (state.current(id)) {
            state.print_error("FSWidget connection error", error.what());
        }
    } catch (const ConnectionError& error) {
        if (state.current(id)) {
            state.print_error("FSWidget connection error", error.what());
        }
    } catch (const std::exception& error) {
        if (state.current(id)) {
            state.print_error("Error processing FSWidget data", error.what());
        }
    }
}

void receive_loop_fswidget(const std::shared_ptr<SourceState>& state_ptr, std::uint64_t id) {
    SourceState& state = *state_ptr;
    double delay = FIRST_RECONNECT_DELAY_S;
    while (state.current(id)) {
        state.error_lines.flush_due();
        std::shared_ptr<TcpSocket> socket;
        std::string failure;
        try {
            socket = connect_fswidget(state, id);
        } catch (const SocketError& error) {
            failure = std::string("FSWidget connection failed: ") + error.what() +
                      ", retrying in " + format_fixed(delay, 1) + "s...";
        } catch (const std::exception& error) {
            // Not a network failure: named as such, and waited for all the same.
            failure = std::string("Unexpected error in FSWidget receive loop: ") + error.what();
        }
        if (!failure.empty()) {
            forget_fswidget_socket(state);
            if (state.current(id)) {
                state.print(failure);
            }
            wait_while_current(state, id, delay);
            delay = std::min(delay * 2.0, LONGEST_RECONNECT_DELAY_S);
            continue;
        }
        delay = FIRST_RECONNECT_DELAY_S;
        poll_fswidget(state, id, *socket);
        // A connection that worked and dropped is tried again at once.
        forget_fswidget_socket(state);
    }
}

}  // namespace

// ---- SimulatorDataSource ----------------------------------------------------------------------

SimulatorDataSource::SimulatorDataSource(DataSourceType source_type, int udp_port,
                                         std::string fswidget_ip, int fswidget_port,
                                         bool auto_detect, Clock& clock,
                                         SimulatorDataSourceTuning tuning)
    : state_(std::make_shared<detail::SourceState>(source_type, udp_port, std::move(fswidget_ip),
                                                   fswidget_port, auto_detect, clock,
                                                   std::move(tuning))),
      on_gps_update(state_->listener) {}

SimulatorDataSource::~SimulatorDataSource() {
    stop();
}

void SimulatorDataSource::detect_simulator() {
    SourceState& state = *state_;
    std::shared_ptr<std::atomic<bool>> cancel;
    {
        std::lock_guard lock(state.mutex);
        cancel = state.detection_cancel;
    }
    if (state.source_type == DataSourceType::FSWIDGET) {
        FswidgetScanSettings scan = state.tuning.fswidget_scan;
        scan.cancel = cancel;
        auto found = discover_fswidget_ip(scan);
        if (cancel->load()) {
            return;  // stopped meanwhile; start() gives up without a word
        }
        if (found) {
            {
                std::lock_guard lock(state.mutex);
                state.fswidget_ip = *found;
                state.detected_ip = *found;
            }
            state.print("Auto-detected FSWidget at: " + *found);
        } else {
            state.print("Warning: Could not auto-detect FSWidget, using default: localhost");
        }
        return;
    }
    UdpListenSettings listen = state.tuning.udp_listen;
    listen.udp_port = udp_port();
    listen.cancel = cancel;
    auto found = discover_udp_ip(listen);
    if (cancel->load()) {
        return;
    }
    if (found) {
        {
            std::lock_guard lock(state.mutex);
            state.detected_ip = *found;
        }
        state.print("Auto-detected UDP simulator at: " + *found);
    } else {
        state.print("Warning: Could not auto-detect UDP simulator, will listen on all interfaces");
    }
}

void SimulatorDataSource::start() {
    SourceState& state = *state_;
    std::uint64_t id = 0;
    {
        std::lock_guard lock(lifecycle_mutex_);
        if (state.running.load() || starting_) {
            return;
        }
        starting_ = true;
        id = ++state.run_id;
        std::lock_guard state_lock(state.mutex);
        state.detection_cancel = std::make_shared<std::atomic<bool>>(false);
    }
    // Detection may take seconds, so it runs without the lock: a stop() meanwhile is seen below.
    if (state.auto_detect) {
        try {
            detect_simulator();
        } catch (...) {
            std::lock_guard lock(lifecycle_mutex_);
            starting_ = false;
            throw;
        }
    }

    std::lock_guard lock(lifecycle_mutex_);
    starting_ = false;
    if (state.run_id.load() != id) {
        return;  // stop() came while detection ran
    }
    if (state.source_type == DataSourceType::UDP) {
        // Throws when the port cannot be bound; nothing has started then.
        auto socket = std::make_shared<UdpPortSubscription>(udp_port());
        std::lock_guard state_lock(state.mutex);
        state.udp_port = socket->port();
        state.udp_socket = std::move(socket);
    }
    auto done = std::make_shared<detail::RunDone>();
    run_done_ = done;
    state.running.store(true);
    receive_thread_ = std::thread([state_ptr = state_, id, done] {
        if (state_ptr->source_type == DataSourceType::FSWIDGET) {
            receive_loop_fswidget(state_ptr, id);
        } else {
            receive_loop_udp(state_ptr, id);
        }
        done->set();
    });
}

void SimulatorDataSource::stop() {
    SourceState& state = *state_;
    std::thread thread;
    std::shared_ptr<detail::RunDone> done;
    {
        std::lock_guard lock(lifecycle_mutex_);
        state.running.store(false);
        ++state.run_id;  // also makes a start() that is still detecting give up
        {
            std::lock_guard state_lock(state.mutex);
            state.detection_cancel->store(true);
            if (state.udp_socket) {
                state.udp_socket->close();
            }
            if (state.fswidget_socket) {
                state.fswidget_socket->close();
            }
        }
        thread = std::move(receive_thread_);
        done = std::move(run_done_);
    }
    if (thread.joinable() && thread.get_id() == std::this_thread::get_id()) {
        thread.detach();  // the listener stopped its own source; the loop ends after it returns
    } else if (thread.joinable()) {
        if (done->wait_for(state.tuning.stop_wait_s)) {
            thread.join();
        } else {
            // Still busy (a listener that blocks, a slow name lookup); it holds its own state
            // and ends by itself.
            thread.detach();
        }
    }
    std::lock_guard state_lock(state.mutex);
    state.udp_socket.reset();
    state.fswidget_socket.reset();
}

std::shared_ptr<const GPSData> SimulatorDataSource::get_latest_gps() const {
    std::lock_guard lock(state_->mutex);
    return state_->latest_gps;
}

bool SimulatorDataSource::is_receiving_data(double timeout_seconds) const {
    if (!get_latest_gps()) {
        return false;
    }
    return state_->clock.now() - state_->last_gps_time.load() < timeout_seconds;
}

std::optional<GPSData> SimulatorDataSource::parse_udp_gps_data(std::string_view message) {
    return tarvel::parse_udp_gps_data(message);
}

std::optional<GPSData> SimulatorDataSource::parse_fswidget_data(std::string_view message) {
    return tarvel::parse_fswidget_data(message);
}

DataSourceType SimulatorDataSource::source_type() const {
    return state_->source_type;
}

int SimulatorDataSource::udp_port() const {
    std::lock_guard lock(state_->mutex);
    return state_->udp_port;
}

std::string SimulatorDataSource::fswidget_ip() const {
    std::lock_guard lock(state_->mutex);
    return state_->fswidget_ip;
}

int SimulatorDataSource::fswidget_port() const {
    return state_->fswidget_port;
}

bool SimulatorDataSource::auto_detect() const {
    return state_->auto_detect;
}

std::optional<std::string> SimulatorDataSource::detected_ip() const {
    std::lock_guard lock(state_->mutex);
    return state_->detected_ip;
}

bool SimulatorDataSource::running() const {
    return state_->running.load();
}

double SimulatorDataSource::last_gps_time() const {
    return state_->last_gps_time.load();
}

std::uint64_t SimulatorDataSource::messages_received() const {
    return state_->messages_received.load();
}

}  // namespace tarvel
