#include "tracker/window/aircraft_tracker_app.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

#include "support/config_utils.h"
#include "support/console.h"
#include "support/gui/embed_in_container.h"
#include "support/gui/window_geometry.h"
#include "support/terminal_debug.h"
#include "tracker/emergency_squawk.h"
#include "tracker/window/aircraft_info_panel.h"
#include "tracker/window/bottom_stripe.h"
#include "tracker/window/flight_plan_controls.h"
#include "tracker/window/kestrow_constants.h"
#include "tracker/window/nautical_distance.h"
#include "tracker/window/own_position.h"
#include "tracker/window/panel_separator.h"
#include "tracker/window/range_rings.h"
#include "tracker/window/recording_controls.h"
#include "tracker/window/tile_attribution.h"

namespace tarvel::kestrow {

namespace {

// Between two emergencies announced on one line.
const QString EMERGENCY_SEPARATOR = QStringLiteral("  |  ");

// Where the map looks before anything has centred it: most of the world.
constexpr double START_LAT = 30.0;
constexpr double START_LON = 10.0;
constexpr int START_ZOOM = 2;
// How long closing waits for a receiver task to give up before it leaves the receiver to it.
constexpr double CLOSE_TASK_WAIT_S = 0.3;

QStringList default_icon_folders() {
    QStringList folders{QString::fromStdString(_get_base_dir())};
    const QString working = QDir::currentPath();
    if (!folders.contains(working)) {
        folders << working;
    }
    return folders;
}

}  // namespace

std::shared_ptr<UDPReceiver> make_default_receiver(const ReceiverChoice& choice) {
    return std::make_shared<UDPReceiver>(
        UDP_PORT, TRAFFIC_PORT, choice.kind == DataSourceType::FSWIDGET, choice.fswidget_ip,
        choice.auto_detect, choice.shared_data_source);
}

AircraftTrackerApp::AircraftTrackerApp(QWidget* container,
                                       std::shared_ptr<SimulatorDataSource> shared_data_source,
                                       bool embedded_in_unified, AircraftTrackerOptions options)
    : QWidget(container),
      options_(std::move(options)),
      shared_data_source_(std::move(shared_data_source)),
      embedded_in_unified_(embedded_in_unified),
      container_(container),
      icon_folders_(options_.icon_folders.isEmpty() ? default_icon_folders()
                                                    : options_.icon_folders),
      receiver_(this) {
    // The console filter follows the configuration files from the moment the map exists.
    static std::once_flag console_filter_loaded;
    std::call_once(console_filter_loaded, load_config_terminal_debug_spec);
    if (!options_.make_receiver) {
        options_.make_receiver = make_default_receiver;
    }

    master_ = container_ ? container_->window() : this;
    if (!embedded_in_unified_) {
        own_window_ = container_ ? (container_->isWindow() ? container_ : nullptr) : this;
    }
    embed_in_container(this, container_);

    QtRootWindow root(master_);
    scale_factor_ = configure_tk_dpi(root);
    if (own_window_) {
        own_window_->setWindowTitle(QString("%1 / %2").arg(APP_NAME, APP_VERSION));
        apply_geometry(own_window_, get_safe_window_geometry(root, WINDOW_BASE_WIDTH,
                                                             WINDOW_BASE_HEIGHT, scale_factor_));
    }

    // The map's own keys, read once: the tile cache's bound and the custom tile source.
    map_settings_ = read_map_settings();
    if (options_.tiles.disk_cache_bytes == DEFAULT_TILE_CACHE_BYTES) {
        options_.tiles.disk_cache_bytes = map_settings_.tile_cache_bytes;
    }
    map_choices_ =
        kestrow::map_choices(map_settings_.custom_tile_source, map_settings_.custom_tile_max_zoom);

    setup_ui();
    start_first_receiver();

    refresh_timer_.setSingleShot(true);
    connect(&refresh_timer_, &QTimer::timeout, this, [this] { update_aircraft_position(); });
    update_aircraft_position();

    if (embedded_in_unified_) {
        _apply_embedded_traffic_radius();
    }
}

AircraftTrackerApp::~AircraftTrackerApp() {
    qApp->removeEventFilter(this);
    refresh_timer_.stop();
    // receiver_ goes first of the members: it ends the tasks and stops the receiver.
}

void AircraftTrackerApp::setup_ui() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // The stripe is made first and keeps its height; the content area takes what is left.
    setup_bottom_stripe();
    outer->addWidget(build_content_area(), 1);
    outer->addWidget(bottom_stripe_);

    setup_aircraft_info_panel();

