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
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "intake/gps_data.h"
#include "tracker/aircraft_target.h"
#include "tracker/geodesy.h"
#include "tracker/map_view/map_view.h"
#include "tracker/udp_receiver.h"
#include "tracker/window/kestrow_constants.h"
#include "tracker/window/marker_icons.h"
#include "tracker/window/receiver_tasks.h"
#include "tracker/window/tile_servers.h"

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tarvel {
class SimulatorDataSource;
}

namespace tarvel::kestrow {

class FlightPlanControls;
class PanelSeparator;
class RangeRings;
class RecordingControls;
class RingsOptionsWindow;
class TrafficListWindow;
struct TrafficListRow;

// What a traffic receiver is built from: the kind of data source it makes for itself, the
// FSWidget address and auto-detection, or a data source that the caller owns.
struct ReceiverChoice {
    DataSourceType kind = DataSourceType::UDP;
    std::string fswidget_ip = "localhost";
    bool auto_detect = false;
    std::shared_ptr<SimulatorDataSource> shared_data_source;
};
using ReceiverFactory = std::function<std::shared_ptr<UDPReceiver>(const ReceiverChoice&)>;

// The standard receiver: the simulator's ports 49002 and 49004.
std::shared_ptr<UDPReceiver> make_default_receiver(const ReceiverChoice& choice);

// Which of the icons a traffic marker shows.
enum class MarkerIcon { traffic, own_aircraft, control_tower, selected };

// A traffic aircraft's marker on the map and the icon it was last given.
struct TrafficMarker {
    MarkerId id;
    MarkerIcon icon = MarkerIcon::traffic;
};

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
    int traffic_list_refresh_ms = 2000;
};

