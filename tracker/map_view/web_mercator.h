#pragma once

#include <QPointF>
#include <QSizeF>

#include <cstdint>
#include <optional>
#include <vector>

namespace tarvel::kestrow {

// Edge length of one map tile, in pixels at its own zoom level.
inline constexpr int TILE_SIZE_PX = 256;
// The zoom range of the map view; tile servers may stop earlier (the view then enlarges the
// tiles of their deepest level).
inline constexpr int MIN_ZOOM = 0;
inline constexpr int MAX_ZOOM = 19;
// Web-Mercator's square world ends at this latitude, north and south.
inline constexpr double MAX_MERCATOR_LAT_DEG = 85.05112877980659;

// A point on the earth, in degrees.
struct LatLon {
    double lat_deg = 0.0;
    double lon_deg = 0.0;
    friend bool operator==(const LatLon&, const LatLon&) = default;
};

// One tile of the usual web-map grid: column x and row y at zoom z, row 0 in the north.
struct TileId {
    int z = 0;
    int x = 0;
    int y = 0;
    friend bool operator==(const TileId&, const TileId&) = default;
    // A single number for hashing and caching; distinct for every tile with z <= 24.
    std::uint64_t key() const {
        return (std::uint64_t(z) << 50) | (std::uint64_t(x) << 25) | std::uint64_t(y);
    }
};

// The latitude limited to the part of the earth that Web-Mercator can show.
double clamp_latitude(double lat_deg);
// The longitude folded into [-180, 180).
double normalize_longitude(double lon_deg);

// Number of tiles along one side of the world at `zoom`.
int tiles_per_side(int zoom);
// Edge length of the whole world at `zoom`, in pixels.
double world_size_px(int zoom);

// Web-Mercator position as a fraction of the world: x from 0 (180 W) to 1 (180 E), y from 0
// (north edge) to 1 (south edge). Latitudes beyond the Mercator limit are clamped.
QPointF lat_lon_to_unit(LatLon position);
// The inverse; x outside [0, 1) wraps around the world, y is clamped to [0, 1].
LatLon unit_to_lat_lon(QPointF unit);

// Position in world pixels at `zoom`: the unit position times the world size.
QPointF lat_lon_to_world_px(LatLon position, int zoom);
LatLon world_px_to_lat_lon(QPointF world_px, int zoom);

// The tile that holds a world pixel at `zoom` (column wrapped, row clamped to the grid).
TileId tile_at_world_px(QPointF world_px, int zoom);

// The view that shows every point: its centre and the largest zoom in [min_zoom, max_zoom] at
// which the points' bounds, plus `margin_px` on every side, fit into `viewport_px`. Points that
// straddle the 180° meridian are framed across it when that is the narrower way round. Points
// with a coordinate that is not a number are left out; without any point there is no view.
struct FitResult {
    LatLon centre;
    int zoom = MIN_ZOOM;
};
std::optional<FitResult> fit_bounds_view(const std::vector<LatLon>& points, QSizeF viewport_px,
                                         int min_zoom, int max_zoom, double margin_px);

}  // namespace tarvel::kestrow
