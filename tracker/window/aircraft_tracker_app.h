#pragma once

#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "tracker/aircraft_target.h"
#include "tracker/geodesy.h"
#include "tracker/map_settings.h"
#include "tracker/map_view/map_view.h"
#include "tracker/target_book.h"
#include "tracker/udp_receiver.h"
#include "tracker/window/aircraft_selection.h"
#include "tracker/window/kestrow_constants.h"
#include "tracker/window/server_connection.h"
#include "tracker/window/tile_servers.h"
#include "tracker/window/tracker_map.h"
#include "tracker/window/tracker_receiver.h"
#include "tracker/window/traffic_list_window.h"

class QKeyEvent;
class QLabel;

namespace tarvel {
class SimulatorDataSource;
}

namespace tarvel::kestrow {

class AircraftInfoPanel;
class BottomStripe;
class FlightPlanControls;
class PanelSeparator;
class RangeRings;
class RecordingControls;
class RingsOptionsWindow;
class TargetSettingsSection;
class TrafficListWindow;
struct TrafficListRow;

// The standard receiver: the simulator's ports 49002 and 49004.
std::shared_ptr<UDPReceiver> make_default_receiver(const ReceiverChoice& choice);

// What the programs leave at their defaults and tests change.
struct AircraftTrackerOptions {
    // Makes every traffic receiver of the window (the first, and those the Connect button
    // builds); empty: make_default_receiver. It runs on the user-interface thread for the
    // first and on a worker thread afterwards.
    ReceiverFactory make_receiver;
    // Tile loading: cache folder, User-Agent.
    TileLoaderOptions tiles;
    // The tile URL template the map loads for a tile-server choice; empty: the choice's own.
    std::function<QString(const MapOption&)> tile_url;
    // Folders searched for the icon files, in order; empty: the program's folder, then the
    // working folder.
    QStringList icon_folders;
    // The standalone stripe's "Flight Plan" and "Recording" groups.
    bool flight_plan_ui = ENABLE_FLIGHT_PLAN_UI;
    bool recording_ui = ENABLE_RECORDING_UI;
    // Milliseconds between two refreshes of the traffic list.
    int traffic_list_refresh_ms = TRAFFIC_LIST_REFRESH_MS;
};

// The traffic map: a tiled world map with the own aircraft and the traffic, the information
// panel on the right, and the control stripe along the bottom. Built inside a container: its
// own top-level window in the standalone program, or a tab's frame in the unified program
// (embedded), where the service connection comes from the Connect tab.
//
// The window composes its parts and keeps no other state of theirs: the receiver with its task
// worker (TrackerReceiver), the map with its markers (TrackerMap), the selection
// (AircraftSelection), the information panel (AircraftInfoPanel), the bottom stripe
// (BottomStripe) and the service connection (ServerConnection). Its operations are the entry
// points that the programs, the keys and the parts call; they wire the parts together.
//
// The map refreshes itself once a second from the traffic receiver's snapshot. While a
// receiver task is under way the window leaves the receiver to it: refreshes are skipped and
// only the receiver's thread-safe readers are used.
//
// Threads: the window and every method belong to the user-interface thread, except
// replace_simulator_data_source and current_receiver, which any thread may call.
class AircraftTrackerApp : public QWidget {
    Q_OBJECT
  public:
    // Builds the whole map in `container` (nothing: the map is a window of its own), starts the
    // traffic receiver and runs the first refresh. `shared_data_source` is a data source that
    // the caller owns and stops; without it the receiver makes its own.
    explicit AircraftTrackerApp(QWidget* container,
                                std::shared_ptr<SimulatorDataSource> shared_data_source = nullptr,
                                bool embedded_in_unified = false,
                                AircraftTrackerOptions options = {});
    ~AircraftTrackerApp() override;

    // --- Window, map, refresh (aircraft_tracker_app.cpp) ---