// The traffic map: a tiled world map with the own aircraft and the traffic, the information
// panel on the right, and the control stripe along the bottom. Built inside a container: its
// own top-level window in the standalone program, or a tab's frame in the unified program
// (embedded), where the service connection comes from the Connect tab.
//
// The map refreshes itself once a second from the traffic receiver's snapshot. The receiver's
// slow operations (feed hand-over, rebuilding the receiver, which may search the network for
// the simulator) run on a worker of `receiver_tasks`; while one is under way the window leaves
// the receiver to it: refreshes are skipped and only the receiver's thread-safe readers are
// used.
//
// Threads: the window and every method belong to the user-interface thread, except
// replace_simulator_data_source, which any thread may call. The receiver pointer is guarded
// by `receiver_mutex_` for that one reader; the receiver guards its own data (its own
// comment says how).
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
    // A drag on the separator: the panel's width follows the pointer's distance from the right
    // edge of the content area, less the separator, within 200..600 pixels.
    void resize_panel(QPoint global_pos);
    // Ends polling, stops the receiver and, standalone, closes the window (which ends the
    // program). Runs once; later calls do nothing.
    void close_application();

    // --- Markers (traffic_markers.cpp) ---

    // Brings the traffic markers in line with `traffic`: removes those of aircraft that left,
    // moves, re-texts and re-icons the others, creates markers for new aircraft.
    void update_traffic_markers(const TrafficMap& traffic);
    // Draws or moves the own-aircraft marker at the snapshot's position ("gps" must be set);
    // the first one also centres the map at zoom 10.
    void update_aircraft_marker(const ReceiverSnapshot& snapshot);
    // The own icon or the traffic icon turned clockwise by the angle, at its own size.
    QPixmap rotate_image(double angle_deg) const;
    QPixmap rotate_traffic_image(double angle_deg) const;

    // --- Selection and cycling (aircraft_selection.cpp) ---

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

    // --- Information panel (aircraft_info_panel.cpp) ---

    // Shows the panel's hint (nothing selected).
    void setup_aircraft_info_panel();
    // Shows the aircraft's details.
    void update_aircraft_info_panel(const AirTrafficData& record);
    // Rewrites the shown details from a newer record of the same aircraft.
    void update_aircraft_info_values(const AirTrafficData& record);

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

    // --- Bottom stripe and service connection (bottom_stripe.cpp, server_connection.cpp) ---

    // Builds the stripe of the window's setting: three columns standalone, one slim row
    // embedded.
    void setup_bottom_stripe();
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
    // The FSWidget address entry is enabled only with "FSW" selected and "Auto" unticked.
    void update_fswidget_field_state();
    // "udp" or "fswidget", the value of the source radio buttons.
    std::string data_source_value() const;

    // Hands the receiver a data source that the caller owns (the unified program's shared
    // source). Any thread.
    void replace_simulator_data_source(std::shared_ptr<SimulatorDataSource> source);
    // The current receiver. Any thread.
    std::shared_ptr<UDPReceiver> current_receiver() const;
    // True while a receiver task is under way.
    bool receiver_busy() const { return receiver_tasks_.busy(); }
    bool is_standalone() const { return !embedded_in_unified && own_window_ != nullptr; }
    bool is_closed() const { return closed_; }
    // Colour names of the two status texts ("green", "red", "orange", "gray").
    const QString& connection_status_color() const { return connection_status_color_; }
    const QString& api_status_color() const { return api_status_color_; }
    // The template the current tile-server choice names (before AircraftTrackerOptions's
    // tile_url).
    const std::string& current_map_template() const { return current_map_template_; }

    // --- State, public to the rest of the traffic map ---

    QWidget* container = nullptr;
    QWidget* master = nullptr;
    std::shared_ptr<SimulatorDataSource> shared_data_source;
    bool embedded_in_unified = false;
    double scale_factor = 1.0;
    // Replaced only on the user-interface thread, under receiver_mutex_.
    std::shared_ptr<UDPReceiver> udp_receiver;
    // The settings of the receiver's own data source, to compare with a new choice.
    DataSourceType data_source_type = DataSourceType::UDP;
    std::string fswidget_ip = "localhost";
    bool auto_detect = false;
    bool follow_aircraft = true;
    bool initial_position_set = false;
    bool _resizing = false;

    // Markers.
    QPixmap aircraft_image;
    QPixmap traffic_image;
    QPixmap control_tower_image;
    QPixmap rotated_image;  // the own marker's icon as last drawn
    std::optional<MarkerId> aircraft_marker;
    std::unordered_map<std::string, TrafficMarker> traffic_markers;
    std::optional<std::string> selected_aircraft_icao;
    AircraftTargets aircraft_targets;

    // Layout.
    MapView* map_widget = nullptr;
    QWidget* content_frame = nullptr;
    QFrame* aircraft_info_frame = nullptr;
    PanelSeparator* panel_separator = nullptr;
    QFrame* bottom_stripe = nullptr;
    // The inner widget of the panel's detail view; null while the hint is shown.
    QWidget* aircraft_info_content = nullptr;
    std::unordered_map<std::string, QLabel*> aircraft_info_widgets;

    // Stripe. Both settings create the fields the rest of the map reads.
    QLabel* connection_status = nullptr;
    QComboBox* map_selection_dropdown = nullptr;
    QCheckBox* follow_checkbox = nullptr;
    QCheckBox* proximity_filter_checkbox = nullptr;
    QGroupBox* multiplayer_frame = nullptr;
    QLineEdit* api_server_url_entry = nullptr;
    QLineEdit* api_key_entry = nullptr;
    QLineEdit* callsign_entry = nullptr;
    QRadioButton* udp_radio = nullptr;
    QRadioButton* fswidget_radio = nullptr;
    QCheckBox* auto_detect_checkbox = nullptr;
    QLineEdit* fswidget_ip_entry = nullptr;
    QLineEdit* traffic_radius_entry = nullptr;
    QLineEdit* poll_interval_entry = nullptr;
    QLineEdit* obs_lat_entry = nullptr;
    QLineEdit* obs_lon_entry = nullptr;
    QLabel* api_status_label = nullptr;
    QPushButton* api_connect_button = nullptr;
    QPushButton* traffic_list_button = nullptr;
    QPushButton* rings_button = nullptr;
    QPushButton* close_button = nullptr;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Receiver settings that only the user-interface thread may read, copied while no task
    // runs, so that markers and selection can use them while one does.
    struct ReceiverView {
        std::optional<std::string> own_icao;
        std::optional<double> manual_obs_lat;
        std::optional<double> manual_obs_lon;
        bool has_observer() const { return manual_obs_lat && manual_obs_lon; }
    };

    void setup_ui();
    void build_standalone_stripe();
    void build_embedded_stripe();
    void start_first_receiver();
    void refresh_receiver_view();
    // Window keys (window_keys.cpp): true when the key was one of the window's.
    bool handle_window_key(QKeyEvent* event);

    void set_connection_status(bool connected);
    void set_api_status(const QString& text, const QString& colour);
    void set_callsign_text(const QString& text);
    void set_connect_button_mode(bool connected);
    void set_receiver(std::shared_ptr<UDPReceiver> receiver);
    // Status while polling, from a refresh.
    void show_polling_status(const ReceiverSnapshot& snapshot);
    void center_map(double lat, double lon, std::optional<int> zoom = std::nullopt);
    // Draws the own marker at `gps` with the given attitude and identity.
    void draw_own_marker(const GPSData& gps, const AttitudeData* attitude,
                         const AircraftData* identity);
    void delete_own_marker();
    // Redraws the markers from all records of the receiver's table.
    void redraw_markers_from_receiver();
    // The receiver's table as a traffic map (no expiry).
    TrafficMap traffic_from_receiver() const;
    // Selects the next (+1) or previous (-1) aircraft in the traffic list's order; returns
    // the aircraft then selected.
    std::optional<std::string> cycle_selection(int step);
    // The stripe's optional groups, added to its row of columns (standalone only).
    void setup_optional_stripe_groups(QBoxLayout* columns);
    // The traffic list's rows from the current traffic.
    std::vector<TrafficListRow> traffic_list_rows_now();

    AircraftTrackerOptions options_;
    QWidget* own_window_ = nullptr;  // the top-level window of the standalone program
    QStringList icon_folders_;
    SelectedIconFile selected_icon_;
    ReceiverView receiver_view_;
    std::string current_map_template_;
    QString connection_status_color_;
    QString api_status_color_;
    bool api_connected_ = false;  // the standalone button reads "Disconnect"
    bool closed_ = false;
    bool handling_close_event_ = false;
    QTimer refresh_timer_;
    // The panels of the traffic list, the range rings, flight plan and recording.
    QPointer<TrafficListWindow> traffic_list_window_;
    std::unique_ptr<RangeRings> range_rings_;
    QPointer<RingsOptionsWindow> rings_options_window_;
    FlightPlanControls* flight_plan_controls_ = nullptr;
    RecordingControls* recording_controls_ = nullptr;
    mutable std::mutex receiver_mutex_;
    // Declared last so that it is destroyed first: its tasks refer to the receivers above.
    ReceiverTaskRunner receiver_tasks_;
};

}  // namespace tarvel::kestrow
