#include "tracker/map_view/map_markers.h"

#include <QPainter>
#include <QStringTokenizer>

#include <algorithm>
#include <cmath>

namespace tarvel::kestrow {

namespace {

constexpr double TEXT_GAP_PX = 3.0;    // between the icon's right edge and the text box
constexpr double TEXT_PAD_X_PX = 2.0;  // text box padding
constexpr double TEXT_PAD_Y_PX = 1.0;
constexpr double MIN_HIT_SIZE_PX = 12.0;  // small icons still get a target a finger can hit

// A line of more than MAX_LABEL_CHARS characters cut to fit, ending in "…"; whole characters
// only, so that a pair of surrogates is never split.
QString shortened(QStringView line) {
    if (line.size() <= MAX_LABEL_CHARS) {
        return line.toString();
    }
    qsizetype cut = 0;
    int characters = 0;
    for (qsizetype at = 0; at < line.size(); ++characters) {
        if (characters == MAX_LABEL_CHARS - 1) {
            cut = at;
        }
        at += (line[at].isHighSurrogate() && at + 1 < line.size()) ? 2 : 1;
    }
    if (characters <= MAX_LABEL_CHARS) {
        return line.toString();
    }
    return line.left(cut).toString() + QChar(0x2026);
}

}  // namespace

MarkerLayer::MarkerLayer() : default_style_(resolve(MarkerTextStyle())) {}

std::shared_ptr<const MarkerLayer::ResolvedStyle> MarkerLayer::resolve(
    const MarkerTextStyle& style) {
    std::erase_if(styles_in_use_, [](const auto& weak) { return weak.expired(); });
    for (const auto& weak : styles_in_use_) {
        if (auto known = weak.lock(); known && known->style == style) {
            return known;
        }
    }
    auto made = std::make_shared<const ResolvedStyle>(style);
    styles_in_use_.push_back(made);
    return made;
}

MarkerId MarkerLayer::add(LatLon position, const QPixmap& icon, const QString& text, QVariant data,
                          MarkerClickHandler on_click) {
    auto marker = std::make_unique<Marker>();
    marker->id = MarkerId{next_id_++};
    marker->serial = marker->id.value;
    marker->position = {clamp_latitude(position.lat_deg), normalize_longitude(position.lon_deg)};
    marker->unit = lat_lon_to_unit(marker->position);
    marker->icon = icon;
    marker->text = text;
    marker->data = std::move(data);
    marker->on_click = std::move(on_click);
    refresh_icon(*marker);
    const MarkerId id = marker->id;
    drawing_order_.push_back(marker.get());
    markers_.emplace(id.value, std::move(marker));
    // A new marker has the highest serial, so it only breaks the order when its z is lower.
    if (drawing_order_.size() > 1 && drawing_order_[drawing_order_.size() - 2]->z > 0) {
        order_dirty_ = true;
    }
    return id;
}

bool MarkerLayer::remove(MarkerId id) {
    const auto it = markers_.find(id.value);
    if (it == markers_.end()) {
        return false;
    }
    const auto pos = std::find(drawing_order_.begin(), drawing_order_.end(), it->second.get());
    if (pos != drawing_order_.end()) {
        drawing_order_.erase(pos);
    }
    markers_.erase(it);
    return true;
}

void MarkerLayer::clear() {
    drawing_order_.clear();
    markers_.clear();
    order_dirty_ = false;
    rotated_icons_.clear();
}

MarkerLayer::Marker* MarkerLayer::find(MarkerId id) {
    const auto it = markers_.find(id.value);
    return it == markers_.end() ? nullptr : it->second.get();
}

const MarkerLayer::Marker* MarkerLayer::find(MarkerId id) const {
    const auto it = markers_.find(id.value);
    return it == markers_.end() ? nullptr : it->second.get();
}

bool MarkerLayer::move(MarkerId id, LatLon position) {
    Marker* marker = find(id);
    if (!marker) {
        return false;
    }
    marker->position = {clamp_latitude(position.lat_deg), normalize_longitude(position.lon_deg)};
    marker->unit = lat_lon_to_unit(marker->position);
    return true;
}

bool MarkerLayer::set_text(MarkerId id, const QString& text) {
    Marker* marker = find(id);
    if (!marker) {
        return false;
    }
    if (marker->text != text) {
        marker->text = text;
        marker->layout_valid = false;
    }
    return true;
}

bool MarkerLayer::set_icon(MarkerId id, const QPixmap& icon) {
    Marker* marker = find(id);
    if (!marker) {
        return false;
    }
    if (marker->icon.cacheKey() != icon.cacheKey()) {
        marker->icon = icon;
        refresh_icon(*marker);
    }
    return true;
}

bool MarkerLayer::set_rotation(MarkerId id, double angle_deg) {
    Marker* marker = find(id);
    if (!marker) {
        return false;
    }
    if (!std::isfinite(angle_deg)) {
        angle_deg = 0.0;
    }
    if (marker->rotation_deg != angle_deg) {
        marker->rotation_deg = angle_deg;
        refresh_icon(*marker);
    }
    return true;
}

bool MarkerLayer::set_z(MarkerId id, int z) {
    Marker* marker = find(id);
    if (!marker) {
        return false;
    }
    if (marker->z != z) {
        marker->z = z;
        order_dirty_ = true;
    }
    return true;
}

bool MarkerLayer::set_text_style(MarkerId id, const MarkerTextStyle& style) {
    Marker* marker = find(id);
    if (!marker) {
        return false;
    }
    std::shared_ptr<const ResolvedStyle> resolved = resolve(style);
    if (marker->style != resolved) {
        marker->style = std::move(resolved);
        marker->layout_valid = false;
    }
    return true;
}

bool MarkerLayer::set_data(MarkerId id, QVariant data) {
    Marker* marker = find(id);
    if (!marker) {
        return false;
    }
    marker->data = std::move(data);
    return true;
}

bool MarkerLayer::set_click_handler(MarkerId id, MarkerClickHandler on_click) {
    Marker* marker = find(id);
    if (!marker) {
        return false;
    }
    marker->on_click = std::move(on_click);
    return true;
}

bool MarkerLayer::set_label_priority(MarkerId id, int priority) {
    Marker* marker = find(id);
    if (!marker) {
        return false;
    }
    marker->label_priority = priority;
    return true;
}

bool MarkerLayer::set_halo(MarkerId id, const QColor& colour) {
    Marker* marker = find(id);
    if (!marker) {
        return false;
    }
    marker->halo = colour;
    return true;
}

void MarkerLayer::set_label_focus(std::optional<LatLon> focus) {
    label_focus_unit_.reset();
    if (focus) {
        label_focus_unit_ = lat_lon_to_unit(*focus);
    }
}

std::optional<LatLon> MarkerLayer::position(MarkerId id) const {
    const Marker* marker = find(id);
    return marker ? std::optional(marker->position) : std::nullopt;
}

QString MarkerLayer::text(MarkerId id) const {
    const Marker* marker = find(id);
    return marker ? marker->text : QString();
}

QVariant MarkerLayer::data(MarkerId id) const {
    const Marker* marker = find(id);
    return marker ? marker->data : QVariant();
}

std::optional<double> MarkerLayer::rotation(MarkerId id) const {
    const Marker* marker = find(id);
    return marker ? std::optional(marker->rotation_deg) : std::nullopt;
}

std::optional<int> MarkerLayer::z(MarkerId id) const {
    const Marker* marker = find(id);
    return marker ? std::optional(marker->z) : std::nullopt;
}

MarkerClickHandler MarkerLayer::click_handler(MarkerId id) const {
    const Marker* marker = find(id);
    return marker ? marker->on_click : MarkerClickHandler();
}

std::vector<MarkerId> MarkerLayer::ids_in_drawing_order() {
    sort_if_needed();
    std::vector<MarkerId> ids;
    ids.reserve(drawing_order_.size());
    for (const Marker* marker : drawing_order_) {
        ids.push_back(marker->id);
    }
    return ids;
}

void MarkerLayer::set_default_text_style(const MarkerTextStyle& style) {
    default_style_ = resolve(style);
    for (auto& [key, marker] : markers_) {
        if (!marker->style) {
            marker->layout_valid = false;
        }
    }
}

void MarkerLayer::refresh_icon(Marker& marker) {
    marker.shown_icon = rotated_icons_.rotated(marker.icon, marker.rotation_deg);
    marker.icon_size = marker.icon.isNull() ? QSizeF() : marker.icon.deviceIndependentSize();
}

void MarkerLayer::lay_out(Marker& marker) {
    marker.lines.clear();
    marker.text_size = {};
    marker.layout_valid = true;
    if (marker.text.isEmpty()) {
        return;
    }
    const LabelTypesetter& typesetter = style_of(marker).typesetter;
    marker.line_height = typesetter.line_height_px();
    double width = 0.0;
    for (const QStringView line : qTokenize(marker.text, u'\n')) {
        LabelLine laid_out = typesetter.set_line(shortened(line));
        width = std::max(width, laid_out.width_px);
        marker.lines.append(std::move(laid_out));
    }
    marker.text_size = {width, marker.line_height * marker.lines.size()};
}

void MarkerLayer::sort_if_needed() {
    if (!order_dirty_) {
        return;
    }
    std::sort(drawing_order_.begin(), drawing_order_.end(), [](const Marker* a, const Marker* b) {
        return a->z != b->z ? a->z < b->z : a->serial < b->serial;
    });
    order_dirty_ = false;
}

void MarkerLayer::paint(QPainter& painter, const MapViewport& viewport) {
    sort_if_needed();
    const QRectF view = viewport.rect();
    visible_.clear();
    requests_.clear();
    drawn_labels_.clear();
    drawn_icons_.clear();

    // Icons first, in drawing order; every label comes after, so that none is hidden.
    painter.setPen(Qt::NoPen);
    for (Marker* marker : drawing_order_) {
        const QPointF at = viewport.unit_to_screen(marker->unit);
        const QSizeF half_icon = marker->icon_size / 2.0;
        if (at.x() + half_icon.width() < 0.0 || at.x() - half_icon.width() > view.right() ||
            at.y() + half_icon.height() < 0.0 || at.y() - half_icon.height() > view.bottom()) {
            continue;
        }
        marker->at = at;
        visible_.push_back(marker);
        const QRectF icon_box(at - QPointF(half_icon.width(), half_icon.height()),
                              marker->icon_size);
        if (marker->halo.alpha() > 0) {
            const double radius = std::max(half_icon.width(), half_icon.height()) + 5.0;
            QColor fill = marker->halo;
            fill.setAlpha(fill.alpha() * 2 / 5);
            painter.setBrush(fill);
            painter.setPen(QPen(marker->halo, 2.5));
            painter.drawEllipse(at, radius, radius);
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::NoBrush);
        }
        if (!marker->shown_icon.isNull()) {
            painter.drawPixmap(viewport.snap(icon_box.topLeft()), marker->shown_icon);
        }
        drawn_icons_.push_back({marker->id, icon_box});
    }

