#include "tracker/map_view/map_view.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace tarvel::kestrow {

namespace {

constexpr double FIT_MARGIN_PX = 24.0;
constexpr int WHEEL_STEP = 120;  // one notch of a classic mouse wheel
constexpr int TILE_REPAINT_DELAY_MS = 30;

}  // namespace

MapView::MapView(QWidget* parent, TileLoaderOptions options)
    : QWidget(parent),
      loader_(new TileLoader(std::move(options), this)),
      tiles_(*loader_, &BuiltinBasemap::shipped()),
      link_opener_([](const QUrl& url) { QDesktopServices::openUrl(url); }) {
    setAttribute(Qt::WA_OpaquePaintEvent);  // every paint covers the whole widget
    setMinimumSize(64, 64);
    MarkerTextStyle style;
    style.font = font();
    markers_.set_default_text_style(style);
    // Tiles arrive one by one; one repaint for all that came within a frame or two keeps a map
    // full of markers from being painted a hundred times while it fills.
    tile_repaint_timer_.setSingleShot(true);
    tile_repaint_timer_.setInterval(TILE_REPAINT_DELAY_MS);
    connect(&tile_repaint_timer_, &QTimer::timeout, this, [this] { update(); });
    connect(loader_, &TileLoader::tile_loaded, this, [this] {
        if (!tile_repaint_timer_.isActive()) {
            tile_repaint_timer_.start();
        }
    });
    // Tiles that failed are asked for again once the loader allows it, so the map fills in
    // by itself when the network comes back, without the user having to pan.
    connect(&announcement_timer_, &QTimer::timeout, this, [this] {
        announcement_.clear();
        update();
    });
    retry_timer_.setSingleShot(true);
    retry_timer_.setInterval(int(std::clamp(loader_->retry_after_s(), 0.0, 3600.0) * 1000.0) + 250);
    connect(loader_, &TileLoader::tile_failed, this, [this] {
        if (!retry_timer_.isActive()) {
            retry_timer_.start();
        }
    });
    connect(&retry_timer_, &QTimer::timeout, this, [this] {
        tiles_.invalidate();
        update();
    });
}

MapView::~MapView() = default;

void MapView::set_tile_server(const QString& url_template, int max_zoom) {
    const bool builtin = url_template == QLatin1String(BUILTIN_BASEMAP_TEMPLATE);
    loader_->set_tile_server(builtin ? QString() : url_template, max_zoom);
    tiles_.set_basemap_only(builtin);
    tiles_.invalidate();
    update();
}

void MapView::announce(const QString& text, int duration_ms) {
    announcement_ = text;
    announcement_timer_.setSingleShot(true);
    announcement_timer_.start(std::max(0, duration_ms));
    update();
}

void MapView::set_attribution(std::vector<AttributionPart> parts) {
    attribution_ = std::move(parts);
    update();
}

void MapView::set_basemap_attribution(std::vector<AttributionPart> parts) {
    basemap_attribution_ = std::move(parts);
    update();
}

void MapView::set_tile_subdomains(const QStringList& subdomains) {
    loader_->set_subdomains(subdomains);
}

void MapView::set_user_agent(const QString& user_agent) {
    loader_->set_user_agent(user_agent);
}

MapViewport MapView::viewport() const {
    return MapViewport::make(zoom_, QSizeF(size()), devicePixelRatioF(), centre_unit_);
}

void MapView::set_centre_unit(QPointF unit) {
    unit.rx() -= std::floor(unit.x());
    unit.ry() = std::clamp(unit.y(), 0.0, 1.0);
    if (unit == centre_unit_) {
        return;
    }
    centre_unit_ = unit;
    update();
    const LatLon position = get_position();
    emit position_changed(position.lat_deg, position.lon_deg);
}

void MapView::set_position(double lat_deg, double lon_deg) {
    set_centre_unit(lat_lon_to_unit({lat_deg, lon_deg}));
}

LatLon MapView::get_position() const {
    return unit_to_lat_lon(centre_unit_);
}

void MapView::set_zoom(int zoom) {
    zoom = std::clamp(zoom, MIN_ZOOM, MAX_ZOOM);
    if (zoom == zoom_) {
        return;
    }
    zoom_ = zoom;
    update();
    emit zoom_changed(zoom_);
}

