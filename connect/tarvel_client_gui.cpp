#include "connect/tarvel_client_gui.h"

#include <algorithm>
#include <chrono>

#include <QEvent>
#include <QTimer>

#include "connect/ui_poster.h"
#include "connect/workers/simulator_monitor.h"
#include "connect/workers/source_detection.h"
#include "connect/workers/uplink_connection.h"
#include "support/config_utils.h"
#include "support/console.h"
#include "support/dpi_utils.h"
#include "support/gui/embed_in_container.h"
#include "support/gui/window_geometry.h"
#include "support/repeat_limiter.h"
#include "uplink/tarvel_client.h"

namespace tarvel {

TarvelClientGUI::TarvelClientGUI(QWidget* container,
                                 std::shared_ptr<SimulatorDataSource> shared_data_source,
                                 OnConnected on_connected,
                                 SimulatorDataSourceFactory get_simulator_data_source,
                                 TarvelClientGUISettings settings)
    : QWidget(container),
      container_(container),
      shared_data_source_(std::move(shared_data_source)),
      on_connected_(std::move(on_connected)),
      get_simulator_data_source_(std::move(get_simulator_data_source)),
      settings_(settings),
      poster_(std::make_shared<UiPoster>(this)) {
    // The limiter may be called by a receive thread that outlives the panel, so its lines
    // reach the panel only through the poster, which drops them once the panel is gone.
    source_log_ = std::make_shared<RepeatLimiter>(
        [this, poster = poster_](const std::string& line) {
            poster->post([this, line] { add_status_message(line); });
        },
        _clock(), settings_.source_lines_per_window, settings_.source_line_window_s);
    root_ = container_ ? container_->window() : this;
    scale_factor_ = _configure_display_scaling();

    embed_in_container(this, container_);

    // Only a window of the panel's own gets its title and size; a tab leaves its window alone.
    QWidget* own_window = container_ ? (container_->isWindow() ? container_ : nullptr) : this;
    if (own_window) {
        own_window->setWindowTitle(QString::fromUtf8(APP_NAME));
        _apply_standalone_geometry(own_window);
        own_window_ = own_window;
        own_window_->installEventFilter(this);
    }

    debug_api_requests_ = get_debug_api_requests();
    setup_ui();

    // One-shot timers re-armed by their own run, so a slow tick never queues up a second one.
    status_timer_ = new QTimer(this);
    status_timer_->setSingleShot(true);
    QObject::connect(status_timer_, &QTimer::timeout, this, [this] { update_status_loop(); });
    detection_timer_ = new QTimer(this);
    detection_timer_->setSingleShot(true);
    QObject::connect(detection_timer_, &QTimer::timeout, this, [this] { _poll_detection(); });

    start_udp_monitor();
    update_status_loop();
}

TarvelClientGUI::~TarvelClientGUI() {
    // From here on, nothing a worker reports reaches the panel.
    poster_->close();
    status_timer_->stop();
    detection_timer_->stop();
    // A simulator search cannot be interrupted; it ends on its own and its source is dropped.
    detection_.reset();
    // Every request still waiting for the service ends at once, so the joins below are short.
    if (connection_) {
        connection_->abandon();
    }
    for (const auto& ending : ending_connections_) {
        ending->abandon();
    }
    health_job_.join();
    connection_.reset();
    ending_connections_.clear();
    udp_monitor_.reset();
}

bool TarvelClientGUI::eventFilter(QObject* watched, QEvent* event) {
    if (watched == own_window_ && event->type() == QEvent::Close) {
        // The window goes from the screen at once; the withdrawal takes its moment behind it.
        own_window_->hide();
        close_connection();
    }
    return QWidget::eventFilter(watched, event);
}

void TarvelClientGUI::close_connection(double budget_s) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(budget_s);
    if (connection_) {
        stop_traffic_polling();
        std::shared_ptr<UplinkConnection> ending = std::move(connection_);
        connection_id_ = 0;
        // The client's stop gives up a report in flight, so the withdrawal leaves at once even
        // when the service holds that report.
        _retire_connection(std::move(ending), /*stop_client=*/true, {}, budget_s);
    }
    for (const auto& ending : ending_connections_) {
        const std::chrono::duration<double> left = deadline - std::chrono::steady_clock::now();
        ending->wait_client_stopped(std::max(0.0, left.count()));
    }
    // Whatever is still waiting for the service ends now.
    for (const auto& ending : ending_connections_) {
        ending->abandon();
    }
    if (state_ == ConnectionState::connected) {
        state_ = ConnectionState::idle;
        update_ui_state();
    }
}

std::shared_ptr<TarvelClient> TarvelClientGUI::client() const {
    return connection_ ? connection_->client() : nullptr;
}

double TarvelClientGUI::_configure_display_scaling() {
    // Qt sizes widgets and fonts in device-independent pixels by itself; the factor is kept for
    // what the panel sizes in pixels of its own.
    QtRootWindow root(root_);
    return configure_tk_dpi(root);
}

void TarvelClientGUI::_apply_standalone_geometry(QWidget* window) {
    QtRootWindow root(window);
    apply_geometry(window, get_safe_window_geometry(root, 1000, 900, scale_factor_, true));
}

void TarvelClientGUI::post_to_ui_thread(std::function<void()> work) {
    poster_->post(std::move(work));
}

void forward_source_line(RepeatLimiter& log, const std::string& line) {
    console_line(line);
    // The kind is the line's fixed lead ("FSWidget connection failed"), never what follows.
    const std::string_view text(line);
    log.print(text.substr(0, text.find(':')), line);
}

void TarvelClientGUI::post_source_message(const std::string& line) {
    forward_source_line(*source_log_, line);
}

void TarvelClientGUI::post_status_message(std::string message) {
    post_to_ui_thread([this, message = std::move(message)] { add_status_message(message); });
}

PostToUi TarvelClientGUI::_ui_post() const {
    return [poster = poster_](std::function<void()> work) { poster->post(std::move(work)); };
}

}  // namespace tarvel
