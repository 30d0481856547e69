#pragma once

#include <QGroupBox>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "tracker/geodesy.h"
#include "tracker/map_view/map_shapes.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace tarvel::kestrow {

class MapView;

inline constexpr const char* FLIGHT_PLAN_PATH_COLOR = "#3080FF";
inline constexpr int FLIGHT_PLAN_PATH_WIDTH = 3;

// The stripe's "Flight Plan" group: "Load KML" reads a route from a KML file and draws it on
// the map as a line, "Show" hides and shows it, and a small status says what happened. The
// file is read on a worker of the thread pool, so a large or hostile file never holds up the
// window; its result is picked up by a timer on the user-interface thread, and a later load
// or the group's end makes an unfinished one give up.
//
// It knows the map only through the map view and whether the map follows the aircraft (then
// the view is left where it is; otherwise it is fitted to the route).
// Threads: user-interface thread, except the reading, which shares only its job record.
class FlightPlanControls : public QGroupBox {
    Q_OBJECT
  public:
    // `map` gives the map view (which may be built after the stripe).
    FlightPlanControls(QWidget* parent, std::function<MapView*()> map,
                       std::function<bool()> following);
    ~FlightPlanControls() override;

    // Asks for a file ("Select SimBrief KML File") and loads it; nothing when cancelled.
    void load_kml_file();
    // Starts loading the route of `path`; the status follows once it is read.
    void load_kml_path(const QString& path);
    // Draws a line through the waypoints (nothing without any); fits the view to them unless
    // the map follows the aircraft.
    void draw_flight_plan(const std::vector<GeoPoint>& waypoints);
    // Follows the "Show" box: removes the drawn route, and draws it again while ticked.
    void toggle_flight_plan_display();
    // Removes the drawn route from the map (closing the map).
    void remove_route();

    bool loading() const { return job_ != nullptr; }
    const std::vector<GeoPoint>& flight_plan_waypoints() const { return waypoints_; }
    std::optional<ShapeId> flight_plan_path() const { return path_; }
    const QString& current_kml_file() const { return current_kml_file_; }
    // Colour name of the status text ("gray", "green", "red").
    const QString& status_color() const { return status_color_; }

  signals:
    // A load finished (whatever its outcome).
    void load_finished();

  private:
    struct Job;

    void set_status(const QString& text, const QString& colour);
    void poll_job();
    void finish_load(const QString& path, bool too_large, std::vector<GeoPoint> waypoints);

    std::function<MapView*()> map_;
    std::function<bool()> following_;
    QPushButton* load_button_ = nullptr;
    QCheckBox* show_checkbox_ = nullptr;
    QLabel* status_label_ = nullptr;
    QString status_color_;
    std::vector<GeoPoint> waypoints_;
    std::optional<ShapeId> path_;
    QString current_kml_file_;
    std::shared_ptr<Job> job_;
    QTimer job_timer_;
};

}  // namespace tarvel::kestrow
