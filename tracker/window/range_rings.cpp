#include "tracker/window/range_rings.h"

#include <QColor>
#include <QString>

#include <algorithm>
#include <cmath>

#include "tracker/map_view/map_view.h"

namespace tarvel::kestrow {

namespace {

double round6(double degrees) {
    return std::round(degrees * 1e6) / 1e6;
}

}  // namespace

RangeRings::RangeRings(MapView* map) : map_(map) {
    QImage pixel(1, 1, QImage::Format_ARGB32);
    pixel.fill(Qt::transparent);
    label_icon_ = QPixmap::fromImage(pixel);
}

RangeRings::~RangeRings() = default;

void RangeRings::update(std::optional<GeoPoint> tower) {
    if (!settings_.enabled || !tower) {
        clear();
        return;
    }
    const double interval = std::max(settings_.interval_nm, RANGE_RING_MIN_INTERVAL_NM);
    const int count = settings_.count;
    const Key key{round6(tower->lat), round6(tower->lon), interval, count};
    if (key_ && *key_ == key && !polygons_.empty()) {
        return;
    }
    draw(*tower, interval, count);
    key_ = key;
}

void RangeRings::clear() {
    for (const ShapeId id : polygons_) {
        map_->delete_shape(id);
    }
    for (const MarkerId id : labels_) {
        map_->delete_marker(id);
    }
    polygons_.clear();
    labels_.clear();
    key_.reset();
}

void RangeRings::draw(GeoPoint centre, double interval_nm, int count) {
    clear();
    MarkerTextStyle label_style = map_->default_marker_text_style();
    label_style.color = QColor(RANGE_RING_LABEL_COLOR);
    label_style.background = Qt::transparent;
    for (int ring = 1; ring <= count; ++ring) {
        const double radius = interval_nm * ring;
        std::vector<LatLon> outline;
        for (const GeoPoint& point : circle_positions(centre.lat, centre.lon, radius)) {
            outline.push_back(LatLon{point.lat, point.lon});
        }
        polygons_.push_back(map_->add_polygon(outline, QColor(RANGE_RING_OUTLINE_COLOR),
                                              RANGE_RING_BORDER_WIDTH, Qt::transparent));
        const GeoPoint east = destination_point(centre.lat, centre.lon, radius, 90.0);
        const MarkerId label = map_->add_marker(LatLon{east.lat, east.lon}, label_icon_,
                                                QString::fromStdString(ring_label_text(radius)));
        map_->set_marker_text_style(label, label_style);
        // Below every aircraft, so that a label never hides one.
        map_->set_marker_z(label, -1);
        labels_.push_back(label);
    }
    ++draw_count_;
}

}  // namespace tarvel::kestrow