    const QPointF focus =
        label_focus_unit_ ? viewport.unit_to_screen(*label_focus_unit_) : view.center();
    for (Marker* marker : visible_) {
        if (!marker->layout_valid) {
            lay_out(*marker);
        }
        const QSizeF half_icon = marker->icon_size / 2.0;
        LabelRequest request;
        request.icon =
            QRectF(marker->at - QPointF(half_icon.width(), half_icon.height()), marker->icon_size);
        if (!marker->lines.isEmpty()) {
            request.box = marker->text_size + QSizeF(2 * TEXT_PAD_X_PX, 2 * TEXT_PAD_Y_PX);
        }
        request.priority = marker->label_priority;
        const QPointF d = marker->at - focus;
        request.tie = d.x() * d.x() + d.y() * d.y();
        requests_.push_back(request);
    }

    const ResolvedStyle* current_style = nullptr;
    if (placement_on_) {
        const std::vector<std::optional<QRectF>>& boxes = placer_.place(requests_, view, reserved_);
        for (std::size_t i = 0; i < visible_.size(); ++i) {
            if (boxes[i]) {
                draw_label(painter, *visible_[i], *boxes[i], viewport, current_style);
            }
        }
        return;
    }
    for (std::size_t i = 0; i < visible_.size(); ++i) {
        const LabelRequest& request = requests_[i];
        if (request.box.isEmpty()) {
            continue;
        }
        const QPointF corner(request.icon.right() + TEXT_GAP_PX,
                             request.icon.center().y() - request.box.height() / 2.0);
        draw_label(painter, *visible_[i], QRectF(corner, request.box), viewport, current_style);
    }
}

