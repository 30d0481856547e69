#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tarvel::basemap {

// A point on the quantised grid of a TopoJSON file.
struct GridPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
};
using Line = std::vector<GridPoint>;

// One level of detail: land as polygons (each a list of rings, the first the outline, the
// others holes), and the borders between countries as open lines, all on one grid whose
// transform turns grid points into degrees.
struct Level {
    double scale_x = 1.0, scale_y = 1.0, translate_x = 0.0, translate_y = 0.0;
    std::vector<std::vector<Line>> land;
    std::vector<Line> borders;
};

// Reads a world-atlas "countries-*.json" topology: land from its object "land", borders from
// the arcs that two countries share. Throws std::runtime_error when it has not that form.
Level read_topology(const nlohmann::json& topology);

// The file format of the built-in basemap, little-endian:
//   "TVBASEMAP" and a format byte (1), a level count (u8), then per level: its scale in
//   metres per map unit of Natural Earth (u16: 110 or 50), the transform (four f64), the land
//   polygon count (varint) and for each its ring count and rings, the border count and the
//   borders. A line is its point count (varint) and its points, each as the zigzag varint
//   difference to the point before (the first to 0,0).
std::string write_basemap(const std::vector<std::pair<int, Level>>& levels);

}  // namespace tarvel::basemap
