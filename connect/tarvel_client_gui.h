#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "connect/atc_position.h"
#include "connect/connect_form.h"
#include "connect/input_states.h"
#include "connect/workers/background_job.h"
#include "connect/workers/ui_post.h"
#include "intake/gps_data.h"
#include "support/clock.h"
#include "support/program_info.h"
#include "uplink/tarvel_client.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTimer;

namespace tarvel {

class RepeatLimiter;
class ScrollableColumn;
class SimulatorDataSource;
class SimulatorMonitor;
class SourceDetection;
class StatusDot;
class TarvelClient;
class UiPoster;
class UplinkConnection;

// The server indicator's text while reports fail:
// "Reports failing: 500 Internal Server Error (12 in a row)".
std::string reports_failing_text(const ReportStatus& outcome);

// Prints a data source's status line on the console and hands it to `log` (kind: the text
// before its first ':'), which collapses repeats on their way to the panel's log. Any thread.
void forward_source_line(RepeatLimiter& log, const std::string& line);

// What the program leaves at its defaults and tests change: ports, time and pace.
struct TarvelClientGUISettings {
    // The simulator's UDP port, for the monitor and for a client's own data source. 0: a port
    // chosen by the system for the monitor, which a client's own source then shares.
    int aerofly_port = DEFAULT_AEROFLY_PORT;
    // Where the status tick and the monitor read the time; nothing: the system clock.
    Clock* clock = nullptr;
    // Pause between status ticks, milliseconds.
    int status_update_interval_ms = 1000;
    // Pause between callsign lookups, seconds.
    double traffic_poll_interval_s = 5.0;
    // How many data-source lines of one kind reach the log per window, and the window.
    int source_lines_per_window = 3;
    double source_line_window_s = 60.0;
};

// The Connect panel: server address and API key, simulator source, ATC position, squawk code,
// flight plan and logbook choice, the Connect button, two status indicators and the status log.
//
// It is built inside a container that the caller hands over: a top-level window of its own
// (then the panel sets the window's title and size) or the frame of a tab (then it leaves the
// window alone). Place the container before handing it over, so that a tab's frame is no
// longer a window of its own.
//
// Threads: the panel and every method below belong to the user-interface thread, except
// post_to_ui_thread and post_status_message, which any thread may call to hand work to it.
// Everything that may wait (the simulator search, the service's answers, the client's start
// and stop) runs on the panel's worker threads (connect/workers/): the simulator monitor, the
// detection thread, each connection's worker, callsign lookup and stop thread, and the health
// request. They share no field of the panel; they hand their results to this thread through
// the panel's poster, and results of a connection that has ended meanwhile are dropped. The
// destructor cuts every request short and joins those threads, so closing the window never
// waits for the service.
class TarvelClientGUI : public QWidget {
    Q_OBJECT
  public:
    static constexpr const char* APP_NAME = "Tarvel Client";
    static constexpr const char* APP_VERSION = SUITE_VERSION;
    // Period of the status tick and of the health request while connected, milliseconds.
    static constexpr int STATUS_UPDATE_INTERVAL = 1000;
    static constexpr int HEALTH_CHECK_INTERVAL = 5000;
    // How long closing the window may wait for the final withdrawal, seconds.
    static constexpr double CLOSE_BUDGET_S = 2.0;

    // Called after a connection has started: server address as typed, API key, and in ATC mode
    // the tower position, so that a map can poll the same service around it.
    using OnConnected =
        std::function<void(const std::string& server_url, const std::string& api_key,
                           std::optional<double> observer_lat, std::optional<double> observer_lon)>;
    // Returns a started simulator data source for the user's choice; the caller owns it.
    using SimulatorDataSourceFactory = std::function<std::shared_ptr<SimulatorDataSource>(
        bool use_fswidget, const std::string& fswidget_ip, bool auto_detect)>;

    // Builds the panel in `container` (nothing: the panel is its own window). Without a factory
    // the uplink client makes and owns its own data source.
    explicit TarvelClientGUI(QWidget* container,
                             std::shared_ptr<SimulatorDataSource> shared_data_source = nullptr,
                             OnConnected on_connected = {},
                             SimulatorDataSourceFactory get_simulator_data_source = {},
                             TarvelClientGUISettings settings = {});
    ~TarvelClientGUI() override;
    TarvelClientGUI(const TarvelClientGUI&) = delete;
    TarvelClientGUI& operator=(const TarvelClientGUI&) = delete;

