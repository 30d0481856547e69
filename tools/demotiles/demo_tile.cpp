#include "tools/demotiles/demo_tile.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>

#include <cmath>

namespace tarvel::demotiles {

namespace {

constexpr int TILE_PX = 256;
const QColor GROUND{0xEE, 0xEA, 0xDF};
const QColor MINOR_LINE{0xD9, 0xD2, 0xC0};
const QColor MAJOR_LINE{0xB9, 0xAE, 0x94};

// Web-mercator pixel of a longitude or latitude on the whole map at this zoom.
double x_of_lon(double lon_deg, double world_px) {
    return (lon_deg + 180.0) / 360.0 * world_px;
}
double y_of_lat(double lat_deg, double world_px) {
    const double lat = lat_deg * M_PI / 180.0;
    return (1.0 - std::log(std::tan(lat) + 1.0 / std::cos(lat)) / M_PI) / 2.0 * world_px;
}
double lon_of_x(double x_px, double world_px) {
    return x_px / world_px * 360.0 - 180.0;
}
double lat_of_y(double y_px, double world_px) {
    const double n = M_PI - 2.0 * M_PI * y_px / world_px;
    return 180.0 / M_PI * std::atan(std::sinh(n));
}

double grid_step_deg(int zoom) {
    if (zoom >= 9) {
        return 0.1;
    }
    return zoom >= 5 ? 1.0 : 10.0;
}

}  // namespace

QByteArray render_demo_tile(int zoom, int x, int y) {
    if (zoom < 0 || zoom > 22) {
        return {};
    }
    const double tiles = std::ldexp(1.0, zoom);
    if (x < 0 || y < 0 || x >= tiles || y >= tiles) {
        return {};
    }
    const double world_px = tiles * TILE_PX;
    const double left = x * TILE_PX;
    const double top = y * TILE_PX;

    QImage image(TILE_PX, TILE_PX, QImage::Format_RGB32);
    image.fill(GROUND);
    QPainter painter(&image);
    const double step = grid_step_deg(zoom);
    // Every tenth line (and the equator and the prime meridian) is drawn darker.
    const auto pen_for = [step](double value_deg) {
        const double major_step = step * 10.0;
        const double remainder = std::fmod(std::abs(value_deg) + 1e-9, major_step);
        return QPen(
            remainder < 1e-6 || std::abs(remainder - major_step) < 1e-6 ? MAJOR_LINE : MINOR_LINE,
            1.0);
    };

    const double west = lon_of_x(left, world_px);
    const double east = lon_of_x(left + TILE_PX, world_px);
    for (double lon = std::ceil(west / step) * step; lon <= east; lon += step) {
        const double px = x_of_lon(lon, world_px) - left;
        painter.setPen(pen_for(lon));
        painter.drawLine(QPointF(px, 0), QPointF(px, TILE_PX));
    }
    const double north = std::min(lat_of_y(top, world_px), 85.0);
    const double south = std::max(lat_of_y(top + TILE_PX, world_px), -85.0);
    for (double lat = std::ceil(south / step) * step; lat <= north; lat += step) {
        const double py = y_of_lat(lat, world_px) - top;
        painter.setPen(pen_for(lat));
        painter.drawLine(QPointF(0, py), QPointF(TILE_PX, py));
    }
    painter.end();

    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

}  // namespace tarvel::demotiles