void MapView::zoom_about(int zoom, QPointF widget_px) {
    zoom = std::clamp(zoom, MIN_ZOOM, MAX_ZOOM);
    if (zoom == zoom_) {
        return;
    }
    // The point under the pointer stays under the pointer.
    const QPointF anchor = viewport().screen_to_unit(widget_px);
    const QPointF from_centre = widget_px - QPointF(width() / 2.0, height() / 2.0);
    set_zoom(zoom);
    set_centre_unit(anchor - from_centre / world_size_px(zoom_));
}

void MapView::fit_bounds(const std::vector<LatLon>& points) {
    const QSize area = size().isEmpty() ? sizeHint() : size();
    const std::optional<FitResult> fit =
        fit_bounds_view(points, QSizeF(area), MIN_ZOOM, MAX_ZOOM, FIT_MARGIN_PX);
    if (fit) {
        set_zoom(fit->zoom);
        set_position(fit->centre.lat_deg, fit->centre.lon_deg);
    }
}

LatLon MapView::screen_to_lat_lon(QPointF widget_px) const {
    return unit_to_lat_lon(viewport().screen_to_unit(widget_px));
}

QPointF MapView::lat_lon_to_screen(LatLon position) const {
    return viewport().unit_to_screen(lat_lon_to_unit(position));
}

MarkerId MapView::add_marker(LatLon position, const QPixmap& icon, const QString& text,
                             QVariant data, MarkerClickHandler on_click) {
    const MarkerId id = markers_.add(position, icon, text, std::move(data), std::move(on_click));
    update();
    return id;
}

bool MapView::repaint_if(bool changed) {
    // update() calls coalesce into one paint however many markers change.
    if (changed) {
        update();
    }
    return changed;
}

bool MapView::delete_marker(MarkerId id) {
    return repaint_if(markers_.remove(id));
}

void MapView::clear_markers() {
    markers_.clear();
    update();
}

bool MapView::move_marker(MarkerId id, LatLon position) {
    return repaint_if(markers_.move(id, position));
}

bool MapView::set_marker_text(MarkerId id, const QString& text) {
    return repaint_if(markers_.set_text(id, text));
}

bool MapView::set_marker_icon(MarkerId id, const QPixmap& icon) {
    return repaint_if(markers_.set_icon(id, icon));
}

bool MapView::set_marker_rotation(MarkerId id, double angle_deg) {
    return repaint_if(markers_.set_rotation(id, angle_deg));
}

bool MapView::set_marker_z(MarkerId id, int z) {
    return repaint_if(markers_.set_z(id, z));
}

bool MapView::set_marker_text_style(MarkerId id, const MarkerTextStyle& style) {
    return repaint_if(markers_.set_text_style(id, style));
}

bool MapView::set_marker_data(MarkerId id, QVariant data) {
    return markers_.set_data(id, std::move(data));
}

bool MapView::set_marker_click_handler(MarkerId id, MarkerClickHandler on_click) {
    return markers_.set_click_handler(id, std::move(on_click));
}

bool MapView::set_marker_label_priority(MarkerId id, int priority) {
    return repaint_if(markers_.set_label_priority(id, priority));
}

bool MapView::set_marker_halo(MarkerId id, const QColor& colour) {
    return repaint_if(markers_.set_halo(id, colour));
}

void MapView::set_label_placement(bool on) {
    markers_.set_label_placement(on);
    update();
}

void MapView::set_label_focus(std::optional<LatLon> focus) {
    markers_.set_label_focus(focus);
    update();
}

void MapView::set_default_marker_text_style(const MarkerTextStyle& style) {
    markers_.set_default_text_style(style);
    update();
}

ShapeId MapView::add_path(const std::vector<LatLon>& points, const QColor& color, double width_px) {
    const ShapeId id = shapes_.add(ShapeKind::Path, points, color, width_px, Qt::transparent);
    update();
    return id;
}

ShapeId MapView::add_polygon(const std::vector<LatLon>& points, const QColor& outline,
                             double width_px, const QColor& fill) {
    const ShapeId id = shapes_.add(ShapeKind::Polygon, points, outline, width_px, fill);
    update();
    return id;
}

bool MapView::set_shape_points(ShapeId id, const std::vector<LatLon>& points) {
    return repaint_if(shapes_.set_points(id, points));
}

bool MapView::delete_shape(ShapeId id) {
    return repaint_if(shapes_.remove(id));
}

void MapView::clear_shapes() {
    shapes_.clear();
    update();
}

void MapView::set_trail(const std::string& key, const std::vector<TrailPoint>& points,
                        const TrailStyle& style) {
    trails_.set_trail(key, points, style);
    update();
}

bool MapView::remove_trail(const std::string& key) {
    return repaint_if(trails_.remove_trail(key));
}

