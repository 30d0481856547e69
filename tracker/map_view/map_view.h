#pragma once

#include "tracker/map_view/builtin_basemap.h"
#include "tracker/map_view/map_markers.h"
#include "tracker/map_view/map_overlays.h"
#include "tracker/map_view/map_shapes.h"
#include "tracker/map_view/tile_layer.h"
#include "tracker/map_view/tile_loader.h"
#include "tracker/map_view/trail_layer.h"
#include "tracker/map_view/web_mercator.h"

#include <QPointF>
#include <QTimer>
#include <QWidget>

#include <optional>
#include <vector>

namespace tarvel::kestrow {

// The tile "server" that is the built-in basemap: no network at all.
inline constexpr const char* BUILTIN_BASEMAP_TEMPLATE = "builtin:basemap";
// The notice shown while tiles cannot be had and the built-in map stands in for them.
inline constexpr const char* OFFLINE_NOTICE_TEXT = "Map tiles unavailable: built-in map shown";

// Opens a link of the attribution line (in the browser, by default).
using LinkOpener = std::function<void(const QUrl&)>;

// A slippy world map: Web-Mercator tiles of 256 pixels from a tile server, with markers, paths
// and polygons over them. The user pans by dragging and zooms with the wheel (about the
// pointer) or a double click; a click on a marker's icon calls its handler, a click on the
// empty map emits map_clicked. Without a tile server, or while tiles cannot be had, the map
// shows a neutral background with the tile grid and everything else works as usual.
//
// Threads: user-interface thread only, like every widget. Tiles arrive asynchronously through
// the view's TileLoader on the same thread.
class MapView : public QWidget {
    Q_OBJECT
  public:
    explicit MapView(QWidget* parent = nullptr, TileLoaderOptions options = {});
    ~MapView() override;

    // --- Tiles ---
    // Switches to a tile server: {z}, {x}, {y} and the optional {s} are filled in per tile;
    // `max_zoom` is the server's deepest level (deeper views enlarge its tiles). Requests of
    // the previous server are cancelled; position and zoom stay.
    void set_tile_server(const QString& url_template, int max_zoom = MAX_ZOOM);
    const QString& tile_server() const { return loader_->url_template(); }
    // Hosts for {s} (default "a", "b", "c").
    void set_tile_subdomains(const QStringList& subdomains);
    // True while the built-in basemap is the chosen tile server.
    bool builtin_basemap_only() const { return tiles_.basemap_only(); }
    // The provider's attribution line, drawn in the lower right corner; its links open the
    // provider's pages (http and https only).
    void set_attribution(std::vector<AttributionPart> parts);
    const std::vector<AttributionPart>& attribution() const { return attribution_; }
    // The built-in basemap's line: drawn instead of the provider's while every tile in view
    // comes from the basemap (the provider cannot be reached), after it while some do.
    void set_basemap_attribution(std::vector<AttributionPart> parts);
    // The line the last paint drew.
    const std::vector<AttributionPart>& drawn_attribution() const { return drawn_attribution_; }
    void set_link_opener(LinkOpener opener) { link_opener_ = std::move(opener); }
    // What the last paint showed: the corner boxes, and whether the offline notice was up.
    QRectF drawn_attribution_box() const { return attribution_box_; }
    const std::vector<DrawnLink>& drawn_attribution_links() const { return attribution_links_; }
    QRectF drawn_scale_box() const { return scale_box_; }
    bool offline_notice_shown() const { return notice_shown_; }
    // Shows a line at the top of the map for `duration_ms` (an emergency that began); a newer
    // one replaces it.
    void announce(const QString& text, int duration_ms = 30000);
    const QString& announcement() const { return announcement_; }
    const TileLayer::PaintStats& last_tile_paint() const { return tiles_.last_paint(); }
    // The User-Agent sent with every tile request (see tile_user_agent).
    void set_user_agent(const QString& user_agent);
    TileLoader& tile_loader() { return *loader_; }

    // --- Position and zoom ---
    // Centres the map on a point (latitude clamped to the Mercator limit, longitude folded).
    void set_position(double lat_deg, double lon_deg);
    LatLon get_position() const;
    // Zoom level 0 (whole world in one tile) to 19, clamped.
    void set_zoom(int zoom);
    int get_zoom() const { return zoom_; }
    // Centres the map on the points and picks the largest zoom that shows them all with a
    // small margin. Does nothing without a usable point.
    void fit_bounds(const std::vector<LatLon>& points);
    // Conversions between widget pixels and the earth for the current view.
    LatLon screen_to_lat_lon(QPointF widget_px) const;
    QPointF lat_lon_to_screen(LatLon position) const;

