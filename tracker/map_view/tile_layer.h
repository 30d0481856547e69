#pragma once

#include "tracker/map_view/builtin_basemap.h"
#include "tracker/map_view/map_viewport.h"
#include "tracker/map_view/tile_loader.h"

#include <QCache>
#include <QColor>
#include <QPixmap>

#include <optional>
#include <vector>

class QPainter;

namespace tarvel::kestrow {

// Neutral paper colour and a faint tile grid where no tile can be shown (offline, missing on
// the server, still loading): the markers stay readable and the map stays usable.
inline const QColor MAP_BACKGROUND_COLOR{0xE8, 0xE6, 0xE1};
inline const QColor MAP_GRID_COLOR{0xCF, 0xCB, 0xC3};

// The tile zoom for a view at `view_zoom` on a display with `device_pixel_ratio`: on a dense
// display one level deeper (two at 4x), so that each tile pixel meets one device pixel, capped
// at the server's deepest level (whose tiles are then enlarged).
int tile_zoom_for(int view_zoom, double device_pixel_ratio, int server_max_zoom);

// Draws the map's tiles for one viewport and tells the loader which tiles are on screen and
// in the ring of tiles just around it (nothing further: no prefetching beyond that ring).
// Where a tile is not in memory it draws the enlarged part of a coarser tile that is, else
// the built-in basemap's tile, else the background with the grid. With the basemap alone
// chosen, no tile is asked for. User-interface thread only.
class TileLayer {
  public:
    // What the last paint showed.
    struct PaintStats {
        int tiles = 0;
        int from_basemap = 0;
        // Of those, tiles the server could not deliver (not merely still loading).
        int failed = 0;
    };

    explicit TileLayer(TileLoader& loader, const BuiltinBasemap* basemap = nullptr);

    void paint(QPainter& painter, const MapViewport& viewport);
    // Makes the next paint hand the loader the visible tiles again (after a server change).
    void invalidate() { requested_.reset(); }
    // Shows the built-in basemap only and asks the loader for nothing.
    void set_basemap_only(bool on);
    bool basemap_only() const { return basemap_only_; }
    const PaintStats& last_paint() const { return stats_; }

  private:
    struct Range {
        int z, x0, x1, y0, y1;
        friend bool operator==(const Range&, const Range&) = default;
    };
    void request_range(const Range& range, const MapViewport& viewport, double tile_px);
    bool draw_coarser(QPainter& painter, const QRectF& target, const TileId& tile) const;
    bool draw_basemap(QPainter& painter, const QRectF& target, const TileId& tile);

    TileLoader& loader_;
    const BuiltinBasemap* basemap_;
    bool basemap_only_ = false;
    QCache<quint64, QPixmap> basemap_tiles_;  // cost in KiB
    PaintStats stats_;
    std::optional<Range> requested_;
    std::vector<TileId> wanted_;  // kept between paints so that requesting does not allocate
};

}  // namespace tarvel::kestrow
