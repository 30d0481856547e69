// The traffic map's refresh with 200 to 2,000 traffic aircraft inside a 1200 x 900 map:
// update_traffic_markers with a new record for every aircraft (each moved, turned, climbed, as
// the feeds deliver them), then one paint of the map into an image. The window has an own
// position, so every label carries a distance. Tiles come from files in a temporary folder and
// the traffic receiver listens on ports the system chooses, so nothing leaves the machine.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QUrl>
#include <QWidget>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>

#include "support/net_socket.h"
#include "support/terminal_debug.h"
#include "tracker/udp_receiver.h"
#include "tracker/window/aircraft_tracker_app.h"

namespace tarvel::kestrow {
namespace {

constexpr int VIEW_W = 1200;
constexpr int VIEW_H = 900;
constexpr int ZOOM = 7;
constexpr double CENTRE_LAT = 50.0;
constexpr double CENTRE_LON = 8.5;

void write_tiles(const QString& dir) {
    QImage tile(256, 256, QImage::Format_RGB32);
    tile.fill(QColor(0xA8, 0xD5, 0x8E));
    QPainter(&tile).drawLine(0, 255, 255, 0);
    const TileId middle =
        tile_at_world_px(lat_lon_to_world_px({CENTRE_LAT, CENTRE_LON}, ZOOM), ZOOM);
    for (int x = middle.x - 4; x <= middle.x + 4; ++x) {
        const QString column = QString("%1/%2/%3").arg(dir).arg(ZOOM).arg(x);
        QDir().mkpath(column);
        for (int y = middle.y - 4; y <= middle.y + 4; ++y) {
            tile.save(QString("%1/%2.png").arg(column).arg(y));
        }
    }
}

template <typename Predicate>
void spin_until(Predicate done, int limit_ms = 10000) {
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < limit_ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

struct Scene {
    QTemporaryDir folder;
    std::unique_ptr<QWidget> window;
    AircraftTrackerApp* map = nullptr;
    std::vector<AirTrafficData> aircraft;
    QImage image{VIEW_W, VIEW_H, QImage::Format_ARGB32_Premultiplied};
    std::mt19937 random{42};

    explicit Scene(int count) {
        // The tower check and the markers would print a line per aircraft; the benchmark
        // measures the map, not the console.
        apply_cli_terminal_debug("none");
        write_tiles(folder.path() + "/tiles");
        AircraftTrackerOptions options;
        options.tiles.cache_dir = folder.path() + "/cache";
        options.icon_folders = {TARVEL_ICON_DIR};
        const QString tiles =
            QUrl::fromLocalFile(folder.path() + "/tiles").toString() + "/{z}/{x}/{y}.png";
        options.tile_url = [tiles](const MapOption&) { return tiles; };
        options.make_receiver = [](const ReceiverChoice& choice) {
            return std::make_shared<UDPReceiver>(0, 0, false, "localhost", false,
                                                 choice.shared_data_source);
        };
        window = std::make_unique<QWidget>();
        map = new AircraftTrackerApp(window.get(), nullptr, false, options);
        map->map_widget()->setFixedSize(VIEW_W, VIEW_H);
        map->map_widget()->set_zoom(ZOOM);
        map->map_widget()->set_position(CENTRE_LAT, CENTRE_LON);

        // An own position, so that every label carries its distance.
        UdpSocket sender;
        sender.send_to("XGPSAerofly FS 4,8.5,50.0,1000.0,90.0,120.0", "127.0.0.1",
                       map->current_receiver()->port());
        spin_until([&] { return map->current_receiver()->latest_gps_data() != nullptr; });

        map->map_widget()->render(&image);
        spin_until([&] {
            const TileLoader& loader = map->map_widget()->tile_loader();
            return loader.in_flight() == 0 && loader.queued() == 0;
        });

        // Every aircraft inside the view: the hardest case for painting.
        const LatLon top_left = map->map_widget()->screen_to_lat_lon({0, 0});
        const LatLon bottom_right = map->map_widget()->screen_to_lat_lon({VIEW_W - 200.0, VIEW_H});
        std::uniform_real_distribution<double> lat(bottom_right.lat_deg, top_left.lat_deg);
        std::uniform_real_distribution<double> lon(top_left.lon_deg, bottom_right.lon_deg);
        std::uniform_real_distribution<double> heading(0.0, 360.0);
        const char* airports[] = {"EDDF", "EGLL", "LFPG", "EHAM", "LSZH", "EDDM"};
        for (int i = 0; i < count; ++i) {
            AirTrafficData record;
            char address[8];
            std::snprintf(address, sizeof address, "%06X", 0x3C0000 + i);
            record.icao_address = address;
            record.latitude = lat(random);
            record.longitude = lon(random);
            record.altitude_ft = 3000.0 + (i * 137) % 36000;
            record.heading_true = heading(random);
            record.velocity_knots = 250.0 + i % 200;
            record.callsign = "DLH" + std::to_string(i);
            record.squawk_code = std::to_string(1000 + i % 6777);
            record.departure_airport = airports[i % 6];
            record.arrival_airport = airports[(i + 1) % 6];
            record.airplane_model = "A320";
            record.airplane_livery = "Lufthansa";
            aircraft.push_back(record);
        }
        map->update_traffic_markers(next_traffic());
        map->map_widget()->render(&image);
    }

    ~Scene() { apply_cli_terminal_debug(std::nullopt); }

    // New records for every aircraft, as one poll answer delivers them.
    TrafficMap next_traffic() {
        std::uniform_real_distribution<double> drift(-0.002, 0.002);
        std::uniform_real_distribution<double> turn(-3.0, 3.0);
        TrafficMap traffic;
        traffic.reserve(aircraft.size());
        for (AirTrafficData& record : aircraft) {
            record.latitude += drift(random);
            record.longitude += drift(random);
            record.heading_true = std::fmod(record.heading_true + turn(random) + 360.0, 360.0);
            record.altitude_ft += 100.0;
            traffic.insert_or_assign(record.icao_address,
                                     std::make_shared<const AirTrafficData>(record));
        }
        return traffic;
    }
};

void BM_Refresh(benchmark::State& state) {
    Scene scene(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        const TrafficMap traffic = scene.next_traffic();
        state.ResumeTiming();
        scene.map->update_traffic_markers(traffic);
        scene.map->map_widget()->render(&scene.image);
        benchmark::DoNotOptimize(scene.image.constBits());
    }
    state.counters["aircraft"] = double(state.range(0));
    state.counters["per_aircraft_us"] =
        benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}

BENCHMARK(BM_Refresh)
    ->Arg(200)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace tarvel::kestrow