    // --- Indicators and status log ---

    // Redraws the server indicator: green when connected, red otherwise; the message replaces
    // the default text ("Connected" / "Disconnected") when not empty.
    void update_server_status_left(bool connected, std::string_view message = {});
    // Redraws the server indicator in amber: connected, but the reports do not get through.
    void update_server_status_warning(std::string_view message);
    // Redraws the simulator indicator: green when receiving, grey otherwise; default texts
    // "Receiving data" / "No data".
    void update_sim_status(bool receiving, std::string_view message = {});
    // Appends "[HH:MM:SS] {message}" to the status log and scrolls to it.
    void add_status_message(std::string_view message);
    // Empties the status log.
    void clear_status();
    // Runs `work` on the user-interface thread, in the order posted. Any thread.
    void post_to_ui_thread(std::function<void()> work);
    // add_status_message from any thread.
    void post_status_message(std::string message);
    // A status line of the simulator data source (a refused FSWidget connection, a garbage
    // datagram), from any thread: printed on the console and added to the log, where repeats
    // of one kind are collapsed to a few a minute and a count of the rest.
    void post_source_message(const std::string& line);

    // --- Connection ---

    // The Connect/Disconnect button: disconnects when connected, else starts an attempt.
    void toggle_connection();
    // Reads and checks the form; on success freezes the inputs and starts the connection.
    void connect_to_service();
    // Ends the connection and returns the form to idle.
    void disconnect_from_service();
    // For a window that closes: a running connection stops at once with its final withdrawal,
    // and the call returns when that is done or `budget_s` has passed, whatever the service
    // does; every request still waiting is then cut short. Blocks the calling thread for at
    // most the budget. The standalone window calls it on its own close; a window that embeds
    // the panel calls it from its close handler.
    void close_connection(double budget_s = CLOSE_BUDGET_S);
    // Moves the panel to `state` and applies its input states. Returning to idle also lifts
    // the route lock, re-applies the ATC setting (logging its line) and shows the server as
    // "Not connected"; starting an attempt sets the route lock.
    void set_connection_state(ConnectionState state);
    ConnectionState connection_state() const { return state_; }
    bool is_connected() const { return state_ == ConnectionState::connected; }
    // The form's current contents as plain values, for check_connect_form.
    ConnectForm read_connect_form() const;

    // --- ATC mode, squawk and route ---

    // The ATC check box's command: takes its value and switches the inputs that depend on it,
    // the simulator indicator and the log line. A running client keeps its mode.
    void toggle_atc_mode();
    // In ATC mode checks the five entries and keeps the position when valid. Returns (valid,
    // reason of the first failure). Valid with no reason when ATC mode is off.
    std::pair<bool, std::optional<std::string>> validate_atc_position();
    // The "Apply" button: pads the typed code (or "0000"), shows it as the transponder code,
    // keeps it for the next connection and, when connected, hands it to the running client.
    void apply_squawk_code();
    // The "Save" button: logs the cleaned route that a connection will send, or that the route
    // is locked while an attempt or connection is under way.
    void save_flightplan_route();
    // Writes the callsign the service assigned into the callsign entry when that is empty.
    void update_callsign_display();
    void set_server_callsign(std::optional<std::string> callsign) {
        server_callsign_ = std::move(callsign);
    }

    // --- Status loop ---

    // Starts the panel's listener on the simulator port; a port that cannot be opened is
    // logged and the panel works on without it.
    void start_udp_monitor();
    void stop_udp_monitor();
    // One status tick: redraws both indicators from the current state, starts the periodic
    // health request when it is due, and schedules the next tick.
    void update_status_loop();
    // Starts GET /api/health off this thread when connected and 5 s have passed since the
    // last one (and the last one has been answered); the answer redraws the server indicator.
    void check_server_health();
    // The background lookup of the callsign the service assigns; started by a connection
    // without a typed callsign, stopped by disconnecting.
    void start_traffic_polling();
    void stop_traffic_polling();

    // --- State ---