    // One refresh from the receiver's snapshot: indicator, markers, selection, centring,
    // follow; schedules the next one UPDATE_INTERVAL ms later.
    void update_aircraft_position();
    // The "Follow" box changed: follow the own aircraft (centred at once when its position is
    // known), or leave the map where the user puts it.
    void toggle_follow_mode();
    // The tile-server drop-down changed: the map loads that server's tiles; position and zoom
    // stay.
    void on_map_selection_change(const QString& name);
    static const std::vector<MapOption>& get_map_options() { return kestrow::get_map_options(); }
    // The drop-down's choices: the 13 servers, "Custom" when configured, "Offline (built-in)".
    const std::vector<MapOption>& map_choices() const { return map_choices_; }
    // A drag on the separator: the panel's width follows the pointer's distance from the right
    // edge of the content area, less the separator, within 200..600 pixels.
    void resize_panel(QPoint global_pos);
    // Ends polling, stops the receiver and, standalone, closes the window (which ends the
    // program). Runs once; later calls do nothing.
    void close_application();

    // --- Markers (TrackerMap) ---

    // Brings the traffic markers in line with `traffic` (see TrackerMap).
    void update_traffic_markers(const TrafficMap& traffic);
    // Draws or moves the own-aircraft marker at the snapshot's position ("gps" must be set);
    // the first one also centres the map at zoom 10.
    void update_aircraft_marker(const ReceiverSnapshot& snapshot);
    // The own icon or the traffic icon turned clockwise by the angle, at its own size.
    QPixmap rotate_image(double angle_deg) const;
    QPixmap rotate_traffic_image(double angle_deg) const;

    // --- Selection and cycling (aircraft_tracker_app.cpp, window_keys.cpp) ---

    // A traffic marker was clicked: selects its aircraft and gives the panel the focus.
    void on_aircraft_marker_click(MarkerId marker);
    // Selects an aircraft of the receiver's table and shows it in the panel, or clears the
    // selection when it is not (or no longer) there; redraws the markers at once.
    void select_aircraft(const std::string& icao_address);
    // Clears the selection and the panel; redraws the markers at once (Escape).
    void clear_aircraft_selection();
    // Select the next or previous aircraft in the traffic's order, wrapping around
    // (Shift+Right, Shift+Left).
    void cycle_aircraft_forward();
    void cycle_aircraft_backward();

    // --- Own position (own_position.cpp) ---

    // The own position: the own record in `traffic` or in the receiver's table, the simulator
    // position, or the observer position; nothing when none is known.
    std::optional<std::pair<double, double>> get_own_position(const TrafficMap* traffic = nullptr);
    // Whole nautical miles (rounded up) from the own position to the point, or nothing.
    std::optional<int> distance_nm_to_own(double lat, double lon,
                                          const TrafficMap* traffic = nullptr);

    // --- Information panel (AircraftInfoPanel) ---

    // Shows the panel's hint (nothing selected).
    void setup_aircraft_info_panel();
    // Shows the aircraft's details.
    void update_aircraft_info_panel(const AirTrafficData& record);
    // Rewrites the shown details from a newer record of the same aircraft.
    void update_aircraft_info_values(const AirTrafficData& record);

    // --- Targets (aircraft_targets.cpp) ---

    // Builds the "Target Settings" section of the aircraft inside `parent` (the panel's detail
    // view), its entries filled with the aircraft's targets.
    TargetSettingsSection* setup_target_settings_section(QWidget* parent,
                                                         const std::string& icao_address);
    // Sets, replaces or (blank text) clears one target of the aircraft; a text that is not a
    // whole number in the target's range changes nothing and its message shows in the
    // section. Redraws the markers after a change.
    void set_target(const std::string& icao_address, TargetKey key, const std::string& text);
    // Applies all four entries of the aircraft's section: filled ones are set, empty ones
    // clear their target.
    void assign_targets_from_fields(const std::string& icao_address);
    // Removes the targets of every aircraft.
    void clear_all_targets();

