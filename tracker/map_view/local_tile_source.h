#pragma once

#include "tracker/map_view/web_mercator.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace tarvel::kestrow {

// Tiles a user prepared at home and keeps on disk: a folder of z/x/y image files, given as a
// path template ("/maps/tiles/{z}/{x}/{y}.png", optionally as a file: URL) or as the folder
// itself (then {z}/{x}/{y} with .png, .jpg, .jpeg or .webp is looked for), or an MBTiles file
// (the usual offline tile package: an SQLite database, read through Qt SQL's SQLite driver).
//
// Threads: the thread that opened it only.
class LocalTileSource {
  public:
    virtual ~LocalTileSource() = default;

    // The source a tile-server text names, when it names a local one: a path or file: URL, or
    // a file ending in ".mbtiles" (also as "mbtiles:PATH"). Nothing for http and https.
    static bool names_local_source(const QString& source_text);
    // Opens the source; nothing, with `error` set, when it cannot be read.
    static std::unique_ptr<LocalTileSource> open(const QString& source_text,
                                                 QString* error = nullptr);

    // The tile's image data, or nothing when the source has no such tile.
    virtual std::optional<QByteArray> read(const TileId& tile) = 0;
    // The deepest zoom the source holds, when it says.
    virtual std::optional<int> max_zoom() const { return std::nullopt; }
};

}  // namespace tarvel::kestrow