    map_->view()->set_zoom(START_ZOOM);
    map_->view()->set_position(START_LAT, START_LON);
    on_map_selection_change(QString::fromStdString(map_choices_.front().name));

    // Keys are caught for the whole top-level window before any widget sees them, since line
    // edits would otherwise take Shift+arrow for themselves.
    qApp->installEventFilter(this);
    if (own_window_) {
        own_window_->installEventFilter(this);
    }
}

// The map on the left, then the separator and the information panel on the right.
QWidget* AircraftTrackerApp::build_content_area() {
    content_frame_ = new QWidget(this);
    content_frame_->setObjectName("content_frame");
    auto* content = new QHBoxLayout(content_frame_);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(0);

    map_ = std::make_unique<TrackerMap>(content_frame_, options_.tiles, icon_folders_, receiver_,
                                        selection_, targets_.all());
    map_->set_on_marker_click([this](MarkerId marker) { on_aircraft_marker_click(marker); });
    map_->view()->setMinimumSize(MAP_MIN_WIDTH, MAP_MIN_HEIGHT);
    map_->view()->set_basemap_attribution(attribution_for(OFFLINE_MAP_NAME));
    map_->set_on_emergency_start([this](const EmergencyStart& start) {
        // Emergencies that begin while one is still shown join it (the last three).
        QStringList shown =
            map_->view()->announcement().split(EMERGENCY_SEPARATOR, Qt::SkipEmptyParts);
        shown.append(QString::fromStdString(emergency_announcement(start)));
        while (shown.size() > 3) {
            shown.removeFirst();
        }
        map_->view()->announce(shown.join(EMERGENCY_SEPARATOR));
    });
    content->addWidget(map_->view(), 1);
    range_rings_ = std::make_unique<RangeRings>(map_->view());

    // The separator sits on the panel's left edge, so that the panel's edge follows the
    // pointer while it is dragged.
    panel_separator_ = new PanelSeparator(content_frame_);
    panel_separator_->setObjectName("panel_separator");
    panel_separator_->on_press = [this] { resizing_ = true; };
    panel_separator_->on_drag = [this](QPoint global_pos) { resize_panel(global_pos); };
    panel_separator_->on_release = [this] { resizing_ = false; };
    content->addWidget(panel_separator_);

    AircraftInfoPanel::Sources panel_sources;
    panel_sources.distance_nm = [this](double lat, double lon) {
        return distance_nm_to_own(lat, lon);
    };
    panel_sources.target_section = [this](QWidget* parent, const std::string& icao_address) {
        return setup_target_settings_section(parent, icao_address);
    };
    info_panel_ = new AircraftInfoPanel(content_frame_, std::move(panel_sources));
    content->addWidget(info_panel_);
    return content_frame_;
}

void AircraftTrackerApp::setup_bottom_stripe() {
    bottom_stripe_ = new BottomStripe(this, embedded_in_unified_);
    connection_ =
        std::make_unique<ServerConnection>(*bottom_stripe_, receiver_, options_.make_receiver,
                                           shared_data_source_, embedded_in_unified_);
    BottomStripe& stripe = *bottom_stripe_;
    stripe.set_map_choices(map_choices_);
    connect(stripe.follow_checkbox(), &QCheckBox::toggled, this, [this] { toggle_follow_mode(); });
    connect(stripe.trails_checkbox(), &QCheckBox::toggled, this, [this](bool on) {
        map_->set_all_trails(on);
        redraw_markers_from_receiver();
    });
    connect(stripe.map_selection_dropdown(), &QComboBox::currentTextChanged, this,
            [this](const QString& name) { on_map_selection_change(name); });
    connect(stripe.traffic_list_button(), &QPushButton::clicked, this,
            [this] { open_traffic_list_window(); });
    connect(stripe.rings_button(), &QPushButton::clicked, this,
            [this] { open_rings_options_window(); });
    if (QPushButton* button = stripe.api_connect_button()) {
        connect(button, &QPushButton::clicked, this, [this] { connection_->on_connect_button(); });
    }
    if (QPushButton* button = stripe.close_button()) {
        connect(button, &QPushButton::clicked, this, [this] { close_application(); });
    }
    setup_optional_stripe_groups();
}

void AircraftTrackerApp::start_first_receiver() {
    receiver_.set_own_source({});
    ReceiverChoice choice;
    choice.shared_data_source = shared_data_source_;
    receiver_.replace(options_.make_receiver(choice));
    try {
        receiver_.current()->start_receiving();
    } catch (const std::exception& error) {
        // The map stays usable (the service poll needs no simulator port); Connect builds a
        // new receiver and tries again.
        const std::string message = std::string("Error: ") + error.what();
        console_line("Error starting the traffic receiver: " + std::string(error.what()));
        bottom_stripe_->set_api_status(QString::fromStdString(message), "red");
    }
    receiver_.refresh_view();
}

