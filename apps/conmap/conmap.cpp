#include "apps/conmap/conmap.h"

#include <QApplication>
#include <QCloseEvent>
#include <QTabWidget>
#include <QVBoxLayout>

#include <utility>

#include "intake/simulator_data_source.h"
#include "support/dpi_utils.h"
#include "support/gui/window_geometry.h"

namespace tarvel {

namespace {

constexpr int MAP_TAB = 1;
// A simulator position younger than this opens the Map tab.
constexpr double FRESH_POSITION_S = 5.0;

QWidget* make_tab_frame(QWidget* parent, const char* name) {
    auto* frame = new QWidget(parent);
    frame->setObjectName(name);
    auto* padding = new QVBoxLayout(frame);
    padding->setContentsMargins(5, 5, 5, 5);
    return frame;
}

}  // namespace

Conmap::Conmap(ConmapSettings settings) : settings_(std::move(settings)) {
    setObjectName("conmap_root");
    setWindowTitle(QString("%1 v%2").arg(APP_NAME, APP_VERSION));
    {
        // The base size is only fitted to the screen, never enlarged for a high DPI.
        QtRootWindow root(this);
        (void)configure_tk_dpi(root);
        apply_geometry(this, get_safe_window_geometry(root, 1200, 900, 1.0, true));
    }

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(5, 5, 5, 5);
    notebook_ = new QTabWidget(this);
    notebook_->setObjectName("notebook");
    outer->addWidget(notebook_);
    connect_frame_ = make_tab_frame(notebook_, "connect_frame");
    map_frame_ = make_tab_frame(notebook_, "map_frame");
    notebook_->addTab(connect_frame_, "Connect");
    notebook_->addTab(map_frame_, "Map");
    notebook_->setTabEnabled(MAP_TAB, false);

    SharedSourceSlot::Maker make_source = settings_.make_source;
    if (!make_source) {
        // Its lines (a refused FSWidget connection) reach the Connect tab's log as the
        // panel's own source's do in the standalone program.
        SimulatorDataSourceTuning tuning = settings_.source_tuning;
        tuning.print_line = [lines = source_lines_](const std::string& line) {
            const std::lock_guard lock(lines->mutex);
            if (lines->panel) {
                lines->panel->post_source_message(line);
            }
        };
        make_source = [port = settings_.aerofly_port, fswidget_port = settings_.fswidget_port,
                       tuning](DataSourceType kind, const std::string& ip, bool auto_detect) {
            return std::make_shared<SimulatorDataSource>(kind, port, ip, fswidget_port, auto_detect,
                                                         system_clock(), tuning);
        };
    }
    // The hand-over reaches the map only while the slot is open; closing the slot (before the
    // map goes) cuts it off under the slot's lock.
    source_slot_ = std::make_shared<SharedSourceSlot>(
        std::move(make_source), [this](const std::shared_ptr<SimulatorDataSource>& source) {
            if (map_tab_) {
                map_tab_->replace_simulator_data_source(source);
            }
        });

    // The factory holds the slot, not the shell: a simulator search still running when the
    // window has gone ends against the closed slot.
    connect_tab_ = new TarvelClientGUI(
        connect_frame_, nullptr,
        [this](const std::string& server_url, const std::string& api_key,
               std::optional<double> observer_lat, std::optional<double> observer_lon) {
            _on_connect_tab_connected(server_url, api_key, observer_lat, observer_lon);
        },
        [slot = source_slot_](bool use_fswidget, const std::string& fswidget_ip, bool auto_detect) {
            return slot->replace(use_fswidget, fswidget_ip, auto_detect);
        },
        settings_.connect);
    {
        const std::lock_guard lock(source_lines_->mutex);
        source_lines_->panel = connect_tab_;
    }
    map_tab_ = new kestrow::AircraftTrackerApp(map_frame_, nullptr, true, settings_.map);

    map_check_timer_.setSingleShot(true);
    QObject::connect(&map_check_timer_, &QTimer::timeout, this,
                     [this] { _check_sim_and_enable_map(); });
    _check_sim_and_enable_map();
}

Conmap::~Conmap() {
    map_check_timer_.stop();
    source_slot_->close();
    {
        const std::lock_guard lock(source_lines_->mutex);
        source_lines_->panel = nullptr;
    }
    // The panel first: its threads end (or are cut loose) before the map they might reach
    // through the factory goes.
    delete connect_tab_;
    connect_tab_ = nullptr;
    delete map_tab_;
    map_tab_ = nullptr;
}

std::shared_ptr<SimulatorDataSource> Conmap::_get_or_create_simulator_data_source(
    bool use_fswidget, const std::string& fswidget_ip, bool auto_detect) {
    return source_slot_->replace(use_fswidget, fswidget_ip, auto_detect);
}

void Conmap::_on_connect_tab_connected(const std::string& server_url, const std::string& api_key,
                                       std::optional<double> observer_lat,
                                       std::optional<double> observer_lon) {
    if (map_tab_ && !closing_) {
        map_tab_->set_http_api_from_client(server_url, api_key, observer_lat, observer_lon);
    }
}

void Conmap::_check_sim_and_enable_map() {
    if (closing_) {
        return;
    }
    ++map_checks_run_;
    const bool simulator_heard = source_slot_->current_is_receiving(FRESH_POSITION_S);
    // A controller at a fixed position has no simulator stream to wait for.
    const bool controller_connected =
        connect_tab_ && connect_tab_->is_connected() && connect_tab_->atc_mode_enabled();
    if (simulator_heard || controller_connected) {
        notebook_->setTabEnabled(MAP_TAB, true);
    }
    map_check_timer_.start(settings_.map_check_interval_ms);
}

std::shared_ptr<SimulatorDataSource> Conmap::simulator_data_source() const {
    return source_slot_->current();
}

bool Conmap::map_tab_enabled() const {
    return notebook_->isTabEnabled(MAP_TAB);
}

void Conmap::_withdraw_position() {
    if (!connect_tab_) {
        return;
    }
    // The window leaves the screen at once; the final withdrawal takes its moment behind it,
    // within the budget whatever the service does.
    hide();
    connect_tab_->close_connection(settings_.close_withdrawal_budget_s);
}

void Conmap::_on_close() {
    if (closing_) {
        return;
    }
    closing_ = true;
    map_check_timer_.stop();
    _withdraw_position();
    source_slot_->close();
    // The map's feeds end now, so nothing polls the service once the window is gone.
    if (map_tab_) {
        map_tab_->close_application();
    }
    closed_ = true;
}

void Conmap::closeEvent(QCloseEvent* event) {
    if (closing_ && !closed_) {
        // A second close request while the first still waits for the withdrawal.
        event->ignore();
        return;
    }
    _on_close();
    event->accept();
}

int Conmap::run() {
    show();
    return QApplication::exec();
}

}  // namespace tarvel
