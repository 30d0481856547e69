#pragma once

#include "tracker/map_view/map_viewport.h"
#include "tracker/map_view/web_mercator.h"

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QPolygonF>
#include <QRect>
#include <QRectF>

#include <string>
#include <unordered_map>
#include <vector>

class QPainter;

namespace tarvel::kestrow {

// One point of a trail: where an aircraft was, and when.
struct TrailPoint {
    double time_s = 0.0;
    LatLon position;
};

// How a trail is drawn.
struct TrailStyle {
    QColor colour{0x1F, 0x5F, 0xBF};
    double width_px = 1.5;
    friend bool operator==(const TrailStyle&, const TrailStyle&) = default;
};

// Thin lines behind aircraft that fade with age: fully drawn where the aircraft just was,
// gone at `max_age_s`. Trails are kept by a key (the aircraft's address); setting a trail
// again converts only its new points, so that a refresh of two thousand trails costs little.
// User-interface thread only.
class TrailLayer {
  public:
    void set_trail(const std::string& key, const std::vector<TrailPoint>& points,
                   const TrailStyle& style);
    bool remove_trail(const std::string& key);
    // Keeps only the trails whose key `keep` returns true for.
    template <typename Keep>
    void retain(Keep&& keep) {
        std::erase_if(trails_, [&](const auto& entry) { return !keep(entry.first); });
    }
    void clear() { trails_.clear(); }
    std::size_t size() const { return trails_.size(); }
    // The time the ages are measured from, and the age at which a trail has faded away.
    void set_time(double now_s, double max_age_s);

    void paint(QPainter& painter, const MapViewport& viewport);

  private:
    struct Trail {
        std::vector<TrailPoint> points;
        std::vector<QPointF> unit;
        QRectF bounds;
        TrailStyle style;
    };
    double now_s_ = 0.0;
    double max_age_s_ = 600.0;
    std::unordered_map<std::string, Trail> trails_;
    std::vector<QPolygonF> bands_;    // kept between paints
    std::vector<const Trail*> wide_;  // kept between paints
    QImage hairline_image_;           // the crowd's one-pixel lines, transparent elsewhere
    QRect hairline_dirty_;            // where hairline_image_ was drawn on last
};

}  // namespace tarvel::kestrow
