#include "tracker/map_view/map_view.h"

#include "support/testing/child_process.h"
#include "support/testing/temp_dir.h"
#include "tracker/map_view/test_tile_server.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFontMetricsF>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <cmath>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <vector>

namespace tarvel::kestrow {
namespace {

using testing::TEST_TILE_DARK;
using testing::TEST_TILE_LIGHT;
using testing::TestTileServer;

TileLoaderOptions options_in(const tarvel::testing::TempDir& dir) {
    TileLoaderOptions options;
    options.cache_dir = QString::fromStdString(dir.path().string());
    return options;
}

QImage render(MapView& view) {
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::magenta);
    view.render(&image);
    return image;
}

QPixmap square_icon(const QColor& colour, int size = 24) {
    QPixmap icon(size, size);
    icon.fill(colour);
    return icon;
}

// Sends a press, optional moves and a release to the widget, as a mouse would.
void press(QWidget& widget, QPointF at) {
    QMouseEvent event(QEvent::MouseButtonPress, at, widget.mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}
void move_to(QWidget& widget, QPointF at) {
    QMouseEvent event(QEvent::MouseMove, at, widget.mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}
void release(QWidget& widget, QPointF at) {
    QMouseEvent event(QEvent::MouseButtonRelease, at, widget.mapToGlobal(at), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}
void click(QWidget& widget, QPointF at) {
    press(widget, at);
    release(widget, at);
}
void wheel(QWidget& widget, QPointF at, int angle) {
    QWheelEvent event(at, widget.mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&widget, &event);
}

class MapViewTest : public ::testing::Test {
  protected:
    tarvel::testing::TempDir cache_;
};

TEST_F(MapViewTest, TilesLoadAndArePaintedAndASecondViewTakesThemFromDisk) {
    TestTileServer server;
    int tiles_on_screen = 0;
    {
        MapView view(nullptr, options_in(cache_));
        view.resize(512, 512);
        view.set_tile_server(server.url_template());
        view.set_zoom(1);  // the whole world: 2 x 2 tiles, exactly the view
        view.set_position(0.0, 0.0);
        render(view);
        // Until the tiles are there, the built-in map stands in for every one of them.
        EXPECT_EQ(view.last_tile_paint().from_basemap, 4);
        EXPECT_FALSE(view.offline_notice_shown()) << "loading is no failure";
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return view.tile_loader().stats().tiles_loaded == 4; }, 5000));
        const QImage after = render(view);
        EXPECT_EQ(after.pixelColor(40, 60), TEST_TILE_LIGHT);  // tile 0/0
        EXPECT_EQ(after.pixelColor(300, 60), TEST_TILE_DARK);  // tile 1/0
        tiles_on_screen = view.tile_loader().stats().tiles_loaded;
        EXPECT_EQ(server.requests(), tiles_on_screen);
        EXPECT_EQ(view.tile_loader().stats().from_disk_cache, 0);
    }

    MapView second(nullptr, options_in(cache_));
    second.resize(512, 512);
    second.set_tile_server(server.url_template());
    second.set_zoom(1);
    second.set_position(0.0, 0.0);
    render(second);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return second.tile_loader().stats().tiles_loaded == tiles_on_screen; }, 5000));
    EXPECT_EQ(second.tile_loader().stats().from_disk_cache, tiles_on_screen);
    EXPECT_EQ(server.requests(), tiles_on_screen);  // not one more request
    EXPECT_EQ(render(second).pixelColor(40, 60), TEST_TILE_LIGHT);
}

TEST_F(MapViewTest, MissingTilesAndAnUnreachableServerShowTheBuiltInMapWithANotice) {
    TestTileServer server;
    const QString refused =
        QString("http://127.0.0.1:%1/{z}/{x}/{y}.png").arg(tarvel::testing::free_tcp_port());
    for (const QString& url_template : {server.url_template("missing"), refused}) {
        SCOPED_TRACE(url_template.toStdString());
        MapView view(nullptr, options_in(cache_));
        view.resize(300, 200);
        view.set_tile_server(url_template);
        view.set_zoom(5);
        view.set_position(48.0, 11.0);
        view.add_marker({48.0, 11.0}, square_icon(Qt::red), "still here");
        render(view);
        TileLoader& loader = view.tile_loader();
        ASSERT_TRUE(QTest::qWaitFor([&] { return loader.in_flight() == 0 && loader.queued() == 0; },
                                    10000));
        EXPECT_GT(loader.stats().failures, 0);
        EXPECT_EQ(loader.stats().tiles_loaded, 0);
        const QImage image = render(view);
        EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2), QColor(Qt::red));
        EXPECT_TRUE(view.offline_notice_shown());
        EXPECT_EQ(view.last_tile_paint().from_basemap, view.last_tile_paint().tiles);
        // Bavaria is land on the built-in map.
        EXPECT_EQ(image.pixelColor(40, 120), BASEMAP_LAND_COLOR);
    }
}

