#pragma once

#include "tracker/map_view/web_mercator.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <cmath>

namespace tarvel::kestrow {

// What one paint of the map looks at, shared by the tile, shape and marker layers: the zoom,
// the widget's size and pixel density, and where its top-left corner lies in the world.
// Positions are handled as unit Web-Mercator coordinates (see lat_lon_to_unit); the world
// repeats east and west, and every layer draws the copy nearest to the view's centre.
struct MapViewport {
    int zoom = 0;
    QSizeF size_px;  // widget size, logical pixels
    double device_pixel_ratio = 1.0;
    QPointF centre_unit;  // unit position of the widget's centre
    double world_px = TILE_SIZE_PX;
    QPointF top_left_world_px;  // world pixel at the widget's top-left corner

    static MapViewport make(int zoom, QSizeF size_px, double device_pixel_ratio,
                            QPointF centre_unit) {
        MapViewport v;
        v.zoom = zoom;
        v.size_px = size_px;
        v.device_pixel_ratio = device_pixel_ratio > 0.0 ? device_pixel_ratio : 1.0;
        v.centre_unit = centre_unit;
        v.world_px = world_size_px(zoom);
        // Whole device pixels keep tiles and icons sharp instead of smeared across two pixels.
        const double dpr = v.device_pixel_ratio;
        const QPointF corner =
            centre_unit * v.world_px - QPointF(size_px.width() / 2.0, size_px.height() / 2.0);
        v.top_left_world_px =
            QPointF(std::round(corner.x() * dpr) / dpr, std::round(corner.y() * dpr) / dpr);
        return v;
    }

    QRectF rect() const { return {QPointF(0, 0), size_px}; }

    // The whole number of worlds to shift a unit x by so that it lies nearest the centre.
    double wrap_shift(double unit_x) const { return -std::round(unit_x - centre_unit.x()); }

    // Widget position of a unit position, taking the copy of the world nearest the centre.
    QPointF unit_to_screen(QPointF unit) const {
        return to_screen({unit.x() + wrap_shift(unit.x()), unit.y()});
    }
    // Widget position of a unit position in the world copy it names (no wrapping).
    QPointF to_screen(QPointF unit) const { return unit * world_px - top_left_world_px; }

    QPointF screen_to_unit(QPointF screen_px) const {
        return (screen_px + top_left_world_px) / world_px;
    }

    // A widget position moved onto the device-pixel grid.
    QPointF snap(QPointF screen_px) const {
        const double dpr = device_pixel_ratio;
        return {std::round(screen_px.x() * dpr) / dpr, std::round(screen_px.y() * dpr) / dpr};
    }
};

}  // namespace tarvel::kestrow
