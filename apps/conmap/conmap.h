#pragma once

#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "apps/conmap/shared_source/shared_source_slot.h"
#include "connect/tarvel_client_gui.h"
#include "intake/simulator_data_source.h"
#include "support/program_info.h"
#include "tracker/window/aircraft_tracker_app.h"

class QCloseEvent;
class QTabWidget;

namespace tarvel {

class SimulatorDataSource;

// What the program leaves at its defaults and tests change.
struct ConmapSettings {
    // The shared data source's UDP port; 0: a port the system chooses.
    int aerofly_port = DEFAULT_AEROFLY_PORT;
    // The FSWidget port and the time-outs of the standard shared source; its status lines go
    // to the Connect tab's log whatever print_line says.
    int fswidget_port = FSWIDGET_PORT;
    SimulatorDataSourceTuning source_tuning;
    // Makes the shared data source (stopped); empty: a SimulatorDataSource on aerofly_port.
    SharedSourceSlot::Maker make_source;
    TarvelClientGUISettings connect;
    kestrow::AircraftTrackerOptions map;
    // Pause between two looks whether the Map tab may be enabled, milliseconds.
    int map_check_interval_ms = 1000;
    // How long closing waits for the position to be withdrawn from the service, seconds.
    double close_withdrawal_budget_s = 2.0;
};

// The unified program's window "Tarvel v3.2.0": the Connect panel and the traffic map as two
// tabs that read one simulator data source. The shell owns that source: every Connect makes a
// fresh one (on the panel's detection thread when the simulator is searched for), stops the
// previous one and hands the new one to the map's receiver; the panel's connection hands the
// service address and key to the map. The Map tab opens once there is something to show and
// stays open. Closing withdraws the own position (within a short budget), stops the source and
// ends the map's polling.
//
// Threads: the window and every method belong to the user-interface thread, except
// _get_or_create_simulator_data_source, which the Connect panel may call on its detection
// thread. That one reaches the shell only through the shared source's slot (thread-safe, held
// by shared pointer); the map's part of the hand-over is the receiver's own atomic swap.
class Conmap : public QWidget {
    Q_OBJECT
  public:
    static constexpr const char* APP_NAME = "Tarvel";
    static constexpr const char* APP_VERSION = SUITE_VERSION;

    explicit Conmap(ConmapSettings settings = {});
    ~Conmap() override;
    Conmap(const Conmap&) = delete;
    Conmap& operator=(const Conmap&) = delete;

    // The Connect panel's factory: stops the current shared source, makes and starts a new one
    // for the user's choice, hands it to the map's receiver and returns it. Any thread.
    std::shared_ptr<SimulatorDataSource> _get_or_create_simulator_data_source(
        bool use_fswidget, const std::string& fswidget_ip, bool auto_detect);
    // The Connect panel has connected: the map polls the same service (around the tower
    // position in ATC mode).
    void _on_connect_tab_connected(const std::string& server_url, const std::string& api_key,
                                   std::optional<double> observer_lat,
                                   std::optional<double> observer_lon);
    // Enables the Map tab when the shared source has a fresh position or a controller is
    // connected; looks again after map_check_interval_ms, whatever the outcome.
    void _check_sim_and_enable_map();
    // Withdraws a running connection's position, stops the shared source and ends the map's
    // feeds. Runs once; the window closes after it.
    void _on_close();
    // Shows the window and runs the event loop until it closes; the loop's exit code.
    int run();

    // --- State, for the program and its tests ---

    QTabWidget* notebook() const { return notebook_; }
    QWidget* connect_frame() const { return connect_frame_; }
    QWidget* map_frame() const { return map_frame_; }
    TarvelClientGUI* connect_tab() const { return connect_tab_; }
    kestrow::AircraftTrackerApp* map_tab() const { return map_tab_; }
    // The shared data source; null until the first successful Connect.
    std::shared_ptr<SimulatorDataSource> simulator_data_source() const;
    bool map_tab_enabled() const;
    // How many times the Map tab check has run.
    int map_checks_run() const { return map_checks_run_; }
    bool closed() const { return closed_; }

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    // The part of closing that frees nothing: the withdrawal and the stops.
    void _withdraw_position();

    ConmapSettings settings_;
    // Where the shared source's status lines go: the Connect tab while it exists. The source's
    // thread may outlive the tab, so the tab is reached only under the forwarder's lock.
    struct SourceLines {
        std::mutex mutex;
        TarvelClientGUI* panel = nullptr;
    };
    std::shared_ptr<SourceLines> source_lines_ = std::make_shared<SourceLines>();
    std::shared_ptr<SharedSourceSlot> source_slot_;
    QTabWidget* notebook_ = nullptr;
    QWidget* connect_frame_ = nullptr;
    QWidget* map_frame_ = nullptr;
    TarvelClientGUI* connect_tab_ = nullptr;
    kestrow::AircraftTrackerApp* map_tab_ = nullptr;
    QTimer map_check_timer_;
    int map_checks_run_ = 0;
    bool closing_ = false;
    bool closed_ = false;
};

}  // namespace tarvel
