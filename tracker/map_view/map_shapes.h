#pragma once

#include "tracker/map_view/map_viewport.h"
#include "tracker/map_view/web_mercator.h"

#include <QColor>
#include <QPen>
#include <QPolygonF>
#include <QRectF>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

class QPainter;

namespace tarvel::kestrow {

// Handle of a path or polygon on a map view; never handed out twice.
struct ShapeId {
    std::uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
    friend auto operator<=>(const ShapeId&, const ShapeId&) = default;
};

enum class ShapeKind { Path, Polygon };

// The lines of one map view: paths (open polylines) and polygons (closed, with an outline and
// an optional fill), drawn below the markers in order of creation. Consecutive points are
// joined the short way round the earth, so a route across the 180° meridian stays one line.
// Shapes outside the view are skipped. User-interface thread only.
class ShapeLayer {
  public:
    ShapeId add(ShapeKind kind, const std::vector<LatLon>& points, const QColor& color,
                double width_px, const QColor& fill);
    bool remove(ShapeId id);
    void clear() { shapes_.clear(); }
    bool set_points(ShapeId id, const std::vector<LatLon>& points);
    bool set_style(ShapeId id, const QColor& color, double width_px, const QColor& fill);

    bool contains(ShapeId id) const { return shapes_.count(id.value) != 0; }
    std::size_t size() const { return shapes_.size(); }
    std::optional<ShapeKind> kind(ShapeId id) const;
    std::vector<LatLon> points(ShapeId id) const;

    void paint(QPainter& painter, const MapViewport& viewport);

  private:
    struct Shape {
        ShapeKind kind = ShapeKind::Path;
        std::vector<LatLon> points;
        std::vector<QPointF> unit;  // unwrapped: x may leave [0, 1) to keep segments short
        QRectF unit_bounds;
        QPen pen;
        QColor fill;
    };
    static void place(Shape& shape, const std::vector<LatLon>& points);

    std::map<std::uint64_t, Shape> shapes_;  // ids rise with creation, so this is drawing order
    std::uint64_t next_id_ = 1;
    QPolygonF scratch_;  // reused by every paint
};

}  // namespace tarvel::kestrow
