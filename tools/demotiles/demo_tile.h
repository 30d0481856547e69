#pragma once

#include <QByteArray>

namespace tarvel::demotiles {

// One 256 x 256 map tile of the demo's plain map as PNG: a pale ground with the lines of
// latitude and longitude (every 10 degrees, then every degree from zoom 5 and every tenth of a
// degree from zoom 9), so that the map shows where it is and how it moves without any real
// tile server. Empty when the tile is outside the zoom's grid. Any thread.
QByteArray render_demo_tile(int zoom, int x, int y);

}  // namespace tarvel::demotiles
