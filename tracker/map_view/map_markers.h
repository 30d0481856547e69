#pragma once

#include "tracker/map_view/icon_rotation.h"
#include "tracker/map_view/label_placement.h"
#include "tracker/map_view/label_typesetter.h"
#include "tracker/map_view/map_viewport.h"
#include "tracker/map_view/web_mercator.h"

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QString>
#include <QVarLengthArray>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class QPainter;

namespace tarvel::kestrow {

// Handle of a marker on a map view. It stays valid until the marker is deleted and is never
// handed out again, so a stale handle only makes the marker operations return false.
struct MarkerId {
    std::uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
    friend auto operator<=>(const MarkerId&, const MarkerId&) = default;
};

// Called with the marker's handle when the user clicks its icon. The handler may change or
// delete any marker, this one too.
using MarkerClickHandler = std::function<void(MarkerId)>;

// How a marker's text is drawn: right of the icon, each line of the text on its own line.
struct MarkerTextStyle {
    QFont font;
    QColor color{0x10, 0x10, 0x10};
    // Box behind the text, so that it reads on any tiles; transparent for none.
    QColor background{255, 255, 255, 200};
    friend bool operator==(const MarkerTextStyle&, const MarkerTextStyle&) = default;
};

// A label as the last paint drew it.
struct DrawnLabel {
    MarkerId id;
    QRectF box;  // the label's box on screen, padding included
};

// A label line longer than this many characters ends in "…".
inline constexpr int MAX_LABEL_CHARS = 40;

// The markers of one map view and their drawing: an icon centred on a position, optionally
// turned by a heading, with a text beside it, attached data and a click handler. Markers are
// drawn by ascending z, markers of equal z in order of creation. Only markers inside the view
// are laid out and drawn; text layouts and turned icons are kept until they change, so a
// paint allocates nothing.
//
// Labels are drawn after all icons. With label placement on (the default) no two labels
// overlap and none covers an icon: they are placed by label priority, then by nearness to the
// label focus (the view's centre when there is none), each beside its icon where there is
// room, moved inward at the view's edges; a label without room is left out while its icon
// stays. User-interface thread only.
class MarkerLayer {
  public:
    MarkerLayer();

    MarkerId add(LatLon position, const QPixmap& icon, const QString& text, QVariant data,
                 MarkerClickHandler on_click);
    bool remove(MarkerId id);
    void clear();

    bool move(MarkerId id, LatLon position);
    bool set_text(MarkerId id, const QString& text);
    bool set_icon(MarkerId id, const QPixmap& icon);
    bool set_rotation(MarkerId id, double angle_deg);
    bool set_z(MarkerId id, int z);
    bool set_text_style(MarkerId id, const MarkerTextStyle& style);
    bool set_data(MarkerId id, QVariant data);
    bool set_click_handler(MarkerId id, MarkerClickHandler on_click);
    // Higher priorities get their label placed first (default 0).
    bool set_label_priority(MarkerId id, int priority);
    // A ring of colour behind the icon (transparent: none).
    bool set_halo(MarkerId id, const QColor& colour);

    // Label placement on or off (off: every label right of its icon, as it comes).
    void set_label_placement(bool on) { placement_on_ = on; }
    bool label_placement() const { return placement_on_; }
    // Labels of equal priority nearer this point are placed first; nothing: the view's centre.
    void set_label_focus(std::optional<LatLon> focus);
    // Areas where no label may go (the map's corner boxes, drawn over the markers).
    void set_reserved_areas(std::vector<QRectF> areas) { reserved_ = std::move(areas); }
    // The labels and icons the last paint drew.
    const std::vector<DrawnLabel>& drawn_labels() const { return drawn_labels_; }
    const std::vector<DrawnLabel>& drawn_icons() const { return drawn_icons_; }

    bool contains(MarkerId id) const { return markers_.count(id.value) != 0; }
    std::size_t size() const { return markers_.size(); }
    std::optional<LatLon> position(MarkerId id) const;
    QString text(MarkerId id) const;
    QVariant data(MarkerId id) const;
    std::optional<double> rotation(MarkerId id) const;
    std::optional<int> z(MarkerId id) const;
    // Every marker's handle, from the bottom of the drawing order to the top.
    std::vector<MarkerId> ids_in_drawing_order();

    // Style of markers that were given none of their own (changes those already there too).
    void set_default_text_style(const MarkerTextStyle& style);
    const MarkerTextStyle& default_text_style() const { return default_style_->style; }

    void paint(QPainter& painter, const MapViewport& viewport);
    // The topmost marker with a click handler whose icon covers the widget position.
    std::optional<MarkerId> hit(QPointF screen_px, const MapViewport& viewport);
    MarkerClickHandler click_handler(MarkerId id) const;

  private:
    // A text style with the typesetter for its font; markers with equal styles share one.
    struct ResolvedStyle {
        explicit ResolvedStyle(const MarkerTextStyle& s) : style(s), typesetter(s.font) {}
        MarkerTextStyle style;
        LabelTypesetter typesetter;
    };
    struct Marker {
        MarkerId id;
        std::uint64_t serial = 0;
        int z = 0;
        LatLon position;
        QPointF unit;
        QPixmap icon;
        double rotation_deg = 0.0;
        QPixmap shown_icon;  // the icon as drawn: turned when rotation_deg is not 0
        QSizeF icon_size;
        QString text;
        std::shared_ptr<const ResolvedStyle> style;  // null: the layer's default
        bool layout_valid = false;
        QVarLengthArray<LabelLine, 1> lines;
        QSizeF text_size;
        double line_height = 0.0;
        QVariant data;
        MarkerClickHandler on_click;
        int label_priority = 0;
        QColor halo = Qt::transparent;
        QPointF at;  // screen position during a paint
    };

    Marker* find(MarkerId id);
    const Marker* find(MarkerId id) const;
    void refresh_icon(Marker& marker);
    void lay_out(Marker& marker);
    void sort_if_needed();
    void draw_label(QPainter& painter, const Marker& marker, const QRectF& box,
                    const MapViewport& viewport, const ResolvedStyle*& current_style);
    const ResolvedStyle& style_of(const Marker& marker) const {
        return marker.style ? *marker.style : *default_style_;
    }
    std::shared_ptr<const ResolvedStyle> resolve(const MarkerTextStyle& style);

    std::unordered_map<std::uint64_t, std::unique_ptr<Marker>> markers_;
    std::vector<Marker*> drawing_order_;
    bool order_dirty_ = false;
    std::uint64_t next_id_ = 1;
    // Declared before default_style_, which the constructor resolves through it.
    std::vector<std::weak_ptr<const ResolvedStyle>> styles_in_use_;
    std::shared_ptr<const ResolvedStyle> default_style_;
    RotatedIconCache rotated_icons_;
    bool placement_on_ = true;
    std::optional<QPointF> label_focus_unit_;
    LabelPlacer placer_;
    // Kept between paints so that a paint allocates nothing once they have grown.
    std::vector<Marker*> visible_;
    std::vector<LabelRequest> requests_;
    std::vector<DrawnLabel> drawn_labels_;
    std::vector<DrawnLabel> drawn_icons_;
    std::vector<QRectF> reserved_;
};

}  // namespace tarvel::kestrow