    bool atc_mode_enabled() const { return atc_mode_enabled_; }
    // The last valid tower position; kept after a disconnect.
    const std::optional<AtcPosition>& atc_position() const { return atc_position_; }
    const std::string& current_squawk_code() const { return current_squawk_code_; }
    // The route is locked because it is sent when the connection starts.
    bool flightplan_finalized() const { return flightplan_finalized_; }
    const std::optional<std::string>& own_icao() const { return own_icao_; }
    const std::optional<std::string>& server_callsign() const { return server_callsign_; }
    double scale_factor() const { return scale_factor_; }
    bool debug_api_requests() const { return debug_api_requests_; }
    // The running connection's client, or nothing.
    std::shared_ptr<TarvelClient> client() const;
    // The kind of source the current client reads.
    DataSourceType client_source_type() const { return client_source_type_; }
    const std::shared_ptr<SimulatorDataSource>& shared_data_source() const {
        return shared_data_source_;
    }
    // The last health answer while connected; kept over a disconnect.
    const std::string& health_status() const { return health_status_; }
    bool server_online() const { return server_online_; }
    double last_health_check() const { return last_health_check_; }
    bool sim_connected_message_shown() const { return sim_connected_message_shown_; }
    bool udp_monitor_running() const;
    // The monitor's port (the system's choice when settings asked for 0); 0 without monitor.
    int udp_monitor_port() const;
    // When the monitor last heard a datagram (the panel's clock); 0.0 before.
    double last_udp_time() const;
    bool traffic_poll_running() const;
    // Threads of ended connections still finishing their stop.
    std::size_t ending_connections() const { return ending_connections_.size(); }

  protected:
    // Runs close_connection when the panel's own window closes.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Layout (panel_layout.cpp).
    void setup_ui();
    QGroupBox* build_server_frame();
    QGroupBox* build_simulator_frame();
    QGroupBox* build_atc_frame();
    QGroupBox* build_squawk_frame();
    QGroupBox* build_ledger_frame();
    QGroupBox* build_flightplan_frame();
    QGroupBox* build_status_frame();
    void connect_signals();

    // Input states (connection_flow.cpp).
    SimulatorSource simulator_source() const;
    void apply_input_states(const InputStates& states);
    // The inputs that follow the ATC setting: source choice, IP entry, ATC entries, squawk,
    // logbook.
    void apply_atc_governed_states(const InputStates& states);
    void apply_simulator_ip_rule();
    void update_ui_state();
    void _revert_connect_ui();
    void _finish_disconnect();

    // The connection flow (connection_flow.cpp).
    void _start_connection(const ConnectRequest& request);
    void _poll_detection();
    void _complete_detection();
    void _connect_phase2(const ConnectRequest& request);
    void _stop_connection();
    void _send_squawk_to_client(const std::string& squawk_code);
    // Hands a connection to its stop thread and keeps it until `on_stopped` has run.
    void _retire_connection(std::shared_ptr<UplinkConnection> connection, bool stop_client,
                            std::function<void()> on_stopped, double withdrawal_timeout_s = 5.0);
    bool _is_current(std::uint64_t connection_id) const;
    PostToUi _ui_post() const;

    // Status loop (status_loop.cpp).
    void _apply_server_health(std::uint64_t connection_id, bool online, const std::string& status,
                              const std::optional<std::string>& log_line);
    Clock& _clock() const;
    int _client_udp_port() const;
    // Redraws the server indicator from the last health answer and the reports' outcome.
    void _show_server_indicator();
    // Logs when reports start failing and get through again, and the flight plan's fate.
    void _log_report_status();

    // Display scaling (tarvel_client_gui.cpp).
    double _configure_display_scaling();
    void _apply_standalone_geometry(QWidget* window);
    // Gives every widget field its name as objectName.
    void _name_widgets();

    // The widgets, each named (objectName) as its field, so that tests and the program that
    // embeds the panel find them with findChild.

