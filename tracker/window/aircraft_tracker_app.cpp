#include "tracker/window/aircraft_tracker_app.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

#include "support/config_utils.h"
#include "support/console.h"
#include "support/gui/window_geometry.h"
#include "support/terminal_debug.h"
#include "tracker/window/kestrow_constants.h"
#include "tracker/window/panel_separator.h"

namespace tarvel::kestrow {

namespace {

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

AircraftTrackerApp::AircraftTrackerApp(QWidget* container_widget,
                                       std::shared_ptr<SimulatorDataSource> shared_source,
                                       bool embedded, AircraftTrackerOptions options)
    : QWidget(container_widget),
      container(container_widget),
      shared_data_source(std::move(shared_source)),
      embedded_in_unified(embedded),
      options_(std::move(options)),
      icon_folders_(options_.icon_folders.isEmpty() ? default_icon_folders()
                                                    : options_.icon_folders),
      selected_icon_(icon_folders_),
      receiver_tasks_(this) {
    // The console filter follows the configuration files from the moment the map exists.
    static std::once_flag console_filter_loaded;
    std::call_once(console_filter_loaded, load_config_terminal_debug_spec);
    if (!options_.make_receiver) {
        options_.make_receiver = make_default_receiver;
    }

    master = container ? container->window() : this;
    if (!embedded_in_unified) {
        own_window_ = container ? (container->isWindow() ? container : nullptr) : this;
    }
    if (auto* main_window = qobject_cast<QMainWindow*>(container)) {
        main_window->setCentralWidget(this);
    } else if (container) {
        if (!container->layout()) {
            auto* fill = new QVBoxLayout(container);
            fill->setContentsMargins(0, 0, 0, 0);
        }
        container->layout()->addWidget(this);
    }

    QtRootWindow root(master);
    scale_factor = configure_tk_dpi(root);
    if (own_window_) {
        own_window_->setWindowTitle(QString("%1 / %2").arg(APP_NAME, APP_VERSION));
        apply_geometry(own_window_, get_safe_window_geometry(root, WINDOW_BASE_WIDTH,
                                                             WINDOW_BASE_HEIGHT, scale_factor));
    }

    setup_ui();
    start_first_receiver();

    const MarkerIcons icons = load_marker_icons(icon_folders_);
    aircraft_image = icons.aircraft_image;
    traffic_image = icons.traffic_image;
    control_tower_image = icons.control_tower_image;
    rotated_image = aircraft_image;

    refresh_timer_.setSingleShot(true);
    connect(&refresh_timer_, &QTimer::timeout, this, [this] { update_aircraft_position(); });
    update_aircraft_position();

    if (embedded_in_unified) {
        _apply_embedded_traffic_radius();
    }
}

AircraftTrackerApp::~AircraftTrackerApp() {
    qApp->removeEventFilter(this);
    refresh_timer_.stop();
    // The window is gone by now: waiting here for a task to give up freezes nothing.
    const bool tasks_ended = receiver_tasks_.shutdown(ReceiverTaskRunner::FINAL_WAIT_S);
    // A task that never gave up still holds the receiver; it is stopped by its last owner.
    if (tasks_ended && udp_receiver) {
        udp_receiver->stop();
    }
}

void AircraftTrackerApp::setup_ui() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // The stripe is made first and keeps its height; the content area takes what is left.
    setup_bottom_stripe();

    content_frame = new QWidget(this);
    auto* content = new QHBoxLayout(content_frame);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(0);

    map_widget = new MapView(content_frame, options_.tiles);
    map_widget->resize(MAP_SIZE_WIDTH, MAP_SIZE_HEIGHT);
    map_widget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    content->addWidget(map_widget, 1);

    // The separator sits on the panel's left edge, so that the panel's edge follows the
    // pointer while it is dragged.
    panel_separator = new PanelSeparator(content_frame);
    panel_separator->on_press = [this] { _resizing = true; };
    panel_separator->on_drag = [this](QPoint global_pos) { resize_panel(global_pos); };
    panel_separator->on_release = [this] { _resizing = false; };
    content->addWidget(panel_separator);

