#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tarvel::kestrow {

// The disk cache's size bound when the configuration names none, in megabytes.
inline constexpr double DEFAULT_TILE_CACHE_MB = 500.0;

// The traffic map's own keys of the configuration files ("pondro.json" before "tarvel.json",
// the first file that has a key decides it):
//   "tile_cache_mb"            number: the tile disk cache's bound (default 500, at least 10)
//   "custom_tile_source"       text: a URL template, a folder of z/x/y tiles or an MBTiles file;
//                              adds the "Custom" tile server
//   "custom_tile_attribution"  text: the attribution line of "Custom"
//   "custom_tile_max_zoom"     whole number: the deepest zoom of "Custom" (default 19)
// A value of the wrong type is passed over like a missing one.
struct MapSettings {
    std::int64_t tile_cache_bytes = std::int64_t(DEFAULT_TILE_CACHE_MB * 1024 * 1024);
    std::optional<std::string> custom_tile_source;
    std::string custom_tile_attribution;
    int custom_tile_max_zoom = 19;
};

// Reads the keys afresh from the configuration files.
MapSettings read_map_settings();

}  // namespace tarvel::kestrow
