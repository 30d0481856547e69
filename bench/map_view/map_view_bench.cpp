// Painting the map view with 200 and 2,000 aircraft markers and their labels at 1200 x 900
// pixels into an image, with tiles on screen: once as it stands, and once after every marker
// moved, turned and got a new label (what the map's refresh does each second). The tiles come
// from files in a temporary folder, so nothing touches the network.
#include "tracker/map_view/map_view.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QUrl>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace tarvel::kestrow {
namespace {

constexpr int VIEW_W = 1200;
constexpr int VIEW_H = 900;
constexpr int ZOOM = 7;
const LatLon CENTRE{50.0, 8.5};

QPixmap aircraft_icon() {
    QPixmap icon(24, 24);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0xF5, 0xA6, 0x23));
    painter.setPen(QPen(Qt::black, 1));
    painter.drawPolygon(QPolygonF({{12, 1}, {22, 22}, {12, 17}, {2, 22}}));
    return icon;
}

// Writes one PNG per tile of the view (and a ring around it) into `dir` as {z}/{x}/{y}.png.
void write_tiles(const QString& dir) {
    QImage tile(256, 256, QImage::Format_RGB32);
    tile.fill(QColor(0xA8, 0xD5, 0x8E));
    QPainter(&tile).drawLine(0, 255, 255, 0);
    const TileId middle = tile_at_world_px(lat_lon_to_world_px(CENTRE, ZOOM + 0), ZOOM);
    for (int x = middle.x - 4; x <= middle.x + 4; ++x) {
        const QString column = QString("%1/%2/%3").arg(dir).arg(ZOOM).arg(x);
        QDir().mkpath(column);
        for (int y = middle.y - 4; y <= middle.y + 4; ++y) {
            tile.save(QString("%1/%2.png").arg(column).arg(y));
        }
    }
}

struct Scene {
    QTemporaryDir folder;
    std::unique_ptr<MapView> view;
    std::vector<MarkerId> markers;
    std::vector<LatLon> positions;
    QImage image{VIEW_W, VIEW_H, QImage::Format_ARGB32_Premultiplied};
    std::mt19937 random{42};

    explicit Scene(int count) {
        write_tiles(folder.path() + "/tiles");
        TileLoaderOptions options;
        options.cache_dir = folder.path() + "/cache";
        view = std::make_unique<MapView>(nullptr, options);
        view->resize(VIEW_W, VIEW_H);
        view->set_tile_server(QUrl::fromLocalFile(folder.path() + "/tiles").toString() +
                              "/{z}/{x}/{y}.png");
        view->set_zoom(ZOOM);
        view->set_position(CENTRE.lat_deg, CENTRE.lon_deg);
        view->render(&image);
        QElapsedTimer waited;
        waited.start();
        while ((view->tile_loader().in_flight() > 0 || view->tile_loader().queued() > 0) &&
               waited.elapsed() < 10000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }

        // Every aircraft inside the view: the hardest case for painting.
        const LatLon top_left = view->screen_to_lat_lon({0, 0});
        const LatLon bottom_right = view->screen_to_lat_lon({VIEW_W - 200.0, VIEW_H});
        std::uniform_real_distribution<double> lat(bottom_right.lat_deg, top_left.lat_deg);
        std::uniform_real_distribution<double> lon(top_left.lon_deg, bottom_right.lon_deg);
        std::uniform_real_distribution<double> heading(0.0, 360.0);
        const QPixmap icon = aircraft_icon();
        for (int i = 0; i < count; ++i) {
            positions.push_back({lat(random), lon(random)});
            const MarkerId id = view->add_marker(positions.back(), icon, label(i, 0));
            view->set_marker_rotation(id, heading(random));
            markers.push_back(id);
        }
        view->render(&image);
    }

    static QString label(int i, int step) {
        return QString("7000 DLH%1 EDDF/EGLL %2NM FL%3")
            .arg(i)
            .arg((i + step) % 120)
            .arg(300 + (i + step) % 100, 3, 10, QChar('0'));
    }

    // What one refresh of the traffic map does to every marker.
    void update_all(int step) {
        std::uniform_real_distribution<double> drift(-0.002, 0.002);
        std::uniform_real_distribution<double> heading(0.0, 360.0);
        for (std::size_t i = 0; i < markers.size(); ++i) {
            positions[i].lat_deg += drift(random);
            positions[i].lon_deg += drift(random);
            view->move_marker(markers[i], positions[i]);
            view->set_marker_rotation(markers[i], heading(random));
            view->set_marker_text(markers[i], label(int(i), step));
        }
    }
};

void BM_Paint(benchmark::State& state) {
    Scene scene(int(state.range(0)));
    for (auto _ : state) {
        scene.view->render(&scene.image);
        benchmark::DoNotOptimize(scene.image.constBits());
    }
    state.counters["markers"] = double(state.range(0));
}