TEST_F(MapViewTest, TheBuiltInMapDrawsTheCoastNearHamburgWithoutAnyServer) {
    for (const QString& url_template : {QString(), QString(BUILTIN_BASEMAP_TEMPLATE)}) {
        SCOPED_TRACE(url_template.toStdString());
        MapView view(nullptr, options_in(cache_));
        view.resize(800, 600);
        view.set_tile_server(url_template);
        view.set_zoom(9);
        view.set_position(53.87, 8.70);  // Cuxhaven, where the Elbe meets the North Sea
        const QImage image = render(view);
        EXPECT_EQ(view.tile_loader().stats().requests_started, 0);
        EXPECT_FALSE(view.offline_notice_shown()) << "nothing failed";
        // The open sea to the north-west, the land to the south-east, and at the coast both
        // and the coastline between them; never the plain background.
        auto colour_at = [&](LatLon at) {
            const QPointF px = view.lat_lon_to_screen(at);
            return image.pixelColor(px.toPoint());
        };
        EXPECT_EQ(colour_at({54.10, 8.25}), BASEMAP_WATER_COLOR);
        EXPECT_EQ(colour_at({53.70, 9.10}), BASEMAP_LAND_COLOR);
        const QPoint coast = view.lat_lon_to_screen({53.87, 8.70}).toPoint();
        bool water = false;
        bool land = false;
        bool background = false;
        for (int dy = -40; dy <= 40; ++dy) {
            for (int dx = -40; dx <= 40; ++dx) {
                const QColor c = image.pixelColor(coast + QPoint(dx, dy));
                water = water || c == BASEMAP_WATER_COLOR;
                land = land || c == BASEMAP_LAND_COLOR;
                background = background || c == MAP_BACKGROUND_COLOR;
            }
        }
        EXPECT_TRUE(water && land);
        EXPECT_FALSE(background);
        // Airports from zoom 8: Hamburg's lies south-east of the view's centre.
        EXPECT_FALSE(BuiltinBasemap::shipped().airports().empty());
    }
}

TEST_F(MapViewTest, SendsAnIdentifyingUserAgent) {
    TestTileServer server;
    MapView view(nullptr, options_in(cache_));
    view.resize(256, 256);
    view.set_tile_server(server.url_template());
    view.set_zoom(0);
    render(view);
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests() == 1; }, 5000));
    EXPECT_EQ(server.last_user_agent(), "Tarvel-Kestrow/3.2.0");

    view.set_user_agent(tile_user_agent("ops@example.org"));
    view.set_zoom(3);
    render(view);
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests() > 1; }, 5000));
    EXPECT_EQ(server.last_user_agent(), "Tarvel-Kestrow/3.2.0 (+ops@example.org)");
}

TEST_F(MapViewTest, ClickOnAMarkerReachesItsHandlerAndElsewhereTheMap) {
    MapView view(nullptr, options_in(cache_));
    view.resize(600, 400);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.set_zoom(8);
    view.set_position(50.0, 8.0);

    std::vector<MarkerId> clicked;
    const MarkerId marker =
        view.add_marker({50.1, 8.2}, square_icon(Qt::blue), "DLH4AB", QVariant("3C6444"),
                        [&](MarkerId id) { clicked.push_back(id); });
    // A label without a handler (a range-ring caption) never catches clicks.
    view.add_marker({50.1, 8.2}, QPixmap(), "10 NM");
    QSignalSpy map_clicks(&view, &MapView::map_clicked);

    const QPointF on_icon = view.lat_lon_to_screen({50.1, 8.2});
    click(view, on_icon + QPointF(10, -10));  // inside the 24-pixel icon, off its centre
    ASSERT_EQ(clicked.size(), 1u);
    EXPECT_EQ(clicked[0], marker);
    EXPECT_EQ(view.marker_data(clicked[0]).toString(), "3C6444");
    EXPECT_EQ(map_clicks.count(), 0);

    const QPointF beside = on_icon + QPointF(40, 0);  // on the marker's text, not its icon
    click(view, beside);
    EXPECT_EQ(clicked.size(), 1u);
    ASSERT_EQ(map_clicks.count(), 1);
    const LatLon expected = view.screen_to_lat_lon(beside);
    EXPECT_NEAR(map_clicks[0][0].toDouble(), expected.lat_deg, 1e-9);
    EXPECT_NEAR(map_clicks[0][1].toDouble(), expected.lon_deg, 1e-9);
}

