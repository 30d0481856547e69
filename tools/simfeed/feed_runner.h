#pragma once

#include <cstddef>
#include <string>

#include "support/net_socket.h"
#include "support/stop_signal.h"
#include "tools/simfeed/datagram_format.h"
#include "tools/simfeed/flight_profile.h"
#include "tools/simfeed/fswidget_server.h"
#include "tools/simfeed/playback_schedule.h"
#include "tools/simfeed/traffic_scenario.h"

namespace tarvel::simfeed {

struct FeedOptions {
    std::string simulator_name = "Tarvel Simfeed";
    AircraftIdentity identity;
    // Own position, attitude and identity datagrams; off when only FSWidget speaks.
    bool send_position_datagrams = true;
    // Numeric IPv4 address the datagrams go to.
    std::string host = "127.0.0.1";
    int port = 49002;
    int traffic_port = 49004;
    // Ticks per second; each tick sends one XGPS and one XATT.
    double rate_hz = 4.0;
    // Every traffic aircraft is reported once per interval, spread over the ticks.
    double traffic_interval_s = 1.0;
    // After the flight, keep reporting the parked aircraft (and the moving traffic) until
    // stopped, as a simulator left running would.
    bool keep_running_after_flight = true;
    // Seconds between the console's progress lines.
    double status_interval_s = 10.0;
};

// What one run sent.
struct FeedCounts {
    std::size_t position_datagrams = 0;
    std::size_t traffic_datagrams = 0;
    std::size_t failed_sends = 0;
};

// Flies one scripted flight against the wall clock and sends what a simulator would: the
// ForeFlight datagrams and, when given a server, the FSWidget replies. Prints the scripted
// phase whenever it changes. Runs on the caller's thread until the flight ends (see
// `keep_running_after_flight`) or `stop` is set; the FSWidget server, which has threads of its
// own, only receives published states.
class FeedRunner {
  public:
    FeedRunner(const FlightProfile& profile, const PlaybackSchedule& schedule,
               const TrafficScenario& traffic, FeedOptions options,
               FswidgetServer* fswidget = nullptr);
    FeedRunner(const FeedRunner&) = delete;
    FeedRunner& operator=(const FeedRunner&) = delete;

    // True when the flight was flown to its end, false when stopped before.
    bool run(const StopSignal& stop);
    const FeedCounts& counts() const { return counts_; }

  private:
    void send(const std::string& datagram, int port, std::size_t& counter);
    void send_traffic_slice(double traffic_time_s, double tick_s);

    const FlightProfile& profile_;
    const PlaybackSchedule& schedule_;
    const TrafficScenario& traffic_;
    FeedOptions options_;
    FswidgetServer* fswidget_;
    UdpSocket socket_;
    std::size_t traffic_cursor_ = 0;
    double traffic_credit_ = 0.0;
    FeedCounts counts_;
    std::string last_send_error_;
};

// One console line about the aircraft: phase, altitude, speeds, position.
std::string describe_state(const AircraftState& state);

}  // namespace tarvel::simfeed