void AircraftTrackerApp::replace_simulator_data_source(
    std::shared_ptr<SimulatorDataSource> source) {
    if (const std::shared_ptr<UDPReceiver> receiver = current_receiver()) {
        receiver->replace_simulator_data_source(std::move(source));
    }
}

const QString& AircraftTrackerApp::connection_status_color() const {
    return bottom_stripe_->connection_status_color();
}

const QString& AircraftTrackerApp::api_status_color() const {
    return bottom_stripe_->api_status_color();
}

// --- Refresh ---

void AircraftTrackerApp::update_aircraft_position() {
    if (closed_) {
        return;
    }
    // While a task has the receiver, this refresh is left out; the next one catches up.
    const std::shared_ptr<UDPReceiver> receiver = current_receiver();
    if (receiver && !receiver_busy()) {
        const ReceiverSnapshot snapshot = receiver->get_latest_data();
        if (snapshot.connected) {
            refresh_connected(*receiver, snapshot);
        } else {
            bottom_stripe_->set_connection_status(false);
            map_->delete_own_marker();
            clear_range_rings();
        }
        if (recording_controls_) {
            recording_controls_->sync_with_receiver();
        }
    }
    refresh_timer_.start(UPDATE_INTERVAL);
}

void AircraftTrackerApp::refresh_connected(UDPReceiver& receiver,
                                           const ReceiverSnapshot& snapshot) {
    refresh_stripe(receiver, snapshot);
    const std::optional<std::string>& selected = selection_.selected();
    if (selected && !snapshot.traffic.contains(*selected)) {
        selection_.clear();
        setup_aircraft_info_panel();
    }
    const std::optional<std::string>& own_icao = receiver_.view().own_icao;
    const TrafficRecord* own_record = own_icao ? snapshot.traffic.find(*own_icao) : nullptr;
    if (own_record) {
        map_->delete_own_marker();
    }
    refresh_markers_and_panel(snapshot);
    center_first_time(snapshot);
    if (!own_record) {
        draw_own_marker_from(snapshot);
    }
    follow_own_position(own_record, snapshot);
    update_range_rings(&snapshot.traffic);
}

void AircraftTrackerApp::refresh_stripe(UDPReceiver& receiver, const ReceiverSnapshot& snapshot) {
    bottom_stripe_->set_connection_status(true);
    if (receiver.use_http_api()) {
        connection_->show_polling_status(snapshot);
    }
    if (const std::optional<std::string> callsign = receiver.callsign()) {
        bottom_stripe_->set_callsign_text(QString::fromStdString(*callsign));
    }
}

// Markers and panel values are rewritten without taking the keyboard focus from where the
// user is typing.
void AircraftTrackerApp::refresh_markers_and_panel(const ReceiverSnapshot& snapshot) {
    const QPointer<QWidget> focused = QApplication::focusWidget();
    update_traffic_markers(snapshot.traffic);
    const std::optional<std::string>& selected = selection_.selected();
    if (selected && info_panel_->content()) {
        if (const TrafficRecord* record = snapshot.traffic.find(*selected)) {
            update_aircraft_info_values(**record);
        }
    }
    if (focused && QApplication::focusWidget() != focused) {
        focused->setFocus();
    }
}

// Until something has centred the map, the first traffic aircraft or the observer position
// does, when the map follows.
void AircraftTrackerApp::center_first_time(const ReceiverSnapshot& snapshot) {
    if (map_->initial_position_set() || !map_->follow_aircraft()) {
        return;
    }
    if (!snapshot.traffic.empty()) {
        const AirTrafficData& first = *snapshot.traffic.front().second;
        map_->center_initially(first.latitude, first.longitude);
    } else if (receiver_.view().has_observer()) {
        map_->center_initially(*receiver_.view().manual_obs_lat, *receiver_.view().manual_obs_lon);
    }
}

// The own marker from the simulator's position, else at the observer position.
void AircraftTrackerApp::draw_own_marker_from(const ReceiverSnapshot& snapshot) {
    if (snapshot.gps) {
        update_aircraft_marker(snapshot);
    } else if (receiver_.view().has_observer()) {
        GPSData observer;
        observer.latitude = *receiver_.view().manual_obs_lat;
        observer.longitude = *receiver_.view().manual_obs_lon;
        map_->draw_own_marker(observer, snapshot.attitude.get(), snapshot.aircraft.get());
    }
}

