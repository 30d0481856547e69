#include "tracker/map_view/web_mercator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tarvel::kestrow {

double clamp_latitude(double lat_deg) {
    if (std::isnan(lat_deg)) {
        return 0.0;
    }
    return std::clamp(lat_deg, -MAX_MERCATOR_LAT_DEG, MAX_MERCATOR_LAT_DEG);
}

double normalize_longitude(double lon_deg) {
    if (!std::isfinite(lon_deg)) {
        return 0.0;
    }
    if (lon_deg >= -180.0 && lon_deg < 180.0) {
        return lon_deg;  // unchanged to the last bit, so a position reads back as it was set
    }
    double folded = std::fmod(lon_deg + 180.0, 360.0);
    if (folded < 0.0) {
        folded += 360.0;
    }
    return folded - 180.0;
}

int tiles_per_side(int zoom) {
    return 1 << std::clamp(zoom, 0, 30);
}

double world_size_px(int zoom) {
    return double(TILE_SIZE_PX) * tiles_per_side(zoom);
}

QPointF lat_lon_to_unit(LatLon position) {
    constexpr double pi = std::numbers::pi;
    const double lat_rad = clamp_latitude(position.lat_deg) * pi / 180.0;
    const double x = (normalize_longitude(position.lon_deg) + 180.0) / 360.0;
    const double y = 0.5 - std::log(std::tan(pi / 4.0 + lat_rad / 2.0)) / (2.0 * pi);
    return {x, std::clamp(y, 0.0, 1.0)};
}

LatLon unit_to_lat_lon(QPointF unit) {
    constexpr double pi = std::numbers::pi;
    const double y = std::clamp(unit.y(), 0.0, 1.0);
    const double lat_rad = 2.0 * std::atan(std::exp((0.5 - y) * 2.0 * pi)) - pi / 2.0;
    return {clamp_latitude(lat_rad * 180.0 / pi), normalize_longitude(unit.x() * 360.0 - 180.0)};
}

QPointF lat_lon_to_world_px(LatLon position, int zoom) {
    return lat_lon_to_unit(position) * world_size_px(zoom);
}

LatLon world_px_to_lat_lon(QPointF world_px, int zoom) {
    return unit_to_lat_lon(world_px / world_size_px(zoom));
}

TileId tile_at_world_px(QPointF world_px, int zoom) {
    const int n = tiles_per_side(zoom);
    int x = int(std::floor(world_px.x() / TILE_SIZE_PX)) % n;
    if (x < 0) {
        x += n;
    }
    const int y = std::clamp(int(std::floor(world_px.y() / TILE_SIZE_PX)), 0, n - 1);
    return {zoom, x, y};
}

namespace {

// The shortest stretch of the world's circumference (unit x) that holds every x: the circle
// minus its widest empty gap. Returns the stretch's start and its length.
std::pair<double, double> covering_arc(std::vector<double> xs) {
    std::sort(xs.begin(), xs.end());
    double widest_gap = xs.front() + 1.0 - xs.back();  // the gap across the 180° meridian
    double start = xs.front();
    for (std::size_t i = 1; i < xs.size(); ++i) {
        const double gap = xs[i] - xs[i - 1];
        if (gap > widest_gap) {
            widest_gap = gap;
            start = xs[i];
        }
    }
    return {start, 1.0 - widest_gap};
}

}  // namespace

std::optional<FitResult> fit_bounds_view(const std::vector<LatLon>& points, QSizeF viewport_px,
                                         int min_zoom, int max_zoom, double margin_px) {
    std::vector<double> xs;
    xs.reserve(points.size());
    double y_min = 1.0;
    double y_max = 0.0;
    for (const LatLon& p : points) {
        if (!std::isfinite(p.lat_deg) || !std::isfinite(p.lon_deg)) {
            continue;
        }
        const QPointF unit = lat_lon_to_unit(p);
        xs.push_back(unit.x());
        y_min = std::min(y_min, unit.y());
        y_max = std::max(y_max, unit.y());
    }
    if (xs.empty()) {
        return std::nullopt;
    }
    const auto [x_start, x_span] = covering_arc(std::move(xs));

    const double usable_w = std::max(1.0, viewport_px.width() - 2.0 * margin_px);
    const double usable_h = std::max(1.0, viewport_px.height() - 2.0 * margin_px);
    int zoom = std::max(MIN_ZOOM, min_zoom);
    for (int z = std::min(max_zoom, MAX_ZOOM); z > zoom; --z) {
        const double size = world_size_px(z);
        if (x_span * size <= usable_w && (y_max - y_min) * size <= usable_h) {
            zoom = z;
            break;
        }
    }
    const QPointF centre_unit(x_start + x_span / 2.0, (y_min + y_max) / 2.0);
    return FitResult{unit_to_lat_lon(centre_unit), zoom};
}

}  // namespace tarvel::kestrow