    QLabel* title_label = nullptr;
    ScrollableColumn* left_canvas = nullptr;
    QWidget* left_column = nullptr;
    // Server Configuration
    QGroupBox* server_frame = nullptr;
    StatusDot* server_status_dot_left = nullptr;
    QLabel* server_status_label_left = nullptr;
    QLineEdit* server_url_entry = nullptr;
    QLineEdit* api_key_entry = nullptr;
    // Simulator Data Source
    QGroupBox* simulator_frame = nullptr;
    StatusDot* sim_status_dot = nullptr;
    QLabel* sim_status_label = nullptr;
    QCheckBox* auto_detect_checkbox = nullptr;
    QRadioButton* fswidget_radio = nullptr;
    QRadioButton* udp_radio = nullptr;
    QLineEdit* fswidget_ip_entry = nullptr;
    // ATC Mode - Fixed Position
    QGroupBox* atc_frame = nullptr;
    QCheckBox* atc_mode_checkbox = nullptr;
    QLineEdit* atc_latitude_entry = nullptr;
    QLineEdit* atc_longitude_entry = nullptr;
    QLineEdit* atc_altitude_entry = nullptr;
    QLineEdit* atc_heading_entry = nullptr;
    QLineEdit* atc_ground_speed_entry = nullptr;
    QLabel* atc_note_label = nullptr;
    // Squawk Code
    QGroupBox* squawk_frame = nullptr;
    QLineEdit* squawk_code_input = nullptr;
    QPushButton* squawk_apply_button = nullptr;
    QLineEdit* transponder_display = nullptr;
    // Wendra Ledger
    QGroupBox* ledger_frame = nullptr;
    QCheckBox* wendra_ledger_checkbox = nullptr;
    // Flight Plan
    QGroupBox* flightplan_frame = nullptr;
    QLineEdit* departure_airport_entry = nullptr;
    QLineEdit* arrival_airport_entry = nullptr;
    QLineEdit* airplane_model_entry = nullptr;
    QLineEdit* airplane_livery_entry = nullptr;
    QLineEdit* callsign_entry = nullptr;
    QLineEdit* cruise_altitude_entry = nullptr;
    QPlainTextEdit* flightplan_route_text = nullptr;
    QPushButton* save_button = nullptr;
    QPushButton* connect_button = nullptr;
    QPushButton* clear_log_button = nullptr;
    // Status Messages
    QGroupBox* status_frame = nullptr;
    QPlainTextEdit* status_text = nullptr;

    QWidget* container_ = nullptr;
    QWidget* root_ = nullptr;
    // The window of the panel's own (standalone), whose close ends the connection; else none.
    QWidget* own_window_ = nullptr;
    std::shared_ptr<SimulatorDataSource> shared_data_source_;
    OnConnected on_connected_;
    SimulatorDataSourceFactory get_simulator_data_source_;
    double scale_factor_ = 1.0;
    bool debug_api_requests_ = false;

    ConnectionState state_ = ConnectionState::idle;
    bool flightplan_finalized_ = false;
    bool atc_mode_enabled_ = false;
    std::optional<AtcPosition> atc_position_;
    std::string current_squawk_code_ = "0000";
    std::optional<std::string> own_icao_;
    std::optional<std::string> server_callsign_;

    TarvelClientGUISettings settings_;
    std::shared_ptr<UiPoster> poster_;
    // Collapses the data source's repeated lines on their way to the log.
    std::shared_ptr<RepeatLimiter> source_log_;
    QTimer* status_timer_ = nullptr;
    QTimer* detection_timer_ = nullptr;

    // The simulator search of a connection attempt, and the attempt it belongs to.
    std::unique_ptr<SourceDetection> detection_;
    std::optional<ConnectRequest> pending_request_;

    // The current connection, numbered so that reports of an ended one are recognised.
    std::shared_ptr<UplinkConnection> connection_;
    std::uint64_t connection_id_ = 0;
    std::uint64_t next_connection_id_ = 1;
    // Connections whose stop thread still runs.
    std::vector<std::shared_ptr<UplinkConnection>> ending_connections_;
    DataSourceType client_source_type_ = DataSourceType::UDP;

    std::unique_ptr<SimulatorMonitor> udp_monitor_;
    BackgroundJob health_job_;
    double last_health_check_ = 0.0;
    std::string health_status_ = "Unknown";
    bool server_online_ = false;
    bool sim_connected_message_shown_ = false;
    // The current connection's reports as of the last tick, and what the log has said of them.
    ReportStatus report_outcome_;
    bool reports_failing_logged_ = false;
    FlightPlanState flight_plan_logged_ = FlightPlanState::not_sent;
};

}  // namespace tarvel