void MarkerLayer::draw_label(QPainter& painter, const Marker& marker, const QRectF& box,
                             const MapViewport& viewport, const ResolvedStyle*& current_style) {
    const ResolvedStyle& resolved = style_of(marker);
    const MarkerTextStyle& style = resolved.style;
    if (&resolved != current_style) {
        painter.setFont(style.font);
        painter.setPen(style.color);
        current_style = &resolved;
    }
    if (style.background.alpha() > 0) {
        painter.fillRect(box, style.background);
    }
    QPointF line_at = viewport.snap(box.topLeft() + QPointF(TEXT_PAD_X_PX, TEXT_PAD_Y_PX));
    for (const LabelLine& line : marker.lines) {
        resolved.typesetter.draw(painter, line_at, line);
        line_at.ry() += marker.line_height;
    }
    drawn_labels_.push_back({marker.id, box});
}

std::optional<MarkerId> MarkerLayer::hit(QPointF screen_px, const MapViewport& viewport) {
    sort_if_needed();
    for (auto it = drawing_order_.rbegin(); it != drawing_order_.rend(); ++it) {
        const Marker* marker = *it;
        if (!marker->on_click) {
            continue;
        }
        const QPointF at = viewport.unit_to_screen(marker->unit);
        const double half_w = std::max(marker->icon_size.width(), MIN_HIT_SIZE_PX) / 2.0;
        const double half_h = std::max(marker->icon_size.height(), MIN_HIT_SIZE_PX) / 2.0;
        if (std::abs(screen_px.x() - at.x()) <= half_w &&
            std::abs(screen_px.y() - at.y()) <= half_h) {
            return marker->id;
        }
    }
    return std::nullopt;
}

}  // namespace tarvel::kestrow
