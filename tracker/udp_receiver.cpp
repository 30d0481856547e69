#include "tracker/udp_receiver.h"

#include <iostream>
#include <stdexcept>
#include <utility>
#include <vector>

#include "intake/shared_udp_port.h"
#include "intake/simulator_messages.h"
#include "intake/utf8_check.h"
#include "support/console.h"
#include "support/terminal_debug.h"
#include "support/text.h"
#include "tracker/receiver_state.h"
#include "uplink/http_session.h"

namespace tarvel::kestrow {

namespace detail {

void ReceiverState::print(const std::string& line) const {
    if (tuning.print_line) {
        tuning.print_line(line);
    } else {
        console_line(line);
    }
}

void ReceiverState::debug(const std::string& message, bool always) const {
    if (tuning.debug_print) {
        tuning.debug_print(CHANNEL_KESTROW, message, always);
    } else {
        terminal_debug_print(CHANNEL_KESTROW, message, always);
    }
}

bool ReceiverState::debug_enabled() const {
    return tuning.debug_print || terminal_debug_enabled(CHANNEL_KESTROW);
}

void ReceiverState::error(const std::string& line) const {
    if (tuning.error_line) {
        tuning.error_line(line);
    } else {
        std::cerr << line << std::endl;
    }
}

void ReceiverState::_on_gps_update(const SimulatorGPSData& gps) {
    if (const auto why = implausible_position(gps.latitude, gps.longitude, gps.altitude)) {
        // The simulator is alive, but this fix must not move the map.
        last_receive_time = clock.now();
        refused.refuse("own position", *why);
        return;
    }
    latest_gps_data.store(
        GPSData{gps.longitude, gps.latitude, gps.altitude, gps.track, gps.ground_speed});
    last_receive_time = clock.now();
}

void ReceiverState::take_simulator_name(const std::string& text) {
    if (simulator_name_set) {
        return;
    }
    std::size_t comma = text.find(',');
    if (comma == std::string::npos) {
        return;
    }
    std::size_t tag_length = 0;
    if (starts_with(text, "XGPS") || starts_with(text, "XATT")) {
        tag_length = 4;
    } else if (starts_with(text, "XTRAFFIC")) {
        tag_length = 8;
    } else {
        return;
    }
    std::string name = text.substr(tag_length, comma - tag_length);
    simulator_name.store(name);
    if (!name.empty()) {
        simulator_name_set = true;
    }
}

void ReceiverState::arming_check() {
    std::lock_guard lock(recording_mutex);
    if (!armed_for_recording) {
        return;
    }
    bool has_data = latest_gps_data.load() != nullptr;
    if (!has_data) {
        std::lock_guard traffic_lock(traffic_mutex);
        has_data = !traffic_data.empty();
    }
    if (!has_data) {
        return;
    }
    armed_for_recording = false;
    log_to_csv = true;
    csv_files.reset();
    csv_files = std::make_unique<RecordingFiles>(tuning.recording_dir, clock.now());
}

bool ReceiverState::insert_traffic(const ThreadControl& feed, TrafficRecord record,
                                   double receive_time) {
    std::string address = record->icao_address;
    std::lock_guard lock(traffic_mutex);
    if (feed.stop.is_set()) {
        return false;
    }
    traffic_data.insert_or_assign(address, TrafficEntry{std::move(record), receive_time});
    return true;
}

bool ReceiverState::replace_traffic(const ThreadControl& feed, TrafficTable table,
                                    double receive_time,
                                    const std::optional<std::string>& learned_callsign) {
    TrafficTable replaced;
    {
        std::lock_guard lock(traffic_mutex);
        if (feed.stop.is_set()) {
            return false;
        }
        replaced = std::exchange(traffic_data, std::move(table));
        last_receive_time = receive_time;
        if (learned_callsign) {
            callsign.store(*learned_callsign);
        }
    }
    // The old table is released here, outside the lock.
    return true;
}

std::shared_ptr<SimulatorDataSource> ReceiverState::current_source() const {
    std::lock_guard lock(source_mutex);
    return simulator_data_source;
}

namespace {

// Ends the worker's life on every path out of its body.
class FinishedOnExit {
  public:
    explicit FinishedOnExit(ThreadControl& control) : control_(control) {}
    ~FinishedOnExit() { control_.finished.set(); }
    FinishedOnExit(const FinishedOnExit&) = delete;
    FinishedOnExit& operator=(const FinishedOnExit&) = delete;