void BM_UpdateAndPaint(benchmark::State& state) {
    Scene scene(int(state.range(0)));
    int step = 0;
    for (auto _ : state) {
        scene.update_all(++step);
        scene.view->render(&scene.image);
        benchmark::DoNotOptimize(scene.image.constBits());
    }
    state.counters["markers"] = double(state.range(0));
}

BENCHMARK(BM_Paint)
    ->Arg(200)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_UpdateAndPaint)
    ->Arg(200)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// One refresh as the traffic map does it with everything on: every marker moved, turned and
// relabelled, label placement, a ten-minute trail (new head point each refresh) behind the
// selected aircraft (second argument 0, the default) or behind every aircraft (1, the "all
// trails" toggle), a few emergency halos, over the built-in basemap, painted at 1200 x 900.
struct FullScene {
    std::unique_ptr<MapView> view;
    std::vector<MarkerId> markers;
    std::vector<std::vector<TrailPoint>> trails;
    std::vector<std::string> keys;
    QImage image{VIEW_W, VIEW_H, QImage::Format_ARGB32_Premultiplied};
    std::mt19937 random{7};
    double now_s = 1'700'000'000.0;

    bool all_trails = false;

    FullScene(int count, bool all) : all_trails(all) {
        view = std::make_unique<MapView>();
        view->resize(VIEW_W, VIEW_H);
        view->set_tile_server(BUILTIN_BASEMAP_TEMPLATE);
        view->set_zoom(ZOOM);
        view->set_position(CENTRE.lat_deg, CENTRE.lon_deg);
        const LatLon top_left = view->screen_to_lat_lon({0, 0});
        const LatLon bottom_right = view->screen_to_lat_lon({VIEW_W, VIEW_H});
        std::uniform_real_distribution<double> lat(bottom_right.lat_deg, top_left.lat_deg);
        std::uniform_real_distribution<double> lon(top_left.lon_deg, bottom_right.lon_deg);
        std::uniform_real_distribution<double> course(0.0, 2 * M_PI);
        const QPixmap icon = aircraft_icon();
        for (int i = 0; i < count; ++i) {
            // Ten minutes of straight flight at 450 kt, a point every 10 s (as the trails keep
            // them): 1.25 NM a step.
            const double heading = course(random);
            const double step_deg = 1.25 / 60.0;
            LatLon at{lat(random), lon(random)};
            std::vector<TrailPoint> trail;
            for (int k = 0; k < 60; ++k) {
                trail.push_back({now_s - 600.0 + k * 10.0, at});
                at.lat_deg += step_deg * std::cos(heading);
                at.lon_deg += step_deg * std::sin(heading) / std::cos(at.lat_deg * M_PI / 180.0);
            }
            const MarkerId id = view->add_marker(at, icon, Scene::label(i, 0));
            if (i % 500 == 0) {
                view->set_marker_halo(id, Qt::red);
                view->set_marker_label_priority(id, ALWAYS_SHOWN_LABEL_PRIORITY);
            }
            markers.push_back(id);
            keys.push_back("A" + std::to_string(i));
            if (all_trails || i == 0) {
                view->set_trail(keys.back(), trail);
            }
            trails.push_back(std::move(trail));
        }
        view->render(&image);
    }

    void refresh(int step_number) {
        now_s += 1.0;
        std::uniform_real_distribution<double> drift(-0.002, 0.002);
        std::uniform_real_distribution<double> heading(0.0, 360.0);
        for (std::size_t i = 0; i < markers.size(); ++i) {
            std::vector<TrailPoint>& trail = trails[i];
            LatLon at = trail.back().position;
            at.lat_deg += drift(random);
            at.lon_deg += drift(random);
            trail.back() = {now_s, at};  // the head follows the aircraft
            view->move_marker(markers[i], at);
            view->set_marker_rotation(markers[i], heading(random));
            view->set_marker_text(markers[i], Scene::label(int(i), step_number));
            if (all_trails || i == 0) {
                view->set_trail(keys[i], trail);
            }
        }
        view->set_trail_time(now_s, 600.0);
        view->set_label_focus(CENTRE);
        view->render(&image);
    }
};

void BM_RefreshWithPlacementTrailsAndBasemap(benchmark::State& state) {
    FullScene scene(int(state.range(0)), state.range(1) != 0);
    int step = 0;
    for (auto _ : state) {
        scene.refresh(++step);
        benchmark::DoNotOptimize(scene.image.constBits());
    }
    state.counters["aircraft"] = double(state.range(0));
    state.counters["all_trails"] = double(state.range(1));
    state.counters["labels_drawn"] = double(scene.view->drawn_labels().size());
}

BENCHMARK(BM_RefreshWithPlacementTrailsAndBasemap)
    ->Args({2000, 0})
    ->Args({10000, 0})
    ->Args({2000, 1})
    ->Args({10000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
}  // namespace
}  // namespace tarvel::kestrow