    // --- Markers ---
    // A marker whose icon is centred on the position, with the text right of it (one line per
    // '\n'), attached data and an optional click handler.
    MarkerId add_marker(LatLon position, const QPixmap& icon, const QString& text = {},
                        QVariant data = {}, MarkerClickHandler on_click = {});
    // The marker operations return false for a handle that is not (or no longer) on the map.
    bool delete_marker(MarkerId id);
    void clear_markers();
    bool move_marker(MarkerId id, LatLon position);
    bool set_marker_text(MarkerId id, const QString& text);
    bool set_marker_icon(MarkerId id, const QPixmap& icon);
    // Turns the icon clockwise by the angle (a heading: 90 points a north-up symbol east).
    // Turned icons are shared by all markers with the same icon and whole degree.
    bool set_marker_rotation(MarkerId id, double angle_deg);
    // Drawing order: higher z on top; equal z in order of creation (default z 0).
    bool set_marker_z(MarkerId id, int z);
    bool set_marker_text_style(MarkerId id, const MarkerTextStyle& style);
    bool set_marker_data(MarkerId id, QVariant data);
    bool set_marker_click_handler(MarkerId id, MarkerClickHandler on_click);
    // Labels of higher priority are placed first and so are always shown when there is room
    // beside their icon at all (default 0).
    bool set_marker_label_priority(MarkerId id, int priority);
    // A ring of colour behind the marker's icon, as for an emergency; transparent for none.
    bool set_marker_halo(MarkerId id, const QColor& colour);
    // Label placement (on by default): labels never overlap one another or hide an icon; a
    // label without room near its icon is left out until zoom or space allows. Off: every
    // label right of its icon.
    void set_label_placement(bool on);
    bool label_placement() const { return markers_.label_placement(); }
    // Among labels of equal priority, those nearer this point are placed first (the own
    // position); nothing: the view's centre.
    void set_label_focus(std::optional<LatLon> focus);
    // The labels and icons as the last paint drew them, in widget pixels.
    const std::vector<DrawnLabel>& drawn_labels() const { return markers_.drawn_labels(); }
    const std::vector<DrawnLabel>& drawn_icons() const { return markers_.drawn_icons(); }
    bool has_marker(MarkerId id) const { return markers_.contains(id); }
    std::optional<LatLon> marker_position(MarkerId id) const { return markers_.position(id); }
    QString marker_text(MarkerId id) const { return markers_.text(id); }
    QVariant marker_data(MarkerId id) const { return markers_.data(id); }
    std::size_t marker_count() const { return markers_.size(); }
    // Text style of markers without one of their own; starts with the widget's font.
    void set_default_marker_text_style(const MarkerTextStyle& style);
    const MarkerTextStyle& default_marker_text_style() const {
        return markers_.default_text_style();
    }

    // --- Paths and polygons (drawn below the markers) ---
    ShapeId add_path(const std::vector<LatLon>& points, const QColor& color, double width_px);
    ShapeId add_polygon(const std::vector<LatLon>& points, const QColor& outline, double width_px,
                        const QColor& fill = Qt::transparent);
    bool set_shape_points(ShapeId id, const std::vector<LatLon>& points);
    bool delete_shape(ShapeId id);
    void clear_shapes();
    bool has_shape(ShapeId id) const { return shapes_.contains(id); }
    std::vector<LatLon> shape_points(ShapeId id) const { return shapes_.points(id); }
    std::size_t shape_count() const { return shapes_.size(); }

    // --- Trails (drawn above the shapes, below the markers) ---
    // Sets the trail under `key` (oldest point first); it fades from full colour at the trail
    // time to nothing at the trail age.
    void set_trail(const std::string& key, const std::vector<TrailPoint>& points,
                   const TrailStyle& style = {});
    bool remove_trail(const std::string& key);
    // Removes every trail whose key `keep` returns false for.
    void retain_trails(const std::function<bool(const std::string&)>& keep);
    void set_trail_time(double now_s, double max_age_s);
    std::size_t trail_count() const { return trails_.size(); }

    QSize sizeHint() const override { return {800, 600}; }

  signals:
    // The centre moved (set_position, fit_bounds, dragging, zooming about the pointer).
    void position_changed(double lat_deg, double lon_deg);
    // The zoom level changed.
    void zoom_changed(int zoom);
    // The user clicked the map where no clickable marker is.
    void map_clicked(double lat_deg, double lon_deg);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

  private:
    MapViewport viewport() const;
    void set_centre_unit(QPointF unit);
    void zoom_about(int zoom, QPointF widget_px);
    bool repaint_if(bool changed);

    TileLoader* loader_;  // a child of this widget
    TileLayer tiles_;
    ShapeLayer shapes_;
    TrailLayer trails_;
    MarkerLayer markers_;
    int zoom_ = 2;
    QPointF centre_unit_{0.5, 0.5};
    // Dragging: where the left button went down and the centre at that moment.
    std::optional<QPointF> press_px_;
    QPointF press_centre_unit_;
    bool dragging_ = false;
    int wheel_remainder_ = 0;
    QTimer retry_timer_;
    QTimer tile_repaint_timer_;
    std::vector<AttributionPart> attribution_;
    std::vector<AttributionPart> basemap_attribution_;
    std::vector<AttributionPart> drawn_attribution_;
    LinkOpener link_opener_;
    std::vector<DrawnLink> attribution_links_;
    QRectF attribution_box_;
    QRectF scale_box_;
    QRectF notice_box_;
    bool notice_shown_ = false;
    QString announcement_;
    QTimer announcement_timer_;
};

}  // namespace tarvel::kestrow
