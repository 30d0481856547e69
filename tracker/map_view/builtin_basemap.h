#pragma once

#include "tracker/map_view/web_mercator.h"

#include <QByteArrayView>
#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace tarvel::kestrow {

// Colours of the built-in map.
inline const QColor BASEMAP_WATER_COLOR{0xB7, 0xD0, 0xDC};
inline const QColor BASEMAP_LAND_COLOR{0xF3, 0xF0, 0xE8};
inline const QColor BASEMAP_COAST_COLOR{0x6F, 0x92, 0xA6};
inline const QColor BASEMAP_BORDER_COLOR{0x9C, 0x84, 0xA4};

// Airports of the built-in map are shown from this zoom level on.
inline constexpr int BASEMAP_AIRPORT_MIN_ZOOM = 8;

// A line of the built-in map in unit Web-Mercator coordinates, with its bounds.
struct BasemapLine {
    std::vector<QPointF> points;
    QRectF bounds;
};

// An airport of the built-in map.
struct BasemapAirport {
    QString code;
    LatLon position;
    QPointF unit;
};

// The world map that needs no network: coastlines and country borders from Natural Earth in
// two levels of detail (1:110m for the world, 1:50m from zoom 4), and the airports of the
// project's airport table. It draws itself as map tiles, so that it can stand in for any tile
// a server cannot deliver. Immutable once made; tiles may be drawn on any thread.
class BuiltinBasemap {
  public:
    struct Level {
        int scale = 0;  // Natural Earth scale: 110 or 50 (1:110m, 1:50m)
        std::vector<std::vector<BasemapLine>> land;  // polygons: outline, then holes
        std::vector<BasemapLine> borders;
    };

    // The map built into the program; empty when its data cannot be read (the map view then
    // shows its plain background).
    static const BuiltinBasemap& shipped();
    // Reads the file format that tools/basemap writes; nothing when the bytes are not one.
    static std::optional<BuiltinBasemap> parse(QByteArrayView bytes);
    // Reads the airport table (CSV with the columns icao_code, ..., latitude, longitude);
    // lines that cannot be read are skipped.
    void add_airports_csv(QByteArrayView csv);

    bool empty() const { return levels_.empty(); }
    const std::vector<Level>& levels() const { return levels_; }
    const std::vector<BasemapAirport>& airports() const { return airports_; }
    // The level drawn at a tile zoom.
    const Level* level_for_zoom(int zoom) const;

    // One tile of the map, `size_px` square: water, land with its coastline, borders.
    QImage render_tile(const TileId& tile, int size_px = TILE_SIZE_PX) const;

  private:
    std::vector<Level> levels_;
    std::vector<BasemapAirport> airports_;
};

}  // namespace tarvel::kestrow