  private:
    ThreadControl& control_;
};

}  // namespace

void _receive_data(std::shared_ptr<ReceiverState> state,
                   std::shared_ptr<UdpPortSubscription> socket,
                   std::shared_ptr<ThreadControl> control) {
    FinishedOnExit finished(*control);
    while (state->running) {
        state->datagram_errors.flush_due();
        try {
            auto datagram = socket->receive(state->tuning.receive_timeout_s, RECEIVE_BUFFER_BYTES);
            if (!datagram) {
                continue;
            }
            state->last_receive_time = state->clock.now();
            const std::string& text = datagram->data;
            require_utf8(text);
            state->take_simulator_name(text);
            if (starts_with(text, "XATT")) {
                auto attitude = UDPReceiver::_parse_attitude_data(text);
                if (attitude) {
                    state->latest_attitude_data.store(*attitude);
                } else {
                    state->latest_attitude_data.clear();
                }
            } else if (starts_with(text, "XAIRCRAFT")) {
                auto aircraft = UDPReceiver::_parse_aircraft_data(text);
                if (aircraft) {
                    state->latest_aircraft_data.store(*aircraft);
                } else {
                    state->latest_aircraft_data.clear();
                }
            }
            state->arming_check();
        } catch (const SocketClosed& error) {
            if (state->running) {
                state->print(std::string("Error receiving data: ") + error.what());
            }
            break;
        } catch (const std::exception& error) {
            if (state->running) {
                state->datagram_errors.print("Error receiving data",
                                             std::string("Error receiving data: ") + error.what());
            }
        }
    }
}

void _receive_traffic(std::shared_ptr<ReceiverState> state,
                      std::shared_ptr<UdpPortSubscription> socket,
                      std::shared_ptr<ThreadControl> control) {
    FinishedOnExit finished(*control);
    while (state->running && !control->stop.is_set()) {
        state->datagram_errors.flush_due();
        try {
            auto datagram =
                socket->receive(state->tuning.traffic_receive_slice_s, RECEIVE_BUFFER_BYTES);
            if (!datagram || control->stop.is_set()) {
                continue;
            }
            const double now = state->clock.now();
            state->last_receive_time = now;
            const std::string& text = datagram->data;
            require_utf8(text);
            if (!starts_with(text, "XTRAFFIC")) {
                continue;
            }
            auto traffic = UDPReceiver::_parse_traffic_data(text);
            if (!traffic) {
                state->datagram_errors.print("DEBUG: Failed to parse XTRAFFIC message",
                                             "DEBUG: Failed to parse XTRAFFIC message!");
                continue;
            }
            if (const auto why = implausible_value(*traffic)) {
                state->refused.refuse("traffic record " + traffic->icao_address, *why);
                continue;
            }
            state->insert_traffic(*control, std::make_shared<const AirTrafficData>(*traffic), now);
        } catch (const SocketClosed& error) {
            if (state->running && !control->stop.is_set()) {
                state->print(std::string("Error receiving traffic data: ") + error.what());
            }
            break;
        } catch (const std::exception& error) {
            if (state->running && !control->stop.is_set()) {
                state->datagram_errors.print(
                    "Error receiving traffic data",
                    std::string("Error receiving traffic data: ") + error.what());
            }
        }
    }
}

}  // namespace detail

UDPReceiver::UDPReceiver(int port, int traffic_port, bool use_fswidget, std::string fswidget_ip,
                         bool auto_detect,
                         std::shared_ptr<SimulatorDataSource> simulator_data_source, Clock& clock,
                         UDPReceiverTuning tuning)
    : state_(std::make_shared<detail::ReceiverState>(clock, std::move(tuning))),
      port_(port),
      traffic_port_(traffic_port) {
    bool owned = simulator_data_source == nullptr;
    if (owned) {
        simulator_data_source = std::make_shared<SimulatorDataSource>(
            use_fswidget ? DataSourceType::FSWIDGET : DataSourceType::UDP, port,
            std::move(fswidget_ip), FSWIDGET_PORT, auto_detect, clock,
            state_->tuning.source_tuning);
    }
    std::weak_ptr<detail::ReceiverState> weak = state_;
    simulator_data_source->on_gps_update = [weak](const SimulatorGPSData& gps) {
        if (auto state = weak.lock()) {
            state->_on_gps_update(gps);
        }
    };
    state_->simulator_data_source = std::move(simulator_data_source);
    state_->owns_simulator_data_source = owned;
}

UDPReceiver::~UDPReceiver() {
    stop();
}

void UDPReceiver::replace_simulator_data_source(std::shared_ptr<SimulatorDataSource> source) {
    if (!source) {
        return;
    }
    std::lock_guard change(state_->source_change_mutex);
    std::shared_ptr<SimulatorDataSource> previous;
    bool owned_previous = false;
    {
        std::lock_guard lock(state_->source_mutex);
        previous = state_->simulator_data_source;
        owned_previous = state_->owns_simulator_data_source;
    }
    if (previous == source) {
        std::lock_guard lock(state_->source_mutex);
        state_->owns_simulator_data_source = false;
        return;
    }
    if (owned_previous && previous) {
        previous->stop();
    }
    std::weak_ptr<detail::ReceiverState> weak = state_;
    source->on_gps_update = [weak](const SimulatorGPSData& gps) {
        if (auto state = weak.lock()) {
            state->_on_gps_update(gps);
        }
    };
    std::lock_guard lock(state_->source_mutex);
    state_->simulator_data_source = std::move(source);
    state_->owns_simulator_data_source = false;
}

void UDPReceiver::start_receiving() {
    if (started_ || stopped_) {
        return;
    }
    std::shared_ptr<SimulatorDataSource> source;
    {
        std::lock_guard change(state_->source_change_mutex);
        bool owned = false;
        {
            std::lock_guard lock(state_->source_mutex);
            source = state_->simulator_data_source;
            owned = state_->owns_simulator_data_source;
        }
        if (owned) {
            source->start();
            if (port_ == 0 && source->source_type() == DataSourceType::UDP) {
                // Listen where the source listens, not on a second fresh port.
                port_ = source->udp_port();
            }
        }
    }

    // Both ports are opened before any thread starts, so a port that cannot be bound leaves
    // nothing of the receiver running.
    std::shared_ptr<UdpPortSubscription> socket;
    std::shared_ptr<UdpPortSubscription> traffic_socket;
    try {
        if (source->source_type() == DataSourceType::UDP) {
            socket = std::make_shared<UdpPortSubscription>(port_);
        }
        traffic_socket = std::make_shared<UdpPortSubscription>(traffic_port_);
    } catch (...) {
        if (socket) {
            socket->close();
        }
        if (owns_simulator_data_source()) {
            std::lock_guard change(state_->source_change_mutex);
            source->stop();
        }
        throw;
    }
    if (socket) {
        port_ = socket->port();
    }
    traffic_port_ = traffic_socket->port();

    started_ = true;
    socket_ = std::move(socket);
    traffic_socket_ = std::move(traffic_socket);
    state_->running = true;
    if (socket_) {
        receive_thread_.control = std::make_shared<detail::ThreadControl>();
        receive_thread_.thread =
            std::thread(detail::_receive_data, state_, socket_, receive_thread_.control);
    }
    hand_over_feed();
    if (state_->use_http_api) {
        start_poll_feed();
    } else {
        start_udp_feed(false);
    }
}

void UDPReceiver::end_worker(Worker& worker, double wait_s) {
    if (!worker.thread.joinable()) {
        return;
    }
    worker.control->stop.set();
    if (worker.control->finished.wait_for(wait_s)) {
        worker.thread.join();
    } else {
        // It holds the shared state itself and ends on its own; being handed over, it writes
        // nothing more.
        state_->debug("[DEBUG KESTROW] A receiver thread did not end in time; it ends by itself");
        worker.thread.detach();
    }
    worker.control.reset();
}

void UDPReceiver::hand_over_feed() {
    if (!traffic_thread_.thread.joinable()) {
        return;
    }
    traffic_thread_.control->stop.set();
    // The poll may be inside a request: end it now rather than after its time-out. (An
    // aborted session cannot be used again; it is replaced or dropped next.)
    if (http_session_) {
        http_session_->abort();
    }
    end_worker(traffic_thread_, state_->tuning.handover_wait_s);
}

void UDPReceiver::start_udp_feed(bool drop_queued) {
    if (drop_queued) {
        // Datagrams that queued up while the poll was the feed are old news: their arrival time
        // is unknown, and taking them now would show them as fresh. No listener reads the
        // port at this moment, so this thread may.
        for (;;) {
            try {
                if (!traffic_socket_->receive(0.0, detail::RECEIVE_BUFFER_BYTES)) {
                    break;
                }
            } catch (const SocketClosed&) {
                break;  // the listener ends on it
            } catch (const SocketError&) {
                // As old as the datagrams around it.
            }
        }
    }
    traffic_thread_.control = std::make_shared<detail::ThreadControl>();
    traffic_thread_.thread =
        std::thread(detail::_receive_traffic, state_, traffic_socket_, traffic_thread_.control);
}

void UDPReceiver::set_csv_logging(bool enabled) {
    std::lock_guard lock(state_->recording_mutex);
    if (state_->log_to_csv && !enabled) {
        state_->csv_files.reset();
    }
    state_->log_to_csv = enabled;
    state_->armed_for_recording = false;
    if (enabled) {
        state_->csv_files.reset();
        state_->csv_files =
            std::make_unique<RecordingFiles>(state_->tuning.recording_dir, state_->clock.now());
    }
}

void UDPReceiver::arm_recording() {
    std::lock_guard lock(state_->recording_mutex);
    state_->armed_for_recording = true;
    state_->log_to_csv = false;
}

ReceiverSnapshot UDPReceiver::get_latest_data() {
    detail::ReceiverState& state = *state_;
    // The count of refused records held back is written once their quiet time is over.
    state.refused.flush_due();
    const double now = state.clock.now();
    bool recording = false;
    {
        std::lock_guard lock(state.recording_mutex);
        recording = state.log_to_csv && state.csv_files;
    }

    ReceiverSnapshot snapshot;
    std::vector<TrafficTable::Item> rows;
    {
        std::lock_guard lock(state.traffic_mutex);
        state.traffic_data.erase_if([now](const std::string&, const TrafficEntry& entry) {
            return !(now - entry.receive_time < TRAFFIC_EXPIRY);
        });
        snapshot.traffic.reserve(state.traffic_data.size());
        for (const auto& [address, entry] : state.traffic_data) {
            snapshot.traffic.insert_or_assign(address, entry.data);
        }
        if (recording) {
            rows.assign(state.traffic_data.begin(), state.traffic_data.end());
        }
    }
    snapshot.gps = state.latest_gps_data.load();
    snapshot.attitude = state.latest_attitude_data.load();
    snapshot.aircraft = state.latest_aircraft_data.load();
    snapshot.connected = now - state.last_receive_time < RECEIVE_TIMEOUT;

    if (recording) {
        std::vector<std::string> failures;
        {
            std::lock_guard lock(state.recording_mutex);
            if (state.log_to_csv && state.csv_files) {
                failures = state.csv_files->write_rows(state.clock.now(), snapshot.gps.get(),
                                                       snapshot.attitude.get(), rows);
            }
        }
        for (const std::string& failure : failures) {
            state.print("Error writing recording: " + failure);
        }
    }
    return snapshot;
}

void UDPReceiver::stop() {
    if (stopped_) {
        return;
    }
    stopped_ = true;
    state_->running = false;
    if (traffic_thread_.control) {
        traffic_thread_.control->stop.set();
    }
    if (http_session_) {
        http_session_->abort();
    }
    {
        std::lock_guard change(state_->source_change_mutex);
        std::shared_ptr<SimulatorDataSource> source;
        {
            std::lock_guard lock(state_->source_mutex);
            if (state_->owns_simulator_data_source) {
                source = state_->simulator_data_source;
            }
        }
        if (source) {
            source->stop();
        }
    }
    // Closing wakes a listener that waits in a receive.
    if (socket_) {
        socket_->close();
        socket_.reset();
    }
    if (traffic_socket_) {
        traffic_socket_->close();
        traffic_socket_.reset();
    }
    end_worker(receive_thread_, state_->tuning.stop_wait_s);
    end_worker(traffic_thread_, state_->tuning.stop_wait_s);
    close_http_session();
    std::lock_guard lock(state_->recording_mutex);
    state_->csv_files.reset();
    state_->log_to_csv = false;
    state_->armed_for_recording = false;
}

std::shared_ptr<SimulatorDataSource> UDPReceiver::simulator_data_source() const {
    return state_->current_source();
}

bool UDPReceiver::owns_simulator_data_source() const {
    std::lock_guard lock(state_->source_mutex);
    return state_->owns_simulator_data_source;
}

std::shared_ptr<const GPSData> UDPReceiver::latest_gps_data() const {
    return state_->latest_gps_data.load();
}

std::shared_ptr<const AttitudeData> UDPReceiver::latest_attitude_data() const {
    return state_->latest_attitude_data.load();
}

std::shared_ptr<const AircraftData> UDPReceiver::latest_aircraft_data() const {
    return state_->latest_aircraft_data.load();
}

TrafficTable UDPReceiver::traffic_data() const {
    std::lock_guard lock(state_->traffic_mutex);
    return state_->traffic_data;
}

std::optional<TrafficEntry> UDPReceiver::find_traffic(const std::string& icao_address) const {
    std::lock_guard lock(state_->traffic_mutex);
    const TrafficEntry* entry = state_->traffic_data.find(icao_address);
    if (entry == nullptr) {
        return std::nullopt;
    }
    return *entry;
}

void UDPReceiver::with_traffic_data(const std::function<void(const TrafficTable&)>& visit) const {
    std::lock_guard lock(state_->traffic_mutex);
    visit(state_->traffic_data);
}

bool UDPReceiver::running() const {
    return state_->running;
}

double UDPReceiver::last_receive_time() const {
    return state_->last_receive_time;
}

bool UDPReceiver::log_to_csv() const {
    std::lock_guard lock(state_->recording_mutex);
    return state_->log_to_csv;
}

bool UDPReceiver::armed_for_recording() const {
    std::lock_guard lock(state_->recording_mutex);
    return state_->armed_for_recording;
}

long UDPReceiver::refused_records() const {
    return state_->refused.total();
}

std::string UDPReceiver::simulator_name() const {
    auto name = state_->simulator_name.load();
    return name ? *name : std::string();
}

bool UDPReceiver::simulator_name_set() const {
    return state_->simulator_name_set;
}

bool UDPReceiver::use_http_api() const {
    return state_->use_http_api;
}

std::optional<std::string> UDPReceiver::callsign() const {
    auto callsign = state_->callsign.load();
    if (!callsign) {
        return std::nullopt;
    }
    return *callsign;
}

double UDPReceiver::traffic_radius() const {
    return state_->traffic_radius;
}

void UDPReceiver::set_traffic_radius(double radius) {
    state_->traffic_radius = radius;
}

std::optional<AttitudeData> UDPReceiver::_parse_attitude_data(std::string_view message) {
    return tarvel::_parse_attitude_data(message);
}

std::optional<AircraftData> UDPReceiver::_parse_aircraft_data(std::string_view message) {
    return tarvel::_parse_aircraft_data(message);
}

std::optional<AirTrafficData> UDPReceiver::_parse_traffic_data(std::string_view message) {
    auto traffic = tarvel::_parse_traffic_data(message);
    if (!traffic) {
        return std::nullopt;
    }
    AirTrafficData data = traffic_with_placeholders("N/B");
    data.icao_address = std::move(traffic->icao_address);
    data.latitude = traffic->latitude;
    data.longitude = traffic->longitude;
    data.altitude_ft = traffic->altitude_ft;
    data.vertical_speed_ft_min = traffic->vertical_speed_ft_min;
    data.airborne_flag = traffic->airborne_flag;
    data.heading_true = traffic->heading_true;
    data.velocity_knots = traffic->velocity_knots;
    data.callsign = std::move(traffic->callsign);
    return data;
}

}  // namespace tarvel::kestrow
