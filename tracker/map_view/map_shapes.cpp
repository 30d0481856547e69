#include "tracker/map_view/map_shapes.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tarvel::kestrow {

namespace {

QPen shape_pen(const QColor& color, double width_px) {
    QPen pen(color, std::max(0.0, std::isfinite(width_px) ? width_px : 1.0));
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

}  // namespace

void ShapeLayer::place(Shape& shape, const std::vector<LatLon>& points) {
    shape.points.clear();
    shape.unit.clear();
    shape.points.reserve(points.size());
    shape.unit.reserve(points.size());
    double x_min = 0.0, x_max = 0.0, y_min = 0.0, y_max = 0.0;
    for (const LatLon& p : points) {
        if (!std::isfinite(p.lat_deg) || !std::isfinite(p.lon_deg)) {
            continue;  // one bad point must not spoil the whole line
        }
        shape.points.push_back({clamp_latitude(p.lat_deg), normalize_longitude(p.lon_deg)});
        QPointF unit = lat_lon_to_unit(shape.points.back());
        if (!shape.unit.empty()) {
            unit.rx() -= std::round(unit.x() - shape.unit.back().x());
        }
        if (shape.unit.empty()) {
            x_min = x_max = unit.x();
            y_min = y_max = unit.y();
        } else {
            x_min = std::min(x_min, unit.x());
            x_max = std::max(x_max, unit.x());
            y_min = std::min(y_min, unit.y());
            y_max = std::max(y_max, unit.y());
        }
        shape.unit.push_back(unit);
    }
    shape.unit_bounds = QRectF(QPointF(x_min, y_min), QPointF(x_max, y_max));
}

ShapeId ShapeLayer::add(ShapeKind kind, const std::vector<LatLon>& points, const QColor& color,
                        double width_px, const QColor& fill) {
    const ShapeId id{next_id_++};
    Shape& shape = shapes_[id.value];
    shape.kind = kind;
    shape.pen = shape_pen(color, width_px);
    shape.fill = fill;
    place(shape, points);
    return id;
}

bool ShapeLayer::remove(ShapeId id) {
    return shapes_.erase(id.value) != 0;
}

bool ShapeLayer::set_points(ShapeId id, const std::vector<LatLon>& points) {
    const auto it = shapes_.find(id.value);
    if (it == shapes_.end()) {
        return false;
    }
    place(it->second, points);
    return true;
}

bool ShapeLayer::set_style(ShapeId id, const QColor& color, double width_px, const QColor& fill) {
    const auto it = shapes_.find(id.value);
    if (it == shapes_.end()) {
        return false;
    }
    it->second.pen = shape_pen(color, width_px);
    it->second.fill = fill;
    return true;
}

std::optional<ShapeKind> ShapeLayer::kind(ShapeId id) const {
    const auto it = shapes_.find(id.value);
    return it == shapes_.end() ? std::nullopt : std::optional(it->second.kind);
}

std::vector<LatLon> ShapeLayer::points(ShapeId id) const {
    const auto it = shapes_.find(id.value);
    return it == shapes_.end() ? std::vector<LatLon>() : it->second.points;
}

void ShapeLayer::paint(QPainter& painter, const MapViewport& viewport) {
    if (shapes_.empty()) {
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF view = viewport.rect();
    for (const auto& [key, shape] : shapes_) {
        if (shape.unit.size() < 2) {
            continue;
        }
        const double shift = viewport.wrap_shift(shape.unit_bounds.center().x());
        const double half_pen = shape.pen.widthF() / 2.0 + 1.0;
        const QRectF bounds =
            QRectF(viewport.to_screen(shape.unit_bounds.topLeft() + QPointF(shift, 0)),
                   viewport.to_screen(shape.unit_bounds.bottomRight() + QPointF(shift, 0)))
                .adjusted(-half_pen, -half_pen, half_pen, half_pen);
        if (!bounds.intersects(view)) {
            continue;
        }
        scratch_.resize(qsizetype(shape.unit.size()));
        for (std::size_t i = 0; i < shape.unit.size(); ++i) {
            scratch_[qsizetype(i)] = viewport.to_screen(shape.unit[i] + QPointF(shift, 0));
        }
        painter.setPen(shape.pen.widthF() > 0.0 ? shape.pen : QPen(Qt::NoPen));
        if (shape.kind == ShapeKind::Polygon) {
            painter.setBrush(shape.fill.alpha() > 0 ? QBrush(shape.fill) : QBrush(Qt::NoBrush));
            painter.drawPolygon(scratch_);
        } else {
            painter.drawPolyline(scratch_);
        }
    }
    painter.restore();
}

}  // namespace tarvel::kestrow