void AircraftTrackerApp::follow_own_position(const TrafficRecord* own_record,
                                             const ReceiverSnapshot& snapshot) {
    if (!map_->follow_aircraft()) {
        return;
    }
    const ReceiverView& view = receiver_.view();
    if (own_record) {
        map_->center((*own_record)->latitude, (*own_record)->longitude);
    } else if (snapshot.gps) {
        map_->center(snapshot.gps->latitude, snapshot.gps->longitude);
    } else if (view.has_observer()) {
        map_->center(*view.manual_obs_lat, *view.manual_obs_lon);
    }
}

// --- Map ---

void AircraftTrackerApp::toggle_follow_mode() {
    map_->set_follow_aircraft(bottom_stripe_->follow_checkbox()->isChecked());
    const std::shared_ptr<UDPReceiver> receiver = current_receiver();
    if (!map_->follow_aircraft() || !receiver) {
        return;
    }
    if (const std::shared_ptr<const GPSData> gps = receiver->latest_gps_data()) {
        map_->center(gps->latitude, gps->longitude);
    }
}

void AircraftTrackerApp::on_map_selection_change(const QString& name) {
    const auto option =
        std::find_if(map_choices_.begin(), map_choices_.end(),
                     [&](const MapOption& choice) { return choice.name == name.toStdString(); });
    if (option == map_choices_.end()) {
        return;
    }
    current_map_template_ = option->url_template;
    // Tests send the providers' servers to a local one; Custom and the built-in map stay.
    const QString url = options_.tile_url && is_provider_server(*option)
                            ? options_.tile_url(*option)
                            : QString::fromStdString(option->url_template);
    map_->set_tile_server(url, option->max_zoom);
    if (option->name == CUSTOM_MAP_NAME) {
        std::vector<AttributionPart> line;
        if (!map_settings_.custom_tile_attribution.empty()) {
            line.push_back({QString::fromStdString(map_settings_.custom_tile_attribution), {}});
        }
        map_->view()->set_attribution(std::move(line));
    } else {
        map_->view()->set_attribution(attribution_for(option->name));
    }
}

void AircraftTrackerApp::resize_panel(QPoint global_pos) {
    if (!resizing_) {
        return;
    }
    const int relative_x = content_frame_->mapFromGlobal(global_pos).x();
    const int width = std::clamp(content_frame_->width() - relative_x - PANEL_SEPARATOR_WIDTH,
                                 MIN_RIGHT_PANEL_WIDTH, MAX_RIGHT_PANEL_WIDTH);
    info_panel_->setFixedWidth(width);
}

void AircraftTrackerApp::update_traffic_markers(const TrafficMap& traffic) {
    map_->update_traffic_markers(traffic);
}

void AircraftTrackerApp::update_aircraft_marker(const ReceiverSnapshot& snapshot) {
    if (snapshot.gps) {
        map_->draw_own_marker(*snapshot.gps, snapshot.attitude.get(), snapshot.aircraft.get());
    }
}

QPixmap AircraftTrackerApp::rotate_image(double angle_deg) const {
    return rotate_icon(map_->aircraft_image(), angle_deg);
}

QPixmap AircraftTrackerApp::rotate_traffic_image(double angle_deg) const {
    return rotate_icon(map_->traffic_image(), angle_deg);
}

std::optional<std::pair<double, double>> AircraftTrackerApp::get_own_position(
    const TrafficMap* traffic) {
    return kestrow::get_own_position(receiver_, traffic);
}

std::optional<int> AircraftTrackerApp::distance_nm_to_own(double lat, double lon,
                                                          const TrafficMap* traffic) {
    const std::optional<std::pair<double, double>> own = get_own_position(traffic);
    if (!own) {
        return std::nullopt;
    }
    return whole_nm_between(own->first, own->second, lat, lon);
}

// --- Selection ---

void AircraftTrackerApp::redraw_markers_from_receiver() {
    update_traffic_markers(receiver_.table_traffic());
}

void AircraftTrackerApp::on_aircraft_marker_click(MarkerId marker) {
    const QVariantMap data = map_->view()->marker_data(marker).toMap();
    if (!data.contains("icao")) {
        return;
    }
    select_aircraft(data.value("icao").toString().toStdString());
    info_panel_->setFocus(Qt::MouseFocusReason);
}

void AircraftTrackerApp::select_aircraft(const std::string& icao_address) {
    const std::shared_ptr<UDPReceiver> receiver = current_receiver();
    const std::optional<TrafficEntry> entry =
        receiver ? receiver->find_traffic(icao_address) : std::nullopt;
    if (!entry) {
        // It aged out or left since the markers were drawn.
        selection_.clear();
        setup_aircraft_info_panel();
        return;
    }
    selection_.select(icao_address);
    update_aircraft_info_panel(*entry->data);
    redraw_markers_from_receiver();
}