    aircraft_info_frame = new QFrame(content_frame);
    aircraft_info_frame->setObjectName("aircraft_info_frame");
    aircraft_info_frame->setFrameShape(QFrame::NoFrame);
    aircraft_info_frame->setFixedWidth(DEFAULT_RIGHT_PANEL_WIDTH);
    // A click on a marker hands it the keyboard focus.
    aircraft_info_frame->setFocusPolicy(Qt::ClickFocus);
    auto* panel_layout = new QVBoxLayout(aircraft_info_frame);
    panel_layout->setContentsMargins(0, 0, 0, 0);
    content->addWidget(aircraft_info_frame);

    outer->addWidget(content_frame, 1);
    outer->addWidget(bottom_stripe);

    setup_aircraft_info_panel();

    map_widget->set_zoom(START_ZOOM);
    map_widget->set_position(START_LAT, START_LON);
    on_map_selection_change(QString::fromStdString(get_map_options().front().name));

    // Keys are caught for the whole top-level window before any widget sees them, since line
    // edits would otherwise take Shift+arrow for themselves.
    qApp->installEventFilter(this);
    if (own_window_) {
        own_window_->installEventFilter(this);
    }
}

void AircraftTrackerApp::start_first_receiver() {
    data_source_type = DataSourceType::UDP;
    fswidget_ip = "localhost";
    auto_detect = false;
    ReceiverChoice choice;
    choice.shared_data_source = shared_data_source;
    set_receiver(options_.make_receiver(choice));
    try {
        udp_receiver->start_receiving();
    } catch (const std::exception& error) {
        // The map stays usable (the service poll needs no simulator port); Connect builds a
        // new receiver and tries again.
        const std::string message = std::string("Error: ") + error.what();
        console_line("Error starting the traffic receiver: " + std::string(error.what()));
        set_api_status(QString::fromStdString(message), "red");
    }
    refresh_receiver_view();
}

void AircraftTrackerApp::set_receiver(std::shared_ptr<UDPReceiver> receiver) {
    std::lock_guard lock(receiver_mutex_);
    udp_receiver = std::move(receiver);
}

std::shared_ptr<UDPReceiver> AircraftTrackerApp::current_receiver() const {
    std::lock_guard lock(receiver_mutex_);
    return udp_receiver;
}

void AircraftTrackerApp::replace_simulator_data_source(
    std::shared_ptr<SimulatorDataSource> source) {
    if (const std::shared_ptr<UDPReceiver> receiver = current_receiver()) {
        receiver->replace_simulator_data_source(std::move(source));
    }
}

void AircraftTrackerApp::refresh_receiver_view() {
    if (!udp_receiver || receiver_busy()) {
        return;
    }
    receiver_view_.own_icao = udp_receiver->own_icao();
    receiver_view_.manual_obs_lat = udp_receiver->manual_obs_lat();
    receiver_view_.manual_obs_lon = udp_receiver->manual_obs_lon();
}

void AircraftTrackerApp::set_connection_status(bool connected) {
    connection_status->setText(connected ? "Connected" : "Disconnected");
    connection_status_color_ = connected ? "green" : "red";
    connection_status->setStyleSheet("color: " + connection_status_color_ + ";");
}

void AircraftTrackerApp::center_map(double lat, double lon, std::optional<int> zoom) {
    if (zoom) {
        map_widget->set_zoom(*zoom);
    }
    map_widget->set_position(lat, lon);
}

void AircraftTrackerApp::update_aircraft_position() {
    if (closed_) {
        return;
    }
    // While a task has the receiver, this refresh is left out; the next one catches up.
    if (udp_receiver && !receiver_busy()) {
        UDPReceiver& receiver = *udp_receiver;
        const ReceiverSnapshot snapshot = receiver.get_latest_data();
        if (snapshot.connected) {
            set_connection_status(true);
            if (api_status_label && receiver.use_http_api()) {
                show_polling_status(snapshot);
            }
            if (callsign_entry) {
                if (const std::optional<std::string> callsign = receiver.callsign()) {
                    set_callsign_text(QString::fromStdString(*callsign));
                }
            }
            if (selected_aircraft_icao && !snapshot.traffic.contains(*selected_aircraft_icao)) {
                selected_aircraft_icao.reset();
                setup_aircraft_info_panel();
            }
            const std::optional<std::string>& own_icao = receiver_view_.own_icao;
            const TrafficRecord* own_record = own_icao ? snapshot.traffic.find(*own_icao) : nullptr;
            if (own_record) {
                delete_own_marker();
            }

            const QPointer<QWidget> focused = QApplication::focusWidget();
            update_traffic_markers(snapshot.traffic);
            if (selected_aircraft_icao && aircraft_info_content) {
                if (const TrafficRecord* record = snapshot.traffic.find(*selected_aircraft_icao)) {
                    update_aircraft_info_values(**record);
                }
            }
            if (focused && QApplication::focusWidget() != focused) {
                focused->setFocus();
            }

            if (!initial_position_set && follow_aircraft && !snapshot.traffic.empty()) {
                const AirTrafficData& first = *snapshot.traffic.front().second;
                center_map(first.latitude, first.longitude, INITIAL_ZOOM);
                initial_position_set = true;
            }
            if (!initial_position_set && follow_aircraft && snapshot.traffic.empty() &&
                receiver_view_.has_observer()) {
                center_map(*receiver_view_.manual_obs_lat, *receiver_view_.manual_obs_lon,
                           INITIAL_ZOOM);
                initial_position_set = true;
            }

            if (!own_record) {
                if (snapshot.gps) {
                    update_aircraft_marker(snapshot);
                } else if (receiver_view_.has_observer()) {
                    GPSData observer;
                    observer.latitude = *receiver_view_.manual_obs_lat;
                    observer.longitude = *receiver_view_.manual_obs_lon;
                    draw_own_marker(observer, snapshot.attitude.get(), snapshot.aircraft.get());
                }
            }

            if (follow_aircraft) {
                if (own_record) {
                    center_map((*own_record)->latitude, (*own_record)->longitude);
                } else if (snapshot.gps) {
                    center_map(snapshot.gps->latitude, snapshot.gps->longitude);
                } else if (receiver_view_.has_observer()) {
                    center_map(*receiver_view_.manual_obs_lat, *receiver_view_.manual_obs_lon);
                }
            }
            update_range_rings(&snapshot.traffic);
        } else {
            set_connection_status(false);
            delete_own_marker();
            clear_range_rings();
        }
    }
    refresh_timer_.start(UPDATE_INTERVAL);
}

void AircraftTrackerApp::toggle_follow_mode() {
    follow_aircraft = follow_checkbox->isChecked();
    if (!follow_aircraft || !udp_receiver) {
        return;
    }
    if (const std::shared_ptr<const GPSData> gps = udp_receiver->latest_gps_data()) {
        center_map(gps->latitude, gps->longitude);
    }
}

void AircraftTrackerApp::on_map_selection_change(const QString& name) {
    const std::optional<MapOption> option = find_map_option(name.toStdString());
    if (!option) {
        return;
    }
    current_map_template_ = option->url_template;
    const QString url = options_.tile_url ? options_.tile_url(*option)
                                          : QString::fromStdString(option->url_template);
    map_widget->set_tile_server(url, option->max_zoom);
}

void AircraftTrackerApp::resize_panel(QPoint global_pos) {
    if (!_resizing) {
        return;
    }
    const int relative_x = content_frame->mapFromGlobal(global_pos).x();
    const int width = std::clamp(content_frame->width() - relative_x - PANEL_SEPARATOR_WIDTH,
                                 MIN_RIGHT_PANEL_WIDTH, MAX_RIGHT_PANEL_WIDTH);
    aircraft_info_frame->setFixedWidth(width);
}

void AircraftTrackerApp::close_application() {
    if (closed_) {
        return;
    }
    closed_ = true;
    refresh_timer_.stop();
    // A task that does not give up at once (a search for the simulator finishes its listen
    // first) keeps the receiver and stops it itself; the window does not wait for it.
    const bool tasks_ended = receiver_tasks_.shutdown(CLOSE_TASK_WAIT_S);
    if (udp_receiver && tasks_ended) {
        if (udp_receiver->use_http_api()) {
            udp_receiver->disable_http_api();
        }
    }
    clear_range_rings();
    close_rings_options_window();
    if (udp_receiver && tasks_ended) {
        udp_receiver->stop();
    }
    if (own_window_ && !handling_close_event_) {
        own_window_->close();
    }
}

bool AircraftTrackerApp::eventFilter(QObject* watched, QEvent* event) {
    if (embedded_in_unified && watched == traffic_radius_entry && !closed_) {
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
        const bool keys_ours = !embedded_in_unified || isVisible();
        if (widget && widget->window() == master && !closed_ && keys_ours) {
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