TEST_F(MapViewTest, MovedAndDeletedMarkers) {
    MapView view(nullptr, options_in(cache_));
    view.resize(600, 400);
    view.set_zoom(9);
    view.set_position(52.0, 13.0);
    int clicks = 0;
    const MarkerId marker =
        view.add_marker({52.0, 13.0}, square_icon(Qt::blue), "A", {}, [&](MarkerId) { ++clicks; });
    const QPointF old_place = view.lat_lon_to_screen({52.0, 13.0});
    const QPointF new_place = view.lat_lon_to_screen({52.1, 13.2});

    ASSERT_TRUE(view.move_marker(marker, {52.1, 13.2}));
    EXPECT_EQ(*view.marker_position(marker), (LatLon{52.1, 13.2}));
    click(view, old_place);
    EXPECT_EQ(clicks, 0);
    click(view, new_place);
    EXPECT_EQ(clicks, 1);

    EXPECT_TRUE(view.set_marker_text(marker, "A\nFL350"));
    EXPECT_EQ(view.marker_text(marker), "A\nFL350");
    EXPECT_TRUE(view.set_marker_icon(marker, square_icon(Qt::green, 32)));
    EXPECT_TRUE(view.set_marker_rotation(marker, 90.0));
    render(view);

    EXPECT_TRUE(view.delete_marker(marker));
    EXPECT_FALSE(view.has_marker(marker));
    EXPECT_EQ(view.marker_count(), 0u);
    click(view, new_place);
    EXPECT_EQ(clicks, 1);
    // A stale handle is refused, never reused.
    EXPECT_FALSE(view.move_marker(marker, {1.0, 1.0}));
    EXPECT_FALSE(view.set_marker_text(marker, "B"));
    EXPECT_FALSE(view.delete_marker(marker));
    EXPECT_FALSE(view.marker_position(marker));
    EXPECT_FALSE(view.marker_data(marker).isValid());
    const MarkerId next = view.add_marker({0.0, 0.0}, square_icon(Qt::blue));
    EXPECT_NE(next, marker);

    // A handler may delete its own marker while it runs.
    MarkerId self;
    self = view.add_marker({52.0, 13.0}, square_icon(Qt::red), "", {},
                           [&](MarkerId id) { EXPECT_TRUE(view.delete_marker(id)); });
    click(view, old_place);
    EXPECT_FALSE(view.has_marker(self));
}

TEST_F(MapViewTest, TheTopmostMarkerTakesTheClick) {
    MapView view(nullptr, options_in(cache_));
    view.resize(400, 400);
    view.set_zoom(10);
    view.set_position(40.0, -74.0);
    MarkerId hit;
    auto remember = [&](MarkerId id) { hit = id; };
    const MarkerId first = view.add_marker({40.0, -74.0}, square_icon(Qt::red), "", {}, remember);
    const MarkerId second = view.add_marker({40.0, -74.0}, square_icon(Qt::blue), "", {}, remember);
    const QPointF centre(200, 200);

    click(view, centre);
    EXPECT_EQ(hit, second);  // created later: on top
    ASSERT_TRUE(view.set_marker_z(first, 1));
    click(view, centre);
    EXPECT_EQ(hit, first);
    EXPECT_EQ(render(view).pixelColor(200, 200), QColor(Qt::red));
}

