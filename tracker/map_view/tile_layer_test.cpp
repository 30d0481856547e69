#include "tracker/map_view/tile_layer.h"

#include "support/testing/child_process.h"
#include "support/testing/temp_dir.h"
#include "tracker/map_view/map_view.h"
#include "tracker/map_view/test_tile_server.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>

#include <optional>

namespace tarvel::kestrow {
namespace {

using testing::TEST_TILE_DARK;
using testing::TEST_TILE_LIGHT;
using testing::TestTileServer;

TEST(TileLayer, DenseDisplaysGetDeeperTilesUpToTheServersLast) {
    struct Case {
        int view_zoom;
        double dpr;
        int server_max;
        int tile_zoom;
    };
    const Case cases[] = {
        {10, 1.0, 19, 10}, {10, 1.25, 19, 10}, {10, 1.5, 19, 11}, {10, 2.0, 19, 11},
        {10, 3.0, 19, 12}, {10, 4.0, 19, 12},  {10, 8.0, 19, 12}, {19, 2.0, 19, 19},
        {18, 1.0, 17, 17}, {0, 2.0, 19, 1},    {5, 0.0, 19, 5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tile_zoom_for(c.view_zoom, c.dpr, c.server_max), c.tile_zoom)
            << c.view_zoom << " at " << c.dpr << " on a server to " << c.server_max;
    }
}

TileLoaderOptions options_in(const tarvel::testing::TempDir& dir, double retry_after_s = 60.0) {
    TileLoaderOptions options;
    options.cache_dir = QString::fromStdString(dir.path().string());
    options.retry_after_s = retry_after_s;
    return options;
}

QImage render(MapView& view) {
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    view.render(&image);
    return image;
}

// While the tiles of a new zoom are on their way, the enlarged coarser tile stands in for them.
TEST(TileLayer, CoarserTileStandsInWhileDeeperOnesLoad) {
    tarvel::testing::TempDir cache;
    TestTileServer server;
    MapView view(nullptr, options_in(cache));
    view.resize(256, 256);
    view.set_tile_server(server.url_template());
    view.set_zoom(0);
    render(view);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return view.tile_loader().stats().tiles_loaded == 1; }, 5000));

    server.hold();
    // Zoom 2 shows parts of tiles 1 to 2 by 1 to 2; (200, 10) lies in the dark tile 2/2/1, which
    // is not loaded yet, so the light tile 0/0/0 shows there, enlarged.
    view.set_zoom(2);
    const QImage image = render(view);
    EXPECT_EQ(view.tile_loader().stats().tiles_loaded, 1);
    EXPECT_EQ(image.pixelColor(200, 10), TEST_TILE_LIGHT);
    server.release();
    // The four tiles on screen and the ring around them: all sixteen of zoom 2.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return view.tile_loader().stats().tiles_loaded == 17; }, 5000));
    EXPECT_EQ(render(view).pixelColor(200, 10), TEST_TILE_DARK);
}

// The view's tiles and one ring around them are fetched; nothing two rings out.
TEST(TileLayer, FetchesTheViewAndOneRingAroundItAndNothingFurther) {
    tarvel::testing::TempDir cache;
    TestTileServer server;
    MapView view(nullptr, options_in(cache));
    view.resize(512, 512);
    view.set_tile_server(server.url_template());
    view.set_zoom(6);
    const LatLon centre = world_px_to_lat_lon({32 * 256.0, 20 * 256.0}, 6);
    view.set_position(centre.lat_deg, centre.lon_deg);  // on a tile corner: 2 x 2 in view
    render(view);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return view.tile_loader().in_flight() == 0 && view.tile_loader().queued() == 0; },
        5000));
    EXPECT_EQ(server.requests(), 16);
    for (int x = 29; x <= 34; ++x) {
        for (int y = 17; y <= 22; ++y) {
            const bool near = x >= 30 && x <= 33 && y >= 18 && y <= 21;
            EXPECT_EQ(
                server.requests_for(QString("/tiles/6/%1/%2.png").arg(x).arg(y).toStdString()),
                near ? 1 : 0)
                << x << "/" << y;
        }
    }
}

// A server that was down when the map opened fills the map once it is back, with no panning.
TEST(TileLayer, TilesArriveOnceTheServerIsBack) {
    tarvel::testing::TempDir cache;
    const int port = tarvel::testing::free_tcp_port();
    std::optional<TestTileServer> server;  // outlives the view, whose connections it would await
    MapView view(nullptr, options_in(cache, 0.2));
    view.resize(300, 300);
    view.set_tile_server(QString("http://127.0.0.1:%1/tiles/{z}/{x}/{y}.png").arg(port));
    view.set_zoom(3);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.tile_loader().stats().failures > 0; }, 5000));
    EXPECT_EQ(view.tile_loader().stats().tiles_loaded, 0);

    server.emplace(port);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.tile_loader().stats().tiles_loaded > 0; }, 5000));
}

}  // namespace
}  // namespace tarvel::kestrow
