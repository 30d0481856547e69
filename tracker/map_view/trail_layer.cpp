#include "tracker/map_view/trail_layer.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tarvel::kestrow {

namespace {

// Fading in steps: each step is one polyline, which is far quicker than a pen per segment.
constexpr int FADE_STEPS = 4;
// Trail points nearer than this to the one drawn before are skipped.
constexpr double MIN_STEP_PX = 5.0;

}  // namespace

void TrailLayer::set_trail(const std::string& key, const std::vector<TrailPoint>& points,
                           const TrailStyle& style) {
    Trail& trail = trails_[key];
    trail.style = style;
    // Points the trail already had keep their conversion; usually only the newest is new.
    std::size_t drop = 0;
    while (drop < trail.points.size() && !points.empty() &&
           trail.points[drop].time_s < points.front().time_s) {
        ++drop;
    }
    std::size_t same = 0;
    while (drop + same < trail.points.size() && same < points.size() &&
           trail.points[drop + same].time_s == points[same].time_s &&
           trail.points[drop + same].position == points[same].position) {
        ++same;
    }
    // In place: no allocation once a trail has grown.
    std::vector<QPointF>& unit = trail.unit;
    unit.erase(unit.begin(), unit.begin() + long(drop));
    unit.resize(same);
    for (std::size_t i = same; i < points.size(); ++i) {
        QPointF p = lat_lon_to_unit(points[i].position);
        // A trail across the 180th meridian stays in one piece.
        if (!unit.empty()) {
            p.rx() += std::round(unit.back().x() - p.x());
        }
        unit.push_back(p);
    }
    trail.points = points;
    trail.bounds = QRectF();
    if (!trail.unit.empty()) {
        double x0 = trail.unit.front().x(), x1 = x0, y0 = trail.unit.front().y(), y1 = y0;
        for (const QPointF& p : trail.unit) {
            x0 = std::min(x0, p.x());
            x1 = std::max(x1, p.x());
            y0 = std::min(y0, p.y());
            y1 = std::max(y1, p.y());
        }
        trail.bounds = QRectF(QPointF(x0, y0), QPointF(x1, y1));
    }
}

bool TrailLayer::remove_trail(const std::string& key) {
    return trails_.erase(key) != 0;
}

void TrailLayer::set_time(double now_s, double max_age_s) {
    now_s_ = now_s;
    max_age_s_ = max_age_s > 0.0 ? max_age_s : 1.0;
}

void TrailLayer::paint(QPainter& painter, const MapViewport& viewport) {
    if (trails_.empty()) {
        return;
    }
    const QRectF view = viewport.rect().adjusted(-2, -2, 2, 2);
    const bool smooth = trails_.size() <= 50;
    // A crowd of trails is drawn coarser, so that ten thousand still fit into a frame.
    const double min_step_px =
        MIN_STEP_PX * std::clamp(std::sqrt(double(trails_.size()) / 2000.0), 1.0, 3.0);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, smooth);
    painter.setBrush(Qt::NoBrush);
    // A crowd fades in two steps instead of four: half the lines to draw.
    const int steps = trails_.size() > 2000 ? 2 : FADE_STEPS;
    bands_.resize(FADE_STEPS);
    for (const auto& [key, trail] : trails_) {
        if (trail.unit.size() < 2) {
            continue;
        }
        const double shift = viewport.wrap_shift(trail.unit.back().x());
        const QPointF top_left = viewport.to_screen(trail.bounds.topLeft() + QPointF(shift, 0));
        const QPointF bottom_right =
            viewport.to_screen(trail.bounds.bottomRight() + QPointF(shift, 0));
        const double reach = trail.style.width_px + 1.0;  // a straight trail has no height
        if (!QRectF(top_left, bottom_right)
                 .adjusted(-reach, -reach, reach, reach)
                 .intersects(view)) {
            continue;
        }
        for (QPolygonF& band : bands_) {
            band.clear();
        }
        // Each segment goes to the band of its newer end; a band's line starts where the
        // previous band's ended, so the trail has no gaps.
        int current = -1;
        QPointF last_drawn;
        const std::size_t last = trail.unit.size() - 1;
        for (std::size_t i = 0; i <= last; ++i) {
            const double age = now_s_ - trail.points[i].time_s;
            if (age >= max_age_s_ && i < last &&
                now_s_ - trail.points[i + 1].time_s >= max_age_s_) {
                continue;
            }
            const int band = std::clamp(int(std::max(0.0, age) / max_age_s_ * steps), 0, steps - 1);
            const QPointF at = viewport.to_screen(trail.unit[i] + QPointF(shift, 0));
            // Points closer than a few pixels to the last one drawn add nothing visible; the
            // newest point and each band's first are always drawn.
            if (band == current && i < last) {
                const QPointF d = at - last_drawn;
                if (d.x() * d.x() + d.y() * d.y() < min_step_px * min_step_px) {
                    continue;
                }
            }
            if (band != current && current >= 0 && !bands_[current].isEmpty()) {
                bands_[band].append(bands_[current].back());
            }
            bands_[band].append(at);
            last_drawn = at;
            current = band;
        }
        for (int band = 0; band < steps; ++band) {
            if (bands_[band].size() < 2) {
                continue;
            }
            QColor colour = trail.style.colour;
            colour.setAlphaF(colour.alphaF() * (1.0 - double(band) / steps));
            // Many trails are drawn with one-pixel lines: a wide pen costs a stroker run per
            // line, which two thousand trails cannot afford; a trail styled wider stays so.
            const double width = smooth || trail.style.width_px > 1.5 ? trail.style.width_px : 0.0;
            painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin));
            painter.drawPolyline(bands_[band]);
        }
    }
    painter.restore();
}

}  // namespace tarvel::kestrow
