#include "tracker/map_view/web_mercator.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tarvel::kestrow {
namespace {

TEST(WebMercator, KnownWorldPixels) {
    struct Case {
        LatLon position;
        int zoom;
        double x, y;
    };
    const Case cases[] = {
        {{0.0, 0.0}, 0, 128.0, 128.0},
        {{0.0, -180.0}, 1, 0.0, 256.0},
        {{0.0, 90.0}, 2, 768.0, 512.0},
        {{MAX_MERCATOR_LAT_DEG, 0.0}, 3, 1024.0, 0.0},
        {{-MAX_MERCATOR_LAT_DEG, 0.0}, 3, 1024.0, 2048.0},
        {{89.9, 0.0}, 0, 128.0, 0.0},  // beyond the square world: clamped to its edge
    };
    for (const Case& c : cases) {
        const QPointF px = lat_lon_to_world_px(c.position, c.zoom);
        EXPECT_NEAR(px.x(), c.x, 1e-6) << c.position.lat_deg << "," << c.position.lon_deg;
        EXPECT_NEAR(px.y(), c.y, 1e-6) << c.position.lat_deg << "," << c.position.lon_deg;
    }
}

TEST(WebMercator, RoundTripsAtEveryZoom) {
    const LatLon points[] = {{50.0379, 8.5622},   {51.4700, -0.4543},   {-33.9461, 151.1772},
                             {64.1300, -21.9400}, {-54.8433, -68.2958}, {0.0, 179.999},
                             {85.0, -179.5},      {-85.0, 0.0001}};
    for (int zoom = MIN_ZOOM; zoom <= MAX_ZOOM; ++zoom) {
        for (const LatLon& p : points) {
            const LatLon back = world_px_to_lat_lon(lat_lon_to_world_px(p, zoom), zoom);
            EXPECT_NEAR(back.lat_deg, p.lat_deg, 1e-9) << "zoom " << zoom;
            EXPECT_NEAR(back.lon_deg, p.lon_deg, 1e-9) << "zoom " << zoom;
        }
    }
}

TEST(WebMercator, LongitudesFoldAndWorldPixelsWrap) {
    EXPECT_DOUBLE_EQ(normalize_longitude(190.0), -170.0);
    EXPECT_DOUBLE_EQ(normalize_longitude(-190.0), 170.0);
    EXPECT_DOUBLE_EQ(normalize_longitude(180.0), -180.0);
    EXPECT_DOUBLE_EQ(normalize_longitude(720.5), 0.5);
    EXPECT_DOUBLE_EQ(normalize_longitude(NAN), 0.0);
    EXPECT_DOUBLE_EQ(clamp_latitude(NAN), 0.0);
    // One world to the east is the same place.
    const LatLon east = world_px_to_lat_lon({256.0 * 4 + 100.0, 300.0}, 2);
    const LatLon home = world_px_to_lat_lon({100.0, 300.0}, 2);
    EXPECT_NEAR(east.lon_deg, home.lon_deg, 1e-9);
    EXPECT_NEAR(east.lat_deg, home.lat_deg, 1e-9);
}

TEST(WebMercator, TileOfAPoint) {
    // Frankfurt airport at zoom 10 lies in tile 536/347 of the usual web-map grid.
    const TileId frankfurt = tile_at_world_px(lat_lon_to_world_px({50.0379, 8.5622}, 10), 10);
    EXPECT_EQ(frankfurt, (TileId{10, 536, 347}));
    EXPECT_EQ(tile_at_world_px({-1.0, -5.0}, 2), (TileId{2, 3, 0}));  // wraps west, clamps north
    EXPECT_EQ(tile_at_world_px({1024.0, 2000.0}, 2), (TileId{2, 0, 3}));  // wraps east
    EXPECT_NE(TileId({3, 1, 2}).key(), TileId({3, 2, 1}).key());
    EXPECT_NE(TileId({19, 524287, 524287}).key(), TileId({18, 524287, 524287}).key());
}

// Width and height in pixels that the points span at `zoom`, the short way round in longitude.
QSizeF span_px(const std::vector<LatLon>& points, int zoom, bool across_antimeridian) {
    double x_min = 1e300, x_max = -1e300, y_min = 1e300, y_max = -1e300;
    for (const LatLon& p : points) {
        QPointF px = lat_lon_to_world_px(p, zoom);
        if (across_antimeridian && p.lon_deg < 0) {
            px.rx() += world_size_px(zoom);
        }
        x_min = std::min(x_min, px.x());
        x_max = std::max(x_max, px.x());
        y_min = std::min(y_min, px.y());
        y_max = std::max(y_max, px.y());
    }
    return {x_max - x_min, y_max - y_min};
}

TEST(WebMercator, FitBoundsPicksTheLargestZoomThatShowsAllPoints) {
    struct Case {
        const char* name;
        std::vector<LatLon> points;
        bool across_antimeridian;
        LatLon centre;
    };
    const Case cases[] = {
        {"Frankfurt to London", {{50.0379, 8.5622}, {51.4700, -0.4543}}, false, {50.76, 4.05}},
        {"Fiji to Samoa across 180", {{-17.75, 177.45}, {-13.83, -171.75}}, true, {-15.8, -177.15}},
        {"north-south line", {{40.0, 10.0}, {60.0, 10.0}}, false, {51.1, 10.0}},
    };
    const QSizeF viewport(800, 600);
    const double margin = 20.0;
    for (const Case& c : cases) {
        const FitResult fit = *fit_bounds_view(c.points, viewport, MIN_ZOOM, MAX_ZOOM, margin);
        const QSizeF at_fit = span_px(c.points, fit.zoom, c.across_antimeridian);
        const QSizeF deeper = span_px(c.points, fit.zoom + 1, c.across_antimeridian);
        EXPECT_LE(at_fit.width(), viewport.width() - 2 * margin) << c.name;
        EXPECT_LE(at_fit.height(), viewport.height() - 2 * margin) << c.name;
        EXPECT_TRUE(deeper.width() > viewport.width() - 2 * margin ||
                    deeper.height() > viewport.height() - 2 * margin)
            << c.name;
        EXPECT_NEAR(fit.centre.lon_deg, c.centre.lon_deg, 0.1) << c.name;
        EXPECT_NEAR(fit.centre.lat_deg, c.centre.lat_deg, 0.3) << c.name;
    }
}

TEST(WebMercator, FitBoundsEdgeCases) {
    const QSizeF viewport(800, 600);
    const FitResult single =
        *fit_bounds_view({{10.0, 20.0}, {NAN, 5.0}}, viewport, MIN_ZOOM, 17, 20.0);
    EXPECT_EQ(single.zoom, 17);
    EXPECT_NEAR(single.centre.lat_deg, 10.0, 1e-9);
    EXPECT_NEAR(single.centre.lon_deg, 20.0, 1e-9);

    const FitResult world =
        *fit_bounds_view({{70.0, -170.0}, {-70.0, 0.0}, {0.0, 170.0}}, viewport, 1, MAX_ZOOM, 20.0);
    EXPECT_EQ(world.zoom, 1);  // never below the smallest zoom allowed

    EXPECT_FALSE(fit_bounds_view({}, viewport, MIN_ZOOM, MAX_ZOOM, 20.0));
    EXPECT_FALSE(
        fit_bounds_view({{NAN, 1.0}, {1.0, INFINITY}}, viewport, MIN_ZOOM, MAX_ZOOM, 20.0));

    // A window too small for its margins still gets an answer.
    const FitResult tiny =
        *fit_bounds_view({{50.0, 8.0}, {51.0, 9.0}}, QSizeF(10, 10), MIN_ZOOM, MAX_ZOOM, 20.0);
    EXPECT_GE(tiny.zoom, MIN_ZOOM);
    EXPECT_NEAR(tiny.centre.lon_deg, 8.5, 1e-6);
}

}  // namespace
}  // namespace tarvel::kestrow
