#pragma once

#include "tracker/map_view/map_viewport.h"

#include <QFont>
#include <QRectF>
#include <QString>
#include <QUrl>

#include <vector>

class QPainter;

namespace tarvel::kestrow {

struct BasemapAirport;

// One piece of an attribution line: plain text, or text that links to a page.
struct AttributionPart {
    QString text;
    QUrl link;  // empty: plain text
    friend bool operator==(const AttributionPart&, const AttributionPart&) = default;
};

// Where a link of the attribution line was drawn.
struct DrawnLink {
    QRectF box;
    QUrl link;
};

// The scale bar's length: the largest round distance (1, 2 or 5 times a power of ten nautical
// miles) that fits into `max_px` at `nm_per_px`.
struct ScaleBar {
    double distance_nm = 0.0;
    double length_px = 0.0;
};
ScaleBar scale_bar_for(double nm_per_px, double max_px);
// Nautical miles per logical pixel at the view's centre.
double nm_per_px(const MapViewport& viewport);
// "20 NM", "0.5 NM": the scale bar's text.
QString scale_bar_text(double distance_nm);

// The small drawings over the map, each in one corner so that they never meet: the scale bar
// with the zoom level in the lower left, the attribution in the lower right, a notice at the
// top. Each returns the box it drew into. The attribution wraps its words to stay right of
// `reserved_left_px` (the scale bar). User-interface thread only.
QRectF paint_scale_and_zoom(QPainter& painter, const MapViewport& viewport, const QFont& font);
QRectF paint_attribution(QPainter& painter, const MapViewport& viewport, const QFont& font,
                         const std::vector<AttributionPart>& parts, std::vector<DrawnLink>& links,
                         double reserved_left_px = 0.0);
// A notice below `top_px`; `alert` draws it in red (an emergency), else in amber.
QRectF paint_notice(QPainter& painter, const MapViewport& viewport, const QFont& font,
                    const QString& text, double top_px = 0.0, bool alert = false);
// The airports of the built-in map inside the view: a small ring and the code.
void paint_airports(QPainter& painter, const MapViewport& viewport, const QFont& font,
                    const std::vector<BasemapAirport>& airports);

}  // namespace tarvel::kestrow