TEST_F(MapViewTest, DragPansAndTheWheelZoomsAboutThePointer) {
    MapView view(nullptr, options_in(cache_));
    view.resize(600, 400);
    view.set_zoom(6);
    view.set_position(45.0, 5.0);
    int clicks = 0;
    view.add_marker({45.0, 5.0}, square_icon(Qt::blue), "", {}, [&](MarkerId) { ++clicks; });
    QSignalSpy moved(&view, &MapView::position_changed);
    QSignalSpy zoomed(&view, &MapView::zoom_changed);
    QSignalSpy map_clicks(&view, &MapView::map_clicked);

    // Dragging the point under the pointer 100 px left brings the map's east into view.
    const LatLon grabbed = view.screen_to_lat_lon({300, 200});
    press(view, {300, 200});
    move_to(view, {250, 200});
    move_to(view, {200, 200});
    release(view, {200, 200});
    EXPECT_EQ(clicks, 0);  // a drag that starts on a marker is no click
    EXPECT_EQ(map_clicks.count(), 0);
    EXPECT_GE(moved.count(), 1);
    const LatLon under_pointer = view.screen_to_lat_lon({200, 200});
    EXPECT_NEAR(under_pointer.lon_deg, grabbed.lon_deg, 1e-6);
    EXPECT_NEAR(under_pointer.lat_deg, grabbed.lat_deg, 1e-6);
    EXPECT_GT(view.get_position().lon_deg, 5.0);

    const QPointF pointer(450, 100);
    const LatLon anchor = view.screen_to_lat_lon(pointer);
    wheel(view, pointer, 120);
    EXPECT_EQ(view.get_zoom(), 7);
    ASSERT_EQ(zoomed.count(), 1);
    EXPECT_EQ(zoomed[0][0].toInt(), 7);
    const LatLon after = view.screen_to_lat_lon(pointer);
    EXPECT_NEAR(after.lat_deg, anchor.lat_deg, 0.01);
    EXPECT_NEAR(after.lon_deg, anchor.lon_deg, 0.01);
    wheel(view, pointer, -60);  // half a notch: nothing yet
    EXPECT_EQ(view.get_zoom(), 7);
    wheel(view, pointer, -300);
    EXPECT_EQ(view.get_zoom(), 4);

    view.set_zoom(40);
    EXPECT_EQ(view.get_zoom(), MAX_ZOOM);
    view.set_zoom(-3);
    EXPECT_EQ(view.get_zoom(), MIN_ZOOM);
}

TEST_F(MapViewTest, FitBoundsShowsEveryPoint) {
    MapView view(nullptr, options_in(cache_));
    view.resize(800, 600);
    const std::vector<LatLon> route = {
        {50.0379, 8.5622}, {50.9, 6.0}, {51.2, 3.0}, {51.4700, -0.4543}};
    view.fit_bounds(route);
    for (const LatLon& p : route) {
        const QPointF at = view.lat_lon_to_screen(p);
        EXPECT_TRUE(QRectF(0, 0, 800, 600).contains(at)) << at.x() << "," << at.y();
    }
    const int zoom = view.get_zoom();
    view.set_zoom(zoom + 1);
    bool one_outside = false;
    for (const LatLon& p : route) {
        one_outside = one_outside || !QRectF(0, 0, 800, 600).contains(view.lat_lon_to_screen(p));
    }
    EXPECT_TRUE(one_outside) << "zoom " << zoom << " was not the largest";

    view.fit_bounds({});  // nothing to show: the view stays
    EXPECT_EQ(view.get_zoom(), zoom + 1);
}

TEST_F(MapViewTest, PathsAndPolygonsByHandle) {
    MapView view(nullptr, options_in(cache_));
    const ShapeId path = view.add_path({{50.0, 8.0}, {51.0, 0.0}}, QColor("#3080FF"), 3);
    const ShapeId ring =
        view.add_polygon({{1.0, 1.0}, {1.0, 2.0}, {2.0, 2.0}}, QColor("gray"), 2, Qt::transparent);
    EXPECT_NE(path, ring);
    EXPECT_EQ(view.shape_count(), 2u);
    EXPECT_TRUE(view.set_shape_points(path, {{10.0, 10.0}, {11.0, 11.0}, {NAN, 3.0}}));
    EXPECT_TRUE(view.delete_shape(path));
    EXPECT_FALSE(view.has_shape(path));
    EXPECT_FALSE(view.delete_shape(path));
    EXPECT_FALSE(view.set_shape_points(path, {}));
    EXPECT_TRUE(view.has_shape(ring));
    view.clear_shapes();
    EXPECT_EQ(view.shape_count(), 0u);
}

