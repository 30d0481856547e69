// The traffic list's refresh and the range rings' check on a map polled from the stand-in
// service on 127.0.0.1: 2,000 simulated aircraft around Hamburg and Copenhagen, and the user's
// own record as a controller at a tower, so that the rings are drawn. Targets are set on every
// tenth aircraft, so the list measures their marks too.
//
// BM_TrafficListRefresh: one refill of the list window (snapshot, sorting, marks, rows merged
// into the open table). BM_TrafficListAllRowsChanged: the worst case of the merge, every cell of
// 2,000 shown rows new on every refill. BM_RangeRingsUnchanged: the rings' part of a refresh whose
// tower and settings did not change, against the same with the rings switched off.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeView>
#include <QWidget>

#include <memory>

#include "support/config_utils.h"
#include "support/terminal_debug.h"
#include "tools/simfeed/airports.h"
#include "tools/standin/service.h"
#include "tools/standin/simulated_traffic.h"
#include "tracker/udp_receiver.h"
#include "tracker/window/aircraft_tracker_app.h"
#include "tracker/window/range_rings.h"
#include "tracker/window/traffic_list_model.h"
#include "tracker/window/traffic_list_window.h"

namespace tarvel::kestrow {
namespace {

constexpr const char* KEY = "bench-controller";
constexpr int AIRCRAFT = 2000;

template <typename Predicate>
bool spin_until(Predicate done, int limit_ms = 20000) {
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > limit_ms) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

struct Scene {
    QTemporaryDir folder;
    std::unique_ptr<standin::Service> service;
    std::unique_ptr<QWidget> window;
    AircraftTrackerApp* map = nullptr;
    TrafficListWindow* list = nullptr;

    Scene() {
        apply_cli_terminal_debug("none");
        standin::ServiceOptions service_options;
        service_options.accept_any_key = true;
        service = std::make_unique<standin::Service>(service_options);
        service->set_traffic_source(std::make_shared<standin::SimulatedTraffic>(
            *simfeed::find_airport("EDDH"), *simfeed::find_airport("EKCH"), AIRCRAFT, 20));
        service->start();
        standin::FlightPlan plan;
        plan.callsign = "ATC_EDDH";
        plan.airplane_model = "EDDH";
        plan.airplane_livery = "TOWER";
        service->pilots().put_flight_plan(KEY, plan);
        standin::PositionReport tower;
        tower.latitude = 53.6304;
        tower.longitude = 9.9882;
        service->pilots().put_position(KEY, tower);

        AircraftTrackerOptions options;
        options.tiles.cache_dir = folder.path() + "/cache";
        options.tile_url = [](const MapOption&) { return QString(); };
        // Refilled by the benchmark only.
        options.traffic_list_refresh_ms = 24 * 3600 * 1000;
        options.make_receiver = [](const ReceiverChoice& choice) {
            return std::make_shared<UDPReceiver>(0, 0, false, "localhost", false,
                                                 choice.shared_data_source);
        };
        window = std::make_unique<QWidget>();
        map = new AircraftTrackerApp(window.get(), nullptr, false, options);
        window->resize(1200, 900);
        window->show();
        map->findChild<QLineEdit*>("api_server_url_entry")
            ->setText(QString::fromStdString(service->base_url()));
        map->findChild<QLineEdit*>("api_key_entry")->setText(KEY);
        map->findChild<QPushButton*>("api_connect_button")->click();
        spin_until([&] { return !map->receiver_busy(); });
        const std::string own = *compute_own_icao(KEY);
        spin_until([&] {
            return map->current_receiver()->traffic_data().size() > std::size_t(AIRCRAFT) &&
                   map->current_receiver()->find_traffic(own).has_value();
        });
        map->update_aircraft_position();
        int n = 0;
        for (const auto& [address, entry] : map->current_receiver()->traffic_data()) {
            if (n++ % 10 == 0) {
                map->set_target(address, TargetKey::altitude_ft, "30000");
                map->set_target(address, TargetKey::ground_speed_kts, "400");
            }
        }
        map->open_traffic_list_window();
        list = map->traffic_list_window();
        QCoreApplication::processEvents();
    }

    ~Scene() {
        map->close_application();
        window.reset();
        apply_cli_terminal_debug(std::nullopt);
    }
};

Scene& scene() {
    static Scene shared;
    return shared;
}

void BM_TrafficListRefresh(benchmark::State& state) {
    Scene& s = scene();
    for (auto _ : state) {
        s.list->update_traffic_list_window();
    }
    state.counters["aircraft"] = double(s.map->current_receiver()->traffic_data().size());
}

void BM_RangeRingsUnchanged(benchmark::State& state) {
    Scene& s = scene();
    RangeRingSettings settings = s.map->range_rings().settings();
    settings.enabled = state.range(0) != 0;
    s.map->range_rings().set_settings(settings);
    const TrafficMap traffic = s.map->current_receiver()->get_latest_data().traffic;
    s.map->update_range_rings(&traffic);
    const int draws = s.map->range_rings().draw_count();
    for (auto _ : state) {
        s.map->update_range_rings(&traffic);
    }
    if (s.map->range_rings().draw_count() != draws ||
        s.map->range_rings().polygons().size() != (settings.enabled ? 6u : 0u)) {
        state.SkipWithError("the rings were drawn anew or are missing");
    }
    state.SetLabel(settings.enabled ? "rings on" : "rings off");
}

void BM_TrafficListAllRowsChanged(benchmark::State& state) {
    Scene& s = scene();
    std::vector<TrafficListRow> rows[2];
    for (int i = 0; i < AIRCRAFT; ++i) {
        char address[8];
        std::snprintf(address, sizeof address, "%06X", 0x3C0000 + i);
        for (int k = 0; k < 2; ++k) {
            rows[k].push_back(TrafficListRow{
                address, QString::number(1000 + i + k), "DLH" + QString::number(i + k), "-",
                QString::number(30000 + k), QString::number(400 + k), QString::number(90 + k)});
        }
    }
    TrafficListModel model;
    QTreeView view;
    view.setUniformRowHeights(true);
    view.setModel(&model);
    view.resize(600, 400);
    view.show();
    model.set_rows(rows[0]);
    QCoreApplication::processEvents();
    int k = 0;
    for (auto _ : state) {
        k = 1 - k;
        model.set_rows(rows[k]);
    }
    (void)s;
}

BENCHMARK(BM_TrafficListAllRowsChanged)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_TrafficListRefresh)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_RangeRingsUnchanged)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace tarvel::kestrow