void AircraftTrackerApp::clear_aircraft_selection() {
    selection_.clear();
    setup_aircraft_info_panel();
    if (current_receiver()) {
        TrafficMap traffic = receiver_.table_traffic();
        if (!traffic.empty()) {
            update_traffic_markers(traffic);
        }
    }
}

void AircraftTrackerApp::cycle_aircraft_forward() {
    cycle_selection(+1);
}

void AircraftTrackerApp::cycle_aircraft_backward() {
    cycle_selection(-1);
}

std::optional<std::string> AircraftTrackerApp::cycle_selection(int step) {
    const std::shared_ptr<UDPReceiver> receiver = current_receiver();
    if (!receiver) {
        return std::nullopt;
    }
    // While a task has the receiver only its table is read, without the expiry.
    const TrafficMap traffic =
        receiver_busy() ? receiver_.table_traffic() : receiver->get_latest_data().traffic;
    if (const std::optional<std::string> next = selection_.neighbour_in(traffic, step)) {
        select_aircraft(*next);
    }
    return selection_.selected();
}

// --- Information panel ---

void AircraftTrackerApp::setup_aircraft_info_panel() {
    info_panel_->show_hint();
}

void AircraftTrackerApp::update_aircraft_info_panel(const AirTrafficData& record) {
    info_panel_->show_details(record);
}

void AircraftTrackerApp::update_aircraft_info_values(const AirTrafficData& record) {
    info_panel_->update_values(record);
}

QWidget* AircraftTrackerApp::aircraft_info_content() const {
    return info_panel_->content();
}

const std::unordered_map<std::string, QWidget*>& AircraftTrackerApp::aircraft_info_widgets() const {
    return info_panel_->value_widgets();
}

// --- Service connection ---

void AircraftTrackerApp::connect_http_api() {
    connection_->connect_http_api();
}

void AircraftTrackerApp::disconnect_http_api() {
    connection_->disconnect_http_api();
}

void AircraftTrackerApp::set_http_api_from_client(const std::string& server_url,
                                                  const std::string& api_key,
                                                  std::optional<double> manual_lat,
                                                  std::optional<double> manual_lon) {
    if (closed_) {
        return;
    }
    connection_->set_http_api_from_client(server_url, api_key, manual_lat, manual_lon);
}

void AircraftTrackerApp::_apply_embedded_traffic_radius() {
    connection_->apply_embedded_traffic_radius();
}

void AircraftTrackerApp::_on_embedded_radius_return() {
    _apply_embedded_traffic_radius();
}

// --- Closing and events ---

void AircraftTrackerApp::close_application() {
    if (closed_) {
        return;
    }
    closed_ = true;
    connection_->close();
    refresh_timer_.stop();
    // A task that does not give up at once (a search for the simulator finishes its listen
    // first) keeps the receiver and stops it itself; the window does not wait for it.
    const bool tasks_ended = receiver_.shutdown(CLOSE_TASK_WAIT_S);
    const std::shared_ptr<UDPReceiver> receiver = current_receiver();
    if (receiver && tasks_ended && receiver->use_http_api()) {
        receiver->disable_http_api();
    }
    if (flight_plan_controls_) {
        flight_plan_controls_->remove_route();
    }
    clear_range_rings();
    close_rings_options_window();
    close_traffic_list_window();
    if (receiver && tasks_ended) {
        receiver->stop();
    }
    if (own_window_ && !handling_close_event_) {
        own_window_->close();
    }
}

bool AircraftTrackerApp::eventFilter(QObject* watched, QEvent* event) {
    if (embedded_in_unified_ && watched == bottom_stripe_->traffic_radius_entry() && !closed_) {
        if (event->type() == QEvent::FocusOut) {
            _apply_embedded_traffic_radius();
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                _on_embedded_radius_return();
                return true;
            }
        }
    }
    if (event->type() == QEvent::KeyPress) {
        auto* widget = qobject_cast<QWidget*>(watched);
        // Embedded, the keys are the map's only while its tab is the one in view; on the
        // other tab they stay with its fields.
        const bool keys_ours = !embedded_in_unified_ || isVisible();
        if (widget && widget->window() == master_ && !closed_ && keys_ours) {
            if (handle_window_key(static_cast<QKeyEvent*>(event))) {
                return true;
            }
        }
    } else if (event->type() == QEvent::Close && watched == own_window_) {
        if (!closed_) {
            handling_close_event_ = true;
            close_application();
            handling_close_event_ = false;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace tarvel::kestrow
