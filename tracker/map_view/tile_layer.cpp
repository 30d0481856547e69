#include "tracker/map_view/tile_layer.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tarvel::kestrow {

namespace {

// Basemap tiles kept drawn: 64 MiB, some 250 tiles.
constexpr int BASEMAP_CACHE_KIB = 64 * 1024;

// How many coarser levels are searched for a stand-in while a tile is missing; beyond four the
// enlarged picture is too blurred to help.
constexpr int MAX_STAND_IN_LEVELS = 4;

int wrap_column(int x, int n) {
    const int wrapped = x % n;
    return wrapped < 0 ? wrapped + n : wrapped;
}

}  // namespace

int tile_zoom_for(int view_zoom, double device_pixel_ratio, int server_max_zoom) {
    const int extra = device_pixel_ratio > 1.0
                          ? std::clamp(int(std::lround(std::log2(device_pixel_ratio))), 0, 2)
                          : 0;
    return std::clamp(view_zoom + extra, MIN_ZOOM, std::max(MIN_ZOOM, server_max_zoom));
}

TileLayer::TileLayer(TileLoader& loader, const BuiltinBasemap* basemap)
    : loader_(loader),
      basemap_(basemap && !basemap->empty() ? basemap : nullptr),
      basemap_tiles_(BASEMAP_CACHE_KIB) {}

void TileLayer::set_basemap_only(bool on) {
    basemap_only_ = on;
    invalidate();
}

bool TileLayer::draw_basemap(QPainter& painter, const QRectF& target, const TileId& tile) {
    if (!basemap_) {
        return false;
    }
    QPixmap* pixmap = basemap_tiles_.object(tile.key());
    if (!pixmap) {
        pixmap = new QPixmap(QPixmap::fromImage(basemap_->render_tile(tile)));
        basemap_tiles_.insert(tile.key(), pixmap,
                              std::max(1LL, pixmap->width() * pixmap->height() * 4LL / 1024));
    }
    painter.drawPixmap(target, *pixmap, QRectF(pixmap->rect()));
    return true;
}

void TileLayer::paint(QPainter& painter, const MapViewport& viewport) {
    stats_ = {};
    painter.fillRect(viewport.rect(),
                     basemap_only_ && basemap_ ? BASEMAP_WATER_COLOR : MAP_BACKGROUND_COLOR);

    const int z = tile_zoom_for(viewport.zoom, viewport.device_pixel_ratio, loader_.max_zoom());
    const int n = tiles_per_side(z);
    const double tile_px = viewport.world_px / n;  // logical pixels per tile on screen
    const QPointF& corner = viewport.top_left_world_px;
    const double w = viewport.size_px.width();
    const double h = viewport.size_px.height();
    Range range{z, int(std::floor(corner.x() / tile_px)),
                int(std::floor((corner.x() + w - 1e-6) / tile_px)),
                std::max(0, int(std::floor(corner.y() / tile_px))),
                std::min(n - 1, int(std::floor((corner.y() + h - 1e-6) / tile_px)))};
    if (range.x1 < range.x0 || range.y1 < range.y0) {
        return;
    }
    if (!requested_ || *requested_ != range) {
        if (basemap_only_) {
            loader_.request({});
        } else {
            request_range(range, viewport, tile_px);
        }
        requested_ = range;
    }

    const bool scaled = std::abs(tile_px * viewport.device_pixel_ratio - TILE_SIZE_PX) > 0.01;
    painter.setRenderHint(QPainter::SmoothPixmapTransform, scaled);
    painter.setPen(QPen(MAP_GRID_COLOR, 0));
    painter.setBrush(Qt::NoBrush);
    for (int ty = range.y0; ty <= range.y1; ++ty) {
        for (int tx = range.x0; tx <= range.x1; ++tx) {
            const TileId tile{z, wrap_column(tx, n), ty};
            const QRectF target(tx * tile_px - corner.x(), ty * tile_px - corner.y(), tile_px,
                                tile_px);
            ++stats_.tiles;
            const QPixmap* pixmap = basemap_only_ ? nullptr : loader_.cached(tile);
            if (pixmap) {
                painter.drawPixmap(target, *pixmap, QRectF(pixmap->rect()));
            } else if (!basemap_only_ && draw_coarser(painter, target, tile)) {
                // an enlarged piece of the real map beats the basemap
            } else if (draw_basemap(painter, target, tile)) {
                ++stats_.from_basemap;
                if (!basemap_only_ && loader_.recently_failed(tile)) {
                    ++stats_.failed;
                }
            } else {
                painter.drawRect(target);
            }
        }
    }
}

bool TileLayer::draw_coarser(QPainter& painter, const QRectF& target, const TileId& tile) const {
    for (int up = 1; up <= MAX_STAND_IN_LEVELS && tile.z - up >= 0; ++up) {
        const TileId coarse{tile.z - up, tile.x >> up, tile.y >> up};
        const QPixmap* pixmap = loader_.cached(coarse);
        if (!pixmap) {
            continue;
        }
        const double part = double(pixmap->width()) / (1 << up);
        const QRectF source((tile.x - (coarse.x << up)) * part, (tile.y - (coarse.y << up)) * part,
                            part, part);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawPixmap(target, *pixmap, source);
        return true;
    }
    return false;
}

void TileLayer::request_range(const Range& range, const MapViewport& viewport, double tile_px) {
    const int n = tiles_per_side(range.z);
    wanted_.clear();
    // The visible tiles and one ring around them, so that a short pan finds its tiles ready;
    // the ring comes after every visible tile, and a column is asked for once however narrow
    // the world is at this zoom.
    const int x0 = range.x0 - 1;
    const int x1 = std::min(range.x1 + 1, x0 + n - 1);
    const int y0 = std::max(0, range.y0 - 1);
    const int y1 = std::min(n - 1, range.y1 + 1);
    for (int ty = y0; ty <= y1; ++ty) {
        for (int tx = x0; tx <= x1; ++tx) {
            wanted_.push_back({range.z, wrap_column(tx, n), ty});
        }
    }
    // Tiles nearest the centre first: that is where the user looks.
    const QPointF centre_tile =
        (viewport.top_left_world_px +
         QPointF(viewport.size_px.width() / 2.0, viewport.size_px.height() / 2.0)) /
        tile_px;
    auto distance = [&](const TileId& t) {
        double dx = t.x + 0.5 - centre_tile.x();
        dx -= n * std::round(dx / n);
        const double dy = t.y + 0.5 - centre_tile.y();
        return dx * dx + dy * dy;
    };
    auto in_view = [&](const TileId& t) {
        if (t.y < range.y0 || t.y > range.y1) {
            return false;
        }
        for (int tx = range.x0; tx <= range.x1; ++tx) {
            if (wrap_column(tx, n) == t.x) {
                return true;
            }
        }
        return false;
    };
    std::sort(wanted_.begin(), wanted_.end(), [&](const TileId& a, const TileId& b) {
        const bool a_in = in_view(a);
        const bool b_in = in_view(b);
        return a_in != b_in ? a_in : distance(a) < distance(b);
    });
    loader_.request(wanted_);
}

}  // namespace tarvel::kestrow
