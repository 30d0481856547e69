#include "tracker/map_view/trail_layer.h"

#include "tracker/map_view/hairline.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <optional>

namespace tarvel::kestrow {

namespace {

// Fading in steps: each step is one polyline, which is far quicker than a pen per segment.
constexpr int FADE_STEPS = 4;
// Trail points nearer than this to the one drawn before are skipped.
constexpr double MIN_STEP_PX = 5.0;

// Makes the rows of `area` transparent again.
void clear_rows(QImage& image, const QRect& area) {
    const QRect rows = area.intersected(image.rect());
    for (int y = rows.top(); y <= rows.bottom(); ++y) {
        std::fill_n(reinterpret_cast<QRgb*>(image.scanLine(y)) + rows.left(), rows.width(), 0u);
    }
}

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
    // The one-pixel lines of a crowd are blended into an image of their own, laid over the
    // map at once: a painter spends several times longer per pixel on such lines. Blending
    // over in two goes gives the same colours as blending each line onto the map.
    const double dpr = viewport.device_pixel_ratio;
    const bool hairlines = !smooth && painter.transform().type() <= QTransform::TxTranslate;
    std::optional<HairlineCanvas> canvas;
    QRectF drawn;  // where the hairlines went, in widget pixels
    if (hairlines) {
        const QSize size(int(std::ceil(viewport.size_px.width() * dpr)),
                         int(std::ceil(viewport.size_px.height() * dpr)));
        if (hairline_image_.size() != size) {
            hairline_image_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
            hairline_image_.fill(Qt::transparent);
        } else {
            clear_rows(hairline_image_, hairline_dirty_);
        }
        hairline_dirty_ = QRect();
        canvas.emplace(hairline_image_, 0);
    }
    // Many trails are drawn with one-pixel lines: a wide pen costs a stroker run per line,
    // which two thousand trails cannot afford; a trail styled wider stays so.
    const auto pen_width = [&](const TrailStyle& style) {
        return smooth || style.width_px > 1.5 ? style.width_px : 0.0;
    };
    const auto draw = [&](const Trail& trail, double shift, bool hairline) {
        const double width = pen_width(trail.style);
        for (QPolygonF& band : bands_) {
            band.clear();
        }
        // Each segment goes to the band of its newer end; a band's line starts where the
        // previous band's ended, so the trail has no gaps.
        int current = -1;
        QPointF last_drawn;
        const std::size_t last = trail.unit.size() - 1;
        const double scale = viewport.world_px;
        const double offset_x = shift * scale - viewport.top_left_world_px.x();
        const double offset_y = -viewport.top_left_world_px.y();
        const double min_step_sq = min_step_px * min_step_px;
        const double band_per_s = steps / max_age_s_;
        const TrailPoint* times = trail.points.data();
        const QPointF* unit = trail.unit.data();
        // Points older than the fade are skipped, all but the one the first segment starts at.
        std::size_t first = 0;
        while (first < last && now_s_ - times[first + 1].time_s >= max_age_s_) {
            ++first;
        }
        for (std::size_t i = first; i <= last; ++i) {
            const double age = std::max(0.0, now_s_ - times[i].time_s);
            const int band = std::min(int(age * band_per_s), steps - 1);
            const QPointF at(unit[i].x() * scale + offset_x, unit[i].y() * scale + offset_y);
            // Points closer than a few pixels to the last one drawn add nothing visible; the
            // newest point and each band's first are always drawn.
            if (band == current && i < last) {
                const double dx = at.x() - last_drawn.x();
                const double dy = at.y() - last_drawn.y();
                if (dx * dx + dy * dy < min_step_sq) {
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
            if (hairline) {
                QPolygonF& line = bands_[band];
                for (QPointF& p : line) {
                    p *= dpr;
                }
                canvas->set_colour(qPremultiply(colour.rgba()));
                canvas->polyline(line.constData(), line.size());
                continue;
            }
            painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin));
            painter.drawPolyline(bands_[band]);
        }
    };
    wide_.clear();
    for (const auto& [key, trail] : trails_) {
        if (trail.unit.size() < 2) {
            continue;
        }
        const double shift = viewport.wrap_shift(trail.unit.back().x());
        const QPointF top_left = viewport.to_screen(trail.bounds.topLeft() + QPointF(shift, 0));
        const QPointF bottom_right =
            viewport.to_screen(trail.bounds.bottomRight() + QPointF(shift, 0));
        const double reach = trail.style.width_px + 1.0;  // a straight trail has no height
        const QRectF box = QRectF(top_left, bottom_right).adjusted(-reach, -reach, reach, reach);
        if (!box.intersects(view)) {
            continue;
        }
        if (canvas && pen_width(trail.style) != 0.0) {
            wide_.push_back(&trail);  // drawn over the crowd's lines
            continue;
        }
        if (canvas) {
            drawn |= box;
        }
        draw(trail, shift, bool(canvas));
    }
    if (canvas && !drawn.isEmpty()) {
        const QRect pixels = QRectF(drawn.topLeft() * dpr, drawn.bottomRight() * dpr)
                                 .toAlignedRect()
                                 .intersected(hairline_image_.rect());
        hairline_dirty_ = pixels;
        if (!pixels.isEmpty()) {
            painter.drawImage(QRectF(QPointF(pixels.topLeft()) / dpr, QSizeF(pixels.size()) / dpr),
                              hairline_image_, pixels);
        }
    }
    for (const Trail* trail : wide_) {
        draw(*trail, viewport.wrap_shift(trail->unit.back().x()), false);
    }
    painter.restore();
}

}  // namespace tarvel::kestrow