    // --- Traffic list, range rings, flight plan, recording (aircraft_tracker_panels.cpp) ---

    // Opens the "Traffic List" window, or refreshes it and brings it to the front.
    void open_traffic_list_window();
    // Refills the open list window now; nothing when it is closed.
    void update_traffic_list_window();
    void close_traffic_list_window();
    // The own tower: the own record of `traffic` (else of the receiver's table) when it is a
    // control tower; nothing otherwise.
    std::optional<std::pair<double, double>> get_own_tower_position(
        const TrafficMap* traffic = nullptr);
    // Draws, keeps or removes the rings around the own tower (`traffic`: null for the
    // receiver's table).
    void update_range_rings(const TrafficMap* traffic);
    void clear_range_rings();
    // Opens the "Range Rings" window, or brings the open one to the front.
    void open_rings_options_window();
    void close_rings_options_window();
    // The list window, the rings, the options window and the stripe's optional groups; null
    // while absent.
    TrafficListWindow* traffic_list_window() const;
    RangeRings& range_rings() { return *range_rings_; }
    RingsOptionsWindow* rings_options_window() const;
    FlightPlanControls* flight_plan_controls() const { return flight_plan_controls_; }
    RecordingControls* recording_controls() const { return recording_controls_; }

    // --- Service connection (ServerConnection) ---

    // The standalone "Connect" button: checks the entries, rebuilds the receiver when the
    // simulator source changed, and starts polling the service.
    void connect_http_api();
    // The same button as "Disconnect": back to the UDP traffic feed.
    void disconnect_http_api();
    // The unified program's Connect tab has connected: poll the same service (around the
    // observer position when both coordinates are given). Empty URL or key: nothing happens.
    void set_http_api_from_client(const std::string& server_url, const std::string& api_key,
                                  std::optional<double> manual_lat = std::nullopt,
                                  std::optional<double> manual_lon = std::nullopt);
    // Embedded: the radius field's value goes to the receiver (focus out, Return, once at
    // construction).
    void _apply_embedded_traffic_radius();
    // Return in the embedded radius field: applies the value; the key goes no further.
    void _on_embedded_radius_return();
    // Hands the receiver a data source that the caller owns (the unified program's shared
    // source). Any thread.
    void replace_simulator_data_source(std::shared_ptr<SimulatorDataSource> source);

    // --- What the rest of the program and the tests read ---

    // The current receiver. Any thread.
    std::shared_ptr<UDPReceiver> current_receiver() const { return receiver_.current(); }
    // True while a receiver task is under way.
    bool receiver_busy() const { return receiver_.busy(); }
    bool embedded_in_unified() const { return embedded_in_unified_; }
    bool is_standalone() const { return !embedded_in_unified_ && own_window_ != nullptr; }
    bool is_closed() const { return closed_; }
    // The top-level window the map is in; its keys are the map's.
    QWidget* master() const { return master_; }
    double scale_factor() const { return scale_factor_; }
    // Colour names of the two status texts ("green", "red", "orange", "gray").
    const QString& connection_status_color() const;
    const QString& api_status_color() const;
    // The template the current tile-server choice names (before AircraftTrackerOptions's
    // tile_url).
    const std::string& current_map_template() const { return current_map_template_; }
    // The settings of the receiver's own data source, to compare with a new choice.
    DataSourceType data_source_type() const { return receiver_.own_source().data_source_type; }
    const std::string& fswidget_ip() const { return receiver_.own_source().fswidget_ip; }
    bool auto_detect() const { return receiver_.own_source().auto_detect; }
    bool follow_aircraft() const { return map_->follow_aircraft(); }
    bool initial_position_set() const { return map_->initial_position_set(); }
    // True while the separator is dragged.
    bool is_resizing() const { return resizing_; }

