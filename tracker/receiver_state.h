#pragma once

// The part of the traffic receiver that its threads share. Only the receiver's own files use
// this header; the window goes through UDPReceiver.

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "support/clock.h"
#include "support/repeat_limiter.h"
#include "support/stop_signal.h"
#include "tracker/control_tower.h"
#include "tracker/poll_outcome.h"
#include "tracker/published_value.h"
#include "tracker/receiver_records.h"
#include "tracker/record_plausibility.h"
#include "tracker/recording_files.h"
#include "tracker/traffic_table.h"
#include "tracker/udp_receiver.h"
#include "uplink/http_session.h"

namespace tarvel::kestrow::detail {

// A receiver reads at most this much of a datagram.
inline constexpr std::size_t RECEIVE_BUFFER_BYTES = 1024;

// One worker thread's signals: `stop` asks it to end, `finished` tells that it has.
struct ThreadControl {
    StopSignal stop;
    StopSignal finished;
};

// The poll's settings, fixed for the life of one poll thread (a change makes a new thread).
struct PollSettings {
    std::string api_server_url;
    double poll_interval = HTTP_POLL_INTERVAL;
    std::optional<double> manual_obs_lat;
    std::optional<double> manual_obs_lon;
    std::optional<std::string> own_icao;
    std::string api_key;  // only to clean it out of every line that shows a reply
};

struct ReceiverState {
    ReceiverState(Clock& clock, UDPReceiverTuning tuning)
        : clock(clock),
          tuning(std::move(tuning)),
          datagram_errors([this](const std::string& line) { print(line); }, clock),
          refused(clock, [this](const std::string& line) { debug(line, true); }) {
        simulator_name.store(std::string("Unknown"));
    }

    // Outlets (see UDPReceiverTuning).
    void print(const std::string& line) const;
    void debug(const std::string& message, bool always = false) const;
    void error(const std::string& line) const;
    // False when the console channel of the debug lines is off, so that no line is built for
    // nothing (always true with a test's own outlet).
    bool debug_enabled() const;

    // The data source's callback.
    void _on_gps_update(const SimulatorGPSData& gps);
    // Keeps the first non-empty simulator name of a position, attitude or traffic datagram.
    void take_simulator_name(const std::string& text);
    // The attitude listener's arming check. Throws std::runtime_error when the files cannot be
    // made; recording is then on without files.
    void arming_check();

    // The traffic feeds' writes. Each is one step under the table's lock and is skipped (false)
    // once `feed` has been told to stop, so that a handed-over feed never writes.
    bool insert_traffic(const ThreadControl& feed, TrafficRecord record, double receive_time);
    bool replace_traffic(const ThreadControl& feed, TrafficTable table, double receive_time,
                         const std::optional<std::string>& learned_callsign);

    std::shared_ptr<SimulatorDataSource> current_source() const;

    Clock& clock;
    const UDPReceiverTuning tuning;
    // The listeners' lines that a sender can cause once per datagram pass a few per second per
    // kind, so that a flood of garbage cannot fill the console; the rest are counted.
    RepeatLimiter datagram_errors;

    // Records with impossible values never reach the table or the own position.
    RefusedRecords refused;
    // The poll's tower verdicts, judged (and written to the console) once per changed record.
    ControlTowerVerdicts tower_verdicts;

    std::atomic<bool> running{false};
    std::atomic<double> last_receive_time{0.0};
    std::atomic<bool> use_http_api{false};
    std::atomic<double> traffic_radius{DEFAULT_TRAFFIC_RADIUS};

    PublishedValue<GPSData> latest_gps_data;
    PublishedValue<AttitudeData> latest_attitude_data;
    PublishedValue<AircraftData> latest_aircraft_data;
    PublishedValue<std::string> callsign;
    // The service polls' recent outcome; written by the poll thread, reset by set_http_api.
    PublishedValue<PollOutcome> poll_outcome;
    PublishedValue<std::string> simulator_name;
    std::atomic<bool> simulator_name_set{false};

    mutable std::mutex traffic_mutex;
    TrafficTable traffic_data;

    // The file set and the two flags change together.
    mutable std::mutex recording_mutex;
    bool log_to_csv = false;
    bool armed_for_recording = false;
    std::unique_ptr<RecordingFiles> csv_files;

    // Guards the two fields below; held only to read or swap them.
    mutable std::mutex source_mutex;
    std::shared_ptr<SimulatorDataSource> simulator_data_source;
    bool owns_simulator_data_source = false;
    // Serialises starting, replacing and stopping an owned source, which may take seconds.
    std::mutex source_change_mutex;
};

// Waits `seconds` on the state's clock, or less when `stop` is set; true when it was set.
bool wait_or_stop(Clock& clock, const StopSignal& stop, double seconds);

// Takes one reply of the traffic query: reports a failure, or replaces the table (unless
// `control` was told to stop) and writes the console lines of the answer.
void handle_traffic_reply(ReceiverState& state, const ThreadControl& control,
                          const PollSettings& settings, const HttpReply& reply, int request_number);

// The thread bodies. Each sets its control's `finished` when it ends.
void _receive_data(std::shared_ptr<ReceiverState> state,
                   std::shared_ptr<UdpPortSubscription> socket,
                   std::shared_ptr<ThreadControl> control);
void _receive_traffic(std::shared_ptr<ReceiverState> state,
                      std::shared_ptr<UdpPortSubscription> socket,
                      std::shared_ptr<ThreadControl> control);
void _poll_traffic_http(std::shared_ptr<ReceiverState> state, std::shared_ptr<HttpSession> session,
                        PollSettings settings, std::shared_ptr<ThreadControl> control);

}  // namespace tarvel::kestrow::detail
