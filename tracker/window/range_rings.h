#pragma once

#include <QPixmap>

#include <optional>
#include <tuple>
#include <vector>

#include "tracker/geodesy.h"
#include "tracker/map_view/map_markers.h"
#include "tracker/map_view/map_shapes.h"
#include "tracker/window/range_ring_settings.h"

namespace tarvel::kestrow {

class MapView;

inline constexpr const char* RANGE_RING_OUTLINE_COLOR = "gray";
inline constexpr int RANGE_RING_BORDER_WIDTH = 2;
inline constexpr const char* RANGE_RING_LABEL_COLOR = "#555555";

// Grey range rings around the own tower, as on a radar scope: `count` rings `interval` NM
// apart, each a polygon on the map with its distance written due east of the centre, on the
// ring. The rings are drawn anew only when the centre (to the sixth decimal of a degree) or a
// setting changes, so the one-second refresh costs a comparison. User-interface thread only.
class RangeRings {
  public:
    explicit RangeRings(MapView* map);
    ~RangeRings();
    RangeRings(const RangeRings&) = delete;
    RangeRings& operator=(const RangeRings&) = delete;

    // Draws, keeps or removes the rings: removed when switched off or without a tower.
    void update(std::optional<GeoPoint> tower);
    // Removes every ring and label; the next update draws them again.
    void clear();

    const RangeRingSettings& settings() const { return settings_; }
    // Takes new settings; the next update applies them.
    void set_settings(const RangeRingSettings& settings) { settings_ = settings; }

    // What is on the map, for the window's tests.
    const std::vector<ShapeId>& polygons() const { return polygons_; }
    const std::vector<MarkerId>& labels() const { return labels_; }
    // How often the rings were drawn since the start.
    int draw_count() const { return draw_count_; }

  private:
    // The centre rounded to six decimals, the interval and the count of the rings drawn.
    using Key = std::tuple<double, double, double, int>;

    void draw(GeoPoint centre, double interval_nm, int count);

    MapView* map_;
    RangeRingSettings settings_;
    std::vector<ShapeId> polygons_;
    std::vector<MarkerId> labels_;
    std::optional<Key> key_;
    // One transparent pixel: the labels are markers that show only their text.
    QPixmap label_icon_;
    int draw_count_ = 0;
};

}  // namespace tarvel::kestrow