    MapView* map_widget() const { return map_->view(); }
    const QPixmap& aircraft_image() const { return map_->aircraft_image(); }
    const std::optional<MarkerId>& aircraft_marker() const { return map_->aircraft_marker(); }
    const std::unordered_map<std::string, TrafficMarker>& traffic_markers() const {
        return map_->traffic_markers();
    }
    const std::optional<std::string>& selected_aircraft_icao() const {
        return selection_.selected();
    }
    const AircraftTargets& aircraft_targets() const { return targets_.all(); }
    // The inner widget of the panel's detail view; null while the hint is shown.
    QWidget* aircraft_info_content() const;
    // The widgets the one-second refresh rewrites, by key ("callsign_label", "payload_text").
    const std::unordered_map<std::string, QWidget*>& aircraft_info_widgets() const;
    // The four target entries of the aircraft's section while the panel shows it, else null.
    TargetSettingsSection* target_entries(const std::string& icao_address) const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void setup_ui();
    QWidget* build_content_area();
    // Builds the stripe of the window's setting and wires its controls to the window.
    void setup_bottom_stripe();
    void start_first_receiver();
    // Window keys (window_keys.cpp): true when the key was one of the window's.
    bool handle_window_key(QKeyEvent* event);

    // The steps of one refresh with a connected receiver.
    void refresh_connected(UDPReceiver& receiver, const ReceiverSnapshot& snapshot);
    void refresh_stripe(UDPReceiver& receiver, const ReceiverSnapshot& snapshot);
    void refresh_markers_and_panel(const ReceiverSnapshot& snapshot);
    void center_first_time(const ReceiverSnapshot& snapshot);
    void draw_own_marker_from(const ReceiverSnapshot& snapshot);
    void follow_own_position(const TrafficRecord* own_record, const ReceiverSnapshot& snapshot);

    // Redraws the markers from all records of the receiver's table.
    void redraw_markers_from_receiver();
    // Selects the next (+1) or previous (-1) aircraft in the traffic list's order; returns
    // the aircraft then selected.
    std::optional<std::string> cycle_selection(int step);
    // The stripe's optional groups (standalone only).
    void setup_optional_stripe_groups();
    // The traffic list's rows from the current traffic.
    std::vector<TrafficListRow> traffic_list_rows_now();
    // Redraws the markers after a change of targets, from the receiver's current traffic.
    void redraw_markers_for_targets();
    void show_target_message(const std::string& icao_address, const std::string& message);

    AircraftTrackerOptions options_;
    std::shared_ptr<SimulatorDataSource> shared_data_source_;
    bool embedded_in_unified_ = false;
    QWidget* container_ = nullptr;
    QWidget* master_ = nullptr;
    QWidget* own_window_ = nullptr;  // the top-level window of the standalone program
    double scale_factor_ = 1.0;
    QStringList icon_folders_;
    std::string current_map_template_;
    MapSettings map_settings_;
    std::vector<MapOption> map_choices_;
    bool resizing_ = false;
    bool closed_ = false;
    bool handling_close_event_ = false;
    QTimer refresh_timer_;

    AircraftSelection selection_;
    TargetBook targets_;
    // The parts; the widgets among them belong to the window's widget tree.
    QWidget* content_frame_ = nullptr;
    PanelSeparator* panel_separator_ = nullptr;
    AircraftInfoPanel* info_panel_ = nullptr;
    BottomStripe* bottom_stripe_ = nullptr;
    std::unique_ptr<TrackerMap> map_;
    std::unique_ptr<ServerConnection> connection_;
    // The traffic list, the range rings, flight plan and recording.
    QPointer<TrafficListWindow> traffic_list_window_;
    std::unique_ptr<RangeRings> range_rings_;
    QPointer<RingsOptionsWindow> rings_options_window_;
    FlightPlanControls* flight_plan_controls_ = nullptr;
    RecordingControls* recording_controls_ = nullptr;
    // Declared last so that it is destroyed first: its tasks' results refer to the parts
    // above, and none may arrive once they are gone.
    TrackerReceiver receiver_;
};

}  // namespace tarvel::kestrow