void MapView::retain_trails(const std::function<bool(const std::string&)>& keep) {
    trails_.retain(keep);
    update();
}

void MapView::set_trail_time(double now_s, double max_age_s) {
    trails_.set_time(now_s, max_age_s);
    update();
}

void MapView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const MapViewport view = viewport();
    tiles_.paint(painter, view);
    const TileLayer::PaintStats& shown = tiles_.last_paint();
    if (view.zoom >= BASEMAP_AIRPORT_MIN_ZOOM && shown.from_basemap > 0) {
        paint_airports(painter, view, font(), BuiltinBasemap::shipped().airports());
    }
    shapes_.paint(painter, view);
    trails_.paint(painter, view);
    // The corner boxes are drawn over the markers; labels keep out of where they were last.
    markers_.set_reserved_areas({scale_box_, attribution_box_, notice_box_});
    markers_.paint(painter, view);
    scale_box_ = paint_scale_and_zoom(painter, view, font());
    // The line credits what is on show: the provider, the basemap where it fills in, or both.
    drawn_attribution_ = attribution_;
    if (shown.from_basemap > 0 && !basemap_attribution_.empty() &&
        drawn_attribution_ != basemap_attribution_) {
        if (shown.from_basemap >= shown.tiles) {
            drawn_attribution_.clear();
        } else if (!drawn_attribution_.empty()) {
            drawn_attribution_.push_back({QStringLiteral(" \u00b7 "), {}});
        }
        drawn_attribution_.insert(drawn_attribution_.end(), basemap_attribution_.begin(),
                                  basemap_attribution_.end());
    }
    attribution_box_ = paint_attribution(painter, view, font(), drawn_attribution_,
                                         attribution_links_, scale_box_.right() + 8.0);
    notice_shown_ = shown.failed > 0;
    notice_box_ = QRectF();
    if (notice_shown_) {
        // A tile source on disk that cannot be read says why.
        const QString& source_error = loader_->source_error();
        const QString text =
            source_error.isEmpty()
                ? QString::fromLatin1(OFFLINE_NOTICE_TEXT)
                : QString("Tile source unavailable (%1): built-in map shown").arg(source_error);
        notice_box_ = paint_notice(painter, view, font(), text);
    }
    if (!announcement_.isEmpty()) {
        const QRectF alert = paint_notice(painter, view, font(), announcement_,
                                          notice_box_.isEmpty() ? 0.0 : notice_box_.bottom(), true);
        notice_box_ = notice_box_.united(alert);
    }
}

void MapView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    press_px_ = event->position();
    press_centre_unit_ = centre_unit_;
    dragging_ = false;
}

void MapView::mouseMoveEvent(QMouseEvent* event) {
    if (!press_px_ || !(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QPointF moved = event->position() - *press_px_;
    if (!dragging_ && moved.manhattanLength() >= QApplication::startDragDistance()) {
        dragging_ = true;
        setCursor(Qt::ClosedHandCursor);
    }
    if (dragging_) {
        set_centre_unit(press_centre_unit_ - moved / world_size_px(zoom_));
    }
}

void MapView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !press_px_) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const bool was_drag = dragging_;
    press_px_.reset();
    dragging_ = false;
    unsetCursor();
    if (was_drag) {
        return;
    }
    const QPointF at = event->position();
    for (const DrawnLink& link : attribution_links_) {
        const QString scheme = link.link.scheme().toLower();
        if (link.box.contains(at) && (scheme == "http" || scheme == "https")) {
            if (link_opener_) {
                link_opener_(link.link);
            }
            return;
        }
    }
    if (attribution_box_.contains(at)) {
        return;
    }
    if (const std::optional<MarkerId> hit = markers_.hit(at, viewport())) {
        // A copy, because the handler may delete its own marker.
        const MarkerClickHandler handler = markers_.click_handler(*hit);
        handler(*hit);
        return;
    }
    const LatLon where = screen_to_lat_lon(at);
    emit map_clicked(where.lat_deg, where.lon_deg);
}

void MapView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        zoom_about(zoom_ + 1, event->position());
    }
}

void MapView::wheelEvent(QWheelEvent* event) {
    wheel_remainder_ += event->angleDelta().y();
    const int steps = wheel_remainder_ / WHEEL_STEP;
    wheel_remainder_ -= steps * WHEEL_STEP;
    if (steps != 0) {
        zoom_about(zoom_ + steps, event->position());
    }
    event->accept();
}

}  // namespace tarvel::kestrow