QPixmap icon_from_assets(const char* name, int size, const QColor& fallback) {
    const std::filesystem::path file = tarvel::testing::programs_dir() / name;
    QPixmap icon(QString::fromStdString(file.string()));
    return icon.isNull() ? square_icon(fallback, size)
                         : icon.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// Renders a view with tiles, traffic, a route and range rings for a person to look at; the
// picture lands in the build folder's "screenshots".
bool boxes_overlap(const QRectF& a, const QRectF& b) {
    return a.left() < b.right() && b.left() < a.right() && a.top() < b.bottom() &&
           b.top() < a.bottom();
}

TEST_F(MapViewTest, PlacedLabelsNeverOverlapOrHideAnIconAndThePriorOnesAreAlwaysShown) {
    MapView view(nullptr, options_in(cache_));
    view.resize(1200, 900);
    view.set_zoom(8);
    view.set_position(53.6, 10.0);
    const QPixmap icon = square_icon(Qt::darkYellow);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> x(0.0, 1200.0);
    std::uniform_real_distribution<double> y(0.0, 900.0);
    std::vector<MarkerId> markers;
    for (int i = 0; i < 500; ++i) {
        const LatLon at = view.screen_to_lat_lon({x(random), y(random)});
        markers.push_back(view.add_marker(
            at, icon, QString("7000 TRF%1 EDDH/EKCH 12NM FL%2").arg(i).arg(100 + i % 300)));
    }
    // Placed last but first by priority: a selected and an emergency aircraft in the crowd,
    // one of them at the right edge.
    const MarkerId selected = markers[250];
    const MarkerId emergency = view.add_marker(view.screen_to_lat_lon({1195, 450}), icon,
                                               "7700 DLH4AB EDDF/EGLL 5NM FL350 EMERGENCY");
    view.set_marker_label_priority(selected, ALWAYS_SHOWN_LABEL_PRIORITY + 2);
    view.set_marker_label_priority(emergency, ALWAYS_SHOWN_LABEL_PRIORITY + 1);
    view.set_marker_halo(emergency, Qt::red);
    view.set_attribution({{"\u00a9 OpenStreetMap contributors", {}}});
    render(view);
    render(view);  // the second paint knows where the corner boxes are

    const std::vector<DrawnLabel> labels = view.drawn_labels();
    const std::vector<DrawnLabel> icons = view.drawn_icons();
    EXPECT_EQ(icons.size(), 501u) << "every icon stays";
    EXPECT_GT(labels.size(), 5u);
    EXPECT_LT(labels.size(), 501u) << "a crowd this dense cannot show every label";
    const QRectF area(0, 0, 1200, 900);
    for (std::size_t i = 0; i < labels.size(); ++i) {
        EXPECT_TRUE(area.contains(labels[i].box)) << "label " << i << " is cut at the edge";
        EXPECT_FALSE(labels[i].box.intersects(view.drawn_scale_box()));
        EXPECT_FALSE(labels[i].box.intersects(view.drawn_attribution_box()));
        for (std::size_t j = i + 1; j < labels.size(); ++j) {
            ASSERT_FALSE(boxes_overlap(labels[i].box, labels[j].box)) << i << " and " << j;
        }
        // Only the labels that are always shown may, in a crowd, cover another icon.
        if (labels[i].id == selected || labels[i].id == emergency) {
            continue;
        }
        for (const DrawnLabel& drawn_icon : icons) {
            ASSERT_FALSE(boxes_overlap(labels[i].box, drawn_icon.box)) << "label " << i;
        }
    }
    auto drawn = [&](MarkerId id) -> std::optional<QRectF> {
        for (const DrawnLabel& label : labels) {
            if (label.id == id) {
                return label.box;
            }
        }
        return std::nullopt;
    };
    EXPECT_TRUE(drawn(selected));
    ASSERT_TRUE(drawn(emergency));
    EXPECT_LT(drawn(emergency)->right(), 1200.5) << "moved inward, not cut";

    // Zooming in spreads the crowd: more labels find room.
    const std::size_t at_zoom_8 = labels.size();
    view.set_zoom(10);
    render(view);
    EXPECT_GT(view.drawn_labels().size(), at_zoom_8 / 2);

    // Without placement every label of the view is drawn.
    view.set_zoom(8);
    view.set_label_placement(false);
    render(view);
    EXPECT_EQ(view.drawn_labels().size(), 501u);
}

TEST_F(MapViewTest, LabelsMoveInwardAtTheEdgesAndLongOnesEndInAnEllipsis) {
    MapView view(nullptr, options_in(cache_));
    view.resize(600, 400);
    view.set_zoom(8);
    view.set_position(53.6, 10.0);
    const QPixmap icon = square_icon(Qt::darkYellow);
    const MarkerId right = view.add_marker(view.screen_to_lat_lon({590, 200}), icon, "7000 EDGE");
    const MarkerId top = view.add_marker(view.screen_to_lat_lon({300, 3}), icon, "7000 TOP");
    const QString long_text(60, QChar('W'));
    const MarkerId wordy = view.add_marker(view.screen_to_lat_lon({40, 300}), icon, long_text);
    // Two aircraft side by side: the second label goes to the other side.
    const MarkerId first = view.add_marker(view.screen_to_lat_lon({200, 120}), icon, "7000 A");
    const MarkerId second = view.add_marker(view.screen_to_lat_lon({230, 120}), icon, "7000 B");
    render(view);

    std::map<std::uint64_t, QRectF> boxes;
    for (const DrawnLabel& label : view.drawn_labels()) {
        boxes[label.id.value] = label.box;
    }
    ASSERT_EQ(boxes.size(), 5u);
    const QRectF area(0, 0, 600, 400);
    for (const auto& [id, box] : boxes) {
        EXPECT_TRUE(area.contains(box)) << id;
    }
    EXPECT_LT(boxes[right.value].right(), 578.0) << "left of the icon at the right edge";
    EXPECT_GE(boxes[top.value].top(), 0.0);
    const QFontMetricsF metrics(view.default_marker_text_style().font);
    EXPECT_LT(boxes[wordy.value].width(), metrics.horizontalAdvance(QString(41, QChar('W'))));
    EXPECT_GT(boxes[wordy.value].width(), metrics.horizontalAdvance(QString(38, QChar('W'))));
    EXPECT_EQ(view.marker_text(wordy), long_text) << "the text itself is kept";
    EXPECT_FALSE(boxes_overlap(boxes[first.value], boxes[second.value]));
}

TEST_F(MapViewTest, TrailsFadeWithAgeAndAreKeptByKey) {
    MapView view(nullptr, options_in(cache_));
    view.resize(400, 300);
    view.set_tile_server(BUILTIN_BASEMAP_TEMPLATE);
    view.set_zoom(9);
    view.set_position(53.6, 10.0);
    const double now = 1000.0;
    std::vector<TrailPoint> points;
    // West to east along the view's middle, the west end 10 minutes old.
    for (int i = 0; i <= 60; ++i) {
        const LatLon at = view.screen_to_lat_lon({20.0 + i * 6.0, 150.0});
        points.push_back({now - 600.0 + i * 10.0, at});
    }
    view.set_trail("AAAAAA", points, TrailStyle{QColor(255, 0, 0), 3.0});
    view.set_trail("BBBBBB", {points.front()});
    view.set_trail_time(now, 600.0);
    const QImage image = render(view);
    EXPECT_EQ(view.trail_count(), 2u);
    const QColor fresh = image.pixelColor(370, 150);
    const QColor old = image.pixelColor(60, 150);
    EXPECT_GT(fresh.red(), fresh.green() + 100) << "strong near the aircraft";
    EXPECT_LT(old.red() - old.green(), fresh.red() - fresh.green()) << "faded at the old end";
    QDir().mkpath(TARVEL_SCREENSHOT_DIR);
    EXPECT_TRUE(image.save(QString(TARVEL_SCREENSHOT_DIR) + "/map_trail.png"));

    view.retain_trails([](const std::string& key) { return key == "BBBBBB"; });
    EXPECT_EQ(view.trail_count(), 1u);
    EXPECT_TRUE(view.remove_trail("BBBBBB"));
    EXPECT_FALSE(view.remove_trail("BBBBBB"));
}

TEST_F(MapViewTest, ACrowdOfTrailsFadesAndTheWideTrailStaysOnTop) {
    MapView view(nullptr, options_in(cache_));
    view.resize(400, 300);
    view.set_tile_server(BUILTIN_BASEMAP_TEMPLATE);
    view.set_zoom(9);
    view.set_position(53.6, 10.0);
    const double now = 1000.0;
    // Sixty trails west to east, one every 4 pixels, the west ends 10 minutes old, and one
    // wide trail north to south across them.
    const TrailStyle thin{QColor(0, 0, 255), 1.0};
    for (int row = 0; row < 60; ++row) {
        std::vector<TrailPoint> points;
        for (int i = 0; i <= 60; ++i) {
            points.push_back(
                {now - 600.0 + i * 10.0, view.screen_to_lat_lon({20.0 + i * 6.0, 30.5 + row * 4})});
        }
        view.set_trail("T" + std::to_string(row), points, thin);
    }
    std::vector<TrailPoint> across;
    for (int i = 0; i <= 60; ++i) {
        across.push_back({now - 600.0 + i * 10.0, view.screen_to_lat_lon({200.0, 10.0 + i * 4.5})});
    }
    view.set_trail("WIDE", across, TrailStyle{QColor(255, 0, 0), 3.0});
    view.set_trail_time(now, 600.0);
    const QImage image = render(view);
    const QColor fresh = image.pixelColor(370, 30 + 40);
    const QColor old = image.pixelColor(40, 30 + 40);
    EXPECT_GT(fresh.blue(), fresh.red() + 100) << "strong near the aircraft";
    EXPECT_LT(old.blue() - old.red(), fresh.blue() - fresh.red()) << "faded at the old end";
    const QColor crossing = image.pixelColor(200, 250);
    EXPECT_GT(crossing.red(), crossing.blue() + 60) << "the wide trail is drawn over the crowd";
    QDir().mkpath(TARVEL_SCREENSHOT_DIR);
    EXPECT_TRUE(image.save(QString(TARVEL_SCREENSHOT_DIR) + "/map_trail_crowd.png"));
}

TEST_F(MapViewTest, TheAttributionIsDrawnInsideTheViewAndItsWebLinksOpen) {
    MapView view(nullptr, options_in(cache_));
    view.resize(500, 300);
    view.set_tile_server(BUILTIN_BASEMAP_TEMPLATE);
    std::vector<QUrl> opened;
    view.set_link_opener([&](const QUrl& url) { opened.push_back(url); });
    const QString sources(
        "Source: Esri, DeLorme, NAVTEQ, TomTom, Intermap, iPC, USGS, FAO, NPS, NRCAN, GeoBase, "
        "Kadaster NL, Ordnance Survey, Esri Japan, METI, and the GIS User Community");
    view.set_attribution({{"Tiles \u00a9 Esri", QUrl("https://www.esri.com/")},
                          {" \u2014 " + sources, {}},
                          {" local", QUrl("file:///etc/passwd")}});
    render(view);
    const QRectF area(0, 0, 500, 300);
    EXPECT_TRUE(area.contains(view.drawn_attribution_box()));
    EXPECT_FALSE(view.drawn_attribution_box().intersects(view.drawn_scale_box()));
    EXPECT_GT(view.drawn_attribution_box().height(), 20.0) << "a long line wraps";
    ASSERT_EQ(view.drawn_attribution_links().size(), 2u);
    for (const DrawnLink& link : view.drawn_attribution_links()) {
        EXPECT_TRUE(area.contains(link.box));
        click(view, link.box.center());
    }
    EXPECT_EQ(opened, (std::vector<QUrl>{QUrl("https://www.esri.com/")}))
        << "only web links are opened";

    view.set_attribution({});
    render(view);
    EXPECT_TRUE(view.drawn_attribution_box().isEmpty());
}

TEST_F(MapViewTest, TheAttributionCreditsWhatIsOnShowTheProviderOrTheBuiltInMap) {
    const std::vector<AttributionPart> provider{{"\u00a9 OpenStreetMap contributors", {}}};
    const std::vector<AttributionPart> basemap{
        {"Made with Natural Earth", QUrl("https://www.naturalearthdata.com/")}};
    TestTileServer server;
    const QString refused =
        QString("http://127.0.0.1:%1/{z}/{x}/{y}.png").arg(tarvel::testing::free_tcp_port());
    struct Case {
        const char* what;
        QString tile_server;
        std::vector<AttributionPart> attribution;
        std::vector<AttributionPart> drawn;
    };
    for (const Case& c :
         {Case{"tiles arrive", server.url_template(), provider, provider},
          Case{"the provider is unreachable", refused, provider, basemap},
          Case{"the built-in map is chosen", BUILTIN_BASEMAP_TEMPLATE, basemap, basemap}}) {
        SCOPED_TRACE(c.what);
        MapView view(nullptr, options_in(cache_));
        view.resize(512, 512);
        view.set_tile_server(c.tile_server);
        view.set_attribution(c.attribution);
        view.set_basemap_attribution(basemap);
        view.set_zoom(1);
        view.set_position(0.0, 0.0);
        render(view);
        TileLoader& loader = view.tile_loader();
        ASSERT_TRUE(QTest::qWaitFor([&] { return loader.in_flight() == 0 && loader.queued() == 0; },
                                    10000));
        render(view);
        EXPECT_EQ(view.drawn_attribution(), c.drawn);
        EXPECT_FALSE(view.drawn_attribution_box().isEmpty());
    }
}

TEST_F(MapViewTest, ALocalTileSourceThatCannotBeReadShowsTheBuiltInMapAndSaysWhy) {
    MapView view(nullptr, options_in(cache_));
    view.resize(400, 300);
    view.set_tile_server(QString::fromStdString((cache_.path() / "nowhere.mbtiles").string()));
    view.set_zoom(6);
    render(view);
    render(view);
    EXPECT_TRUE(view.offline_notice_shown());
    EXPECT_FALSE(view.tile_loader().source_error().isEmpty());
    EXPECT_EQ(view.last_tile_paint().from_basemap, view.last_tile_paint().tiles);
}

TEST_F(MapViewTest, OfflineScreenshotsForReview) {
    // A server that is not there: the built-in map with its notice, at a world and a local zoom.
    const QString refused =
        QString("http://127.0.0.1:%1/{z}/{x}/{y}.png").arg(tarvel::testing::free_tcp_port());
    for (const int zoom : {4, 9}) {
        MapView view(nullptr, options_in(cache_));
        view.resize(1200, 900);
        view.set_tile_server(refused);
        view.set_attribution({{"Natural Earth", QUrl("https://www.naturalearthdata.com/")}});
        view.set_zoom(zoom);
        view.set_position(53.63, 9.99);
        view.add_marker({53.63, 9.99}, icon_from_assets("aircraft_icon.png", 32, Qt::blue),
                        "DLH4AB");
        render(view);
        TileLoader& loader = view.tile_loader();
        ASSERT_TRUE(QTest::qWaitFor([&] { return loader.in_flight() == 0 && loader.queued() == 0; },
                                    10000));
        const QImage image = render(view);
        EXPECT_TRUE(view.offline_notice_shown());
        QDir().mkpath(TARVEL_SCREENSHOT_DIR);
        const QString file =
            QString(TARVEL_SCREENSHOT_DIR) + QString("/map_offline_basemap_z%1.png").arg(zoom);
        ASSERT_TRUE(image.save(file)) << file.toStdString();
    }
}

TEST_F(MapViewTest, ScreenshotForReview) {
    TestTileServer server;
    MapView view(nullptr, options_in(cache_));
    view.resize(1000, 700);
    view.set_tile_server(server.url_template());
    view.set_zoom(8);
    view.set_position(50.3, 8.4);

    const QPixmap own = icon_from_assets("aircraft_icon.png", 32, Qt::blue);
    const QPixmap traffic = icon_from_assets("traffic_icon.png", 24, Qt::darkYellow);
    const QPixmap tower = icon_from_assets("control_tower.png", 24, Qt::darkGray);
    const QPixmap selected = icon_from_assets("selected_traffic.png", 24, Qt::red);

    view.add_path({{49.5, 6.5}, {50.0379, 8.5622}, {50.6, 9.9}, {51.2, 10.6}}, QColor("#3080FF"),
                  3);
    // Range rings: 10 and 20 NM around the tower, as 72-point polygons.
    const LatLon tower_at{50.0379, 8.5622};
    MarkerTextStyle ring_label = view.default_marker_text_style();
    ring_label.color = QColor("#555555");
    ring_label.background = Qt::transparent;
    for (int ring = 1; ring <= 2; ++ring) {
        const double radius_deg = ring * 10.0 / 60.0;
        std::vector<LatLon> circle;
        for (int i = 0; i <= 72; ++i) {
            const double a = i * 5.0 * M_PI / 180.0;
            circle.push_back({tower_at.lat_deg + radius_deg * std::cos(a),
                              tower_at.lon_deg + radius_deg * std::sin(a) /
                                                     std::cos(tower_at.lat_deg * M_PI / 180.0)});
        }
        view.add_polygon(circle, QColor("gray"), 2);
        const MarkerId label = view.add_marker({tower_at.lat_deg, circle[18].lon_deg}, QPixmap(),
                                               QString("%1 NM").arg(ring * 10));
        view.set_marker_text_style(label, ring_label);
    }
    view.add_polygon({{50.9, 7.2}, {51.1, 7.6}, {50.8, 7.9}}, QColor("#AA3300"), 2,
                     QColor(255, 120, 0, 60));

    view.add_marker(tower_at, tower, "ATC_EDDF_TOWER");
    const MarkerId me = view.add_marker({50.2, 8.9}, own, "DLH4AB");
    view.set_marker_rotation(me, 45.0);
    view.set_marker_z(me, 10);  // the own aircraft above the traffic
    for (int i = 0; i < 12; ++i) {
        const MarkerId m =
            view.add_marker({49.7 + 0.1 * i, 7.2 + 0.2 * i}, i == 5 ? selected : traffic,
                            QString("7000 TRF%1 EDDF/EGLL %2NM FL%3")
                                .arg(i)
                                .arg(10 + i)
                                .arg(300 + 10 * i, 3, 10, QChar('0')));
        view.set_marker_rotation(m, i * 30.0);
    }
    const MarkerId multi = view.add_marker({50.7, 8.3}, traffic, "BAW12\nFL120\n250 kt");
    view.set_marker_rotation(multi, 200.0);

    render(view);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return view.tile_loader().in_flight() == 0 && view.tile_loader().queued() == 0; },
        5000));
    const QImage image = render(view);
    QDir().mkpath(TARVEL_SCREENSHOT_DIR);
    const QString file = QString(TARVEL_SCREENSHOT_DIR) + "/map_view_markers.png";
    ASSERT_TRUE(image.save(file)) << file.toStdString();
}

}  // namespace
}  // namespace tarvel::kestrow
