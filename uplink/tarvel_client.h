#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "flight/aircraft_status.h"
#include "flight/wendra_ledger.h"
#include "intake/simulator_data_source.h"
#include "support/clock.h"
#include "uplink/http_session.h"
#include "uplink/report_outcome.h"
#include "uplink/tarvel_client_options.h"

namespace tarvel {

inline constexpr const char* DEFAULT_SERVER_PATH = "/api/position";
inline constexpr double UPDATE_INTERVAL = 1.0;
inline constexpr double HTTP_TIMEOUT = 5.0;
inline constexpr double STALE_GPS_TIMEOUT = 5.0;
// While reports keep failing, the wait before the next attempt starts at UPDATE_INTERVAL and
// doubles up to this, so that an outage does not get a request every pass from every pilot.
inline constexpr double RETRY_BACKOFF_MAX = 10.0;

// How the position reports fare, published after every attempt (for a status light).
struct ReportStatus {
    int consecutive_failures = 0;    // failed attempts since the last success
    std::string last_reason;         // the last failure in words, never the key; empty when fine
    double last_success_time = 0.0;  // wall-clock seconds of the last success; 0: none yet
    double retry_delay_s = 0.0;      // the wait before the next attempt; 0 while reports succeed
    FlightPlanState flight_plan = FlightPlanState::not_sent;
    int flight_plan_attempts = 0;  // how often the flight plan was sent
};

// The uplink for one connection: registers the flight plan, reports the own position about
// once a second, and withdraws it when the simulator falls silent and at stop.
//
// Threads: `start` and `stop` run on the caller's thread (the program's main thread, or a
// worker of the Connect panel). `send_loop` runs on the send thread, the only writer of the
// counters, the flight-phase record and the logbook triggers. `update_squawk_code` and the
// getters may be called from any thread while the send thread runs; the shared values are
// atomics or under `state_mutex_`. `http_session` is safe for concurrent requests and is lent
// to the Connect panel for its own requests.
class TarvelClient {
  public:
    // `own_source_tuning` is handed to a data source the client makes itself (where its status
    // lines go, for a window's log).
    explicit TarvelClient(TarvelClientOptions options, Clock& clock = system_clock(),
                          SimulatorDataSourceTuning own_source_tuning = {});
    ~TarvelClient();
    TarvelClient(const TarvelClient&) = delete;
    TarvelClient& operator=(const TarvelClient&) = delete;

    // Starts an own data source, checks the service, registers the flight plan, sends the
    // initial (0,0) report and starts the send thread. Blocks while it works; a data source
    // that cannot start throws.
    void start();
    // Ends the send loop, removes an unfinished logbook file, stops an own data source,
    // withdraws the position and closes the session. A report in flight is given up; the wait
    // for the send thread is at most 2 s, the withdrawal's at most `withdrawal_timeout_s`.
    void stop(double withdrawal_timeout_s = HTTP_TIMEOUT);
    // Gives up the requests of `start` and of the send loop now (Ctrl-C while `start` waits on
    // a service that does not answer): `start` skips what it has not sent and starts no send
    // thread. Any thread; the withdrawal of `stop` still goes out.
    void cancel_requests();

    // Sends the flight plan; true when the service accepted it.
    bool register_flight_plan();
    // The service's record of an airport, or nothing (the reason is printed).
    std::optional<nlohmann::json> get_airport_info(const std::string& icao_code);

    static std::string sanitize_flightplan_route(const std::optional<std::string>& route);
    static std::string validate_and_pad_squawk_code(const std::optional<std::string>& squawk);

    // The logbook hooks; the send loop fires them through the logbook's triggers.
    void _wendra_ledger_on_departing() { ledger_->_wendra_ledger_on_departing(); }
    void _wendra_ledger_on_landed() {
        ledger_->_wendra_ledger_on_landed(aircraft_status_obj_.get());
    }
    const WendraLedger& ledger() const { return *ledger_; }

    // Stores the validated code; the next report carries it.
    void update_squawk_code(const std::optional<std::string>& squawk);
    std::string squawk_code() const;
    // The last flight phase of the state machine, or "unknown".
    std::string get_aircraft_status() const;
    // Prints the last position and a separator line.
    void print_status() const;

    bool is_running() const { return running_.load(); }
    int messages_sent() const { return messages_sent_.load(); }
    int http_errors() const { return http_errors_.load(); }
    ReportStatus report_status() const;

    const std::string& server_url() const { return server_url_; }
    const std::string& api_url() const { return api_url_; }
    const std::shared_ptr<SimulatorDataSource>& data_source() const { return data_source_; }
    // The session every request of this connection goes through; shared with the Connect panel.
    HttpSession& http_session() { return *http_session_; }
    const TarvelClientOptions& options() const { return options_; }

  private:
    void check_service_health();
    void send_initial_report();
    void start_send_thread();

    void send_loop();
    void send_one_pass(long pass, double now);
    std::shared_ptr<const GPSData> fixed_atc_position(long pass) const;
    // Sends the withdrawal once per stale period; true while the data is stale.
    bool withdraw_if_stale();
    bool report_due(long pass, double now, bool have_position) const;
    void send_report(long pass, double now, const GPSData& gps);
    void on_report_sent(const HttpReply& reply, double now);
    void on_report_failed(const HttpReply& reply, double now);

    void step_flight_phase(const GPSData& gps);
    void create_flight_record();
    nlohmann::ordered_json position_report(const GPSData& gps, double timestamp) const;
    void wait_for_send_thread(double timeout_s);
    // Where the flight plan stands after an attempt that returned `registered`.
    void note_flight_plan(bool registered);

    // Console lines: every one is cleaned of the key, and a reply's excerpt is cut after the
    // cleaning, so that no part of the key survives the cut.
    void atc_line(const std::string& line) const;
    void atc_always(const std::string& line) const;
    void plain_line(const std::string& line) const;
    std::string excerpt(const std::string& body, std::size_t max_chars) const;
    RequestControl cancellable() const { return RequestControl{&cancelled_, std::nullopt}; }

    TarvelClientOptions options_;
    Clock& clock_;
    std::string server_url_;
    std::string api_url_;
    std::string departure_airport_code_;
    std::string arrival_airport_code_;
    int cruise_altitude_;
    std::shared_ptr<SimulatorDataSource> data_source_;
    bool owns_data_source_ = false;
    std::unique_ptr<HttpSession> http_session_;

    std::atomic<bool> running_{false};
    std::atomic<bool> cancelled_{false};
    std::atomic<int> messages_sent_{0};
    std::atomic<int> http_errors_{0};

    mutable std::mutex state_mutex_;
    std::string squawk_code_;
    std::string current_aircraft_status_ = "unknown";
    ReportStatus report_status_;

    // Owned by the send thread.
    double last_send_time_ = 0.0;
    bool stale_disconnect_sent_ = false;
    double next_attempt_time_ = 0.0;  // no attempt before this while failing
    double retry_delay_s_ = 0.0;
    std::shared_ptr<aircraft> aircraft_status_obj_;
    std::unique_ptr<WendraLedger> ledger_;

    // The flight plan's last reply: start's, then the send thread's.
    HttpReply flight_plan_reply_;

    std::thread send_thread_;
    std::mutex thread_done_mutex_;
    std::condition_variable thread_done_changed_;
    bool thread_done_ = true;
};

}  // namespace tarvel
