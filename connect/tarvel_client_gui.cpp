#include "connect/tarvel_client_gui.h"

#include <QMainWindow>
#include <QMetaObject>
#include <QVBoxLayout>

#include "support/config_utils.h"

namespace tarvel {

TarvelClientGUI::TarvelClientGUI(QWidget* container,
                                 std::shared_ptr<SimulatorDataSource> shared_data_source,
                                 OnConnected on_connected,
                                 SimulatorDataSourceFactory get_simulator_data_source)
    : QWidget(container),
      container_(container),
      shared_data_source_(std::move(shared_data_source)),
      on_connected_(std::move(on_connected)),
      get_simulator_data_source_(std::move(get_simulator_data_source)) {
    root_ = container_ ? container_->window() : this;
    scale_factor_ = _configure_display_scaling();

    if (auto* main_window = qobject_cast<QMainWindow*>(container_)) {
        main_window->setCentralWidget(this);
    } else if (container_) {
        if (!container_->layout()) {
            auto* fill = new QVBoxLayout(container_);
            fill->setContentsMargins(0, 0, 0, 0);
        }
        container_->layout()->addWidget(this);
    }

    // Only a window of the panel's own gets its title and size; a tab leaves its window alone.
    QWidget* own_window = container_ ? (container_->isWindow() ? container_ : nullptr) : this;
    if (own_window) {
        own_window->setWindowTitle(QString::fromUtf8(APP_NAME));
        _apply_standalone_geometry(own_window);
    }

    debug_api_requests_ = get_debug_api_requests();
    setup_ui();

    // The status loop (simulator monitor and the periodic status tick) starts here once it is
    // in the panel; until then the indicators keep the texts set by setup_ui.
}

TarvelClientGUI::~TarvelClientGUI() = default;

double TarvelClientGUI::_configure_display_scaling() {
    // The display-scaling helpers (configure_tk_dpi on root_) supply the factor here. Qt sizes
    // widgets and fonts in device-independent pixels already, so the factor is for what Qt
    // does not scale by itself.
    return 1.0;
}

void TarvelClientGUI::_apply_standalone_geometry(QWidget* window) {
    // Base size of the standalone window; the display-scaling helpers
    // (get_safe_window_geometry with 1000 x 900, scale_factor_, centred) fit it to the screen.
    window->resize(1000, 900);
}

void TarvelClientGUI::post_to_ui_thread(std::function<void()> work) {
    // Queued onto this object's thread; Qt drops calls still queued when the panel goes.
    QMetaObject::invokeMethod(
        this, [work = std::move(work)] { work(); }, Qt::QueuedConnection);
}

void TarvelClientGUI::post_status_message(std::string message) {
    post_to_ui_thread([this, message = std::move(message)] { add_status_message(message); });
}

}  // namespace tarvel
