#include "tracker/window/flight_plan_controls.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QThreadPool>
#include <QVBoxLayout>

#include <atomic>
#include <mutex>

#include "tracker/map_view/map_view.h"
#include "tracker/window/char_width.h"
#include "tracker/window/kml_route.h"

namespace tarvel::kestrow {

namespace {

// How often the window looks whether a file has been read.
constexpr int JOB_POLL_MS = 20;
constexpr int SMALL_FONT_PT = 7;
constexpr int LOAD_BUTTON_CHARS = 15;

}  // namespace

// One reading of a file, shared by the worker and the window.
struct FlightPlanControls::Job {
    QString path;
    std::atomic<bool> cancel{false};
    std::atomic<bool> done{false};
    KmlRoute route;  // written by the worker before `done`, read by the window after it
};

FlightPlanControls::FlightPlanControls(QWidget* parent, std::function<MapView*()> map,
                                       std::function<bool()> following)
    : QGroupBox("Flight Plan", parent), map_(map), following_(std::move(following)) {
    setObjectName("flight_plan_group");
    setStyleSheet(
        "QGroupBox#flight_plan_group { border: 2px groove gray; margin-top: 1.1em; }"
        "QGroupBox#flight_plan_group::title { subcontrol-origin: margin; left: 6px; }");
    QFont small = font();
    small.setFamily("Arial");
    small.setPointSize(SMALL_FONT_PT);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 2, 4, 2);
    column->setSpacing(1);
    load_button_ = new QPushButton("Load KML", this);
    load_button_->setObjectName("flight_plan_load_button");
    load_button_->setMinimumWidth(chars_width(load_button_, LOAD_BUTTON_CHARS));
    connect(load_button_, &QPushButton::clicked, this, [this] { load_kml_file(); });
    show_checkbox_ = new QCheckBox("Show", this);
    show_checkbox_->setObjectName("flight_plan_show_checkbox");
    show_checkbox_->setFont(small);
    connect(show_checkbox_, &QCheckBox::clicked, this, [this] { toggle_flight_plan_display(); });
    status_label_ = new QLabel(this);
    status_label_->setObjectName("flight_plan_status_label");
    status_label_->setFont(small);
    column->addWidget(load_button_);
    column->addWidget(show_checkbox_);
    column->addWidget(status_label_);
    set_status("No FP", "gray");

    job_timer_.setInterval(JOB_POLL_MS);
    connect(&job_timer_, &QTimer::timeout, this, [this] { poll_job(); });
}

FlightPlanControls::~FlightPlanControls() {
    if (job_) {
        job_->cancel = true;
    }
}

void FlightPlanControls::set_status(const QString& text, const QString& colour) {
    status_label_->setText(text);
    status_color_ = colour;
    status_label_->setStyleSheet("color: " + colour + ";");
}

void FlightPlanControls::load_kml_file() {
    const QString path =
        QFileDialog::getOpenFileName(window(), "Select SimBrief KML File", current_kml_file_,
                                     "KML files (*.kml);;All files (*)");
    if (path.isEmpty()) {
        return;
    }
    load_kml_path(path);
}

void FlightPlanControls::load_kml_path(const QString& path) {
    if (job_) {
        job_->cancel = true;
    }
    current_kml_file_ = path;
    auto job = std::make_shared<Job>();
    job->path = path;
    job_ = job;
    set_status("Loading...", "gray");
    QThreadPool::globalInstance()->start([job] {
        job->route = read_kml_route(job->path, &job->cancel);
        job->done = true;
    });
    job_timer_.start();
}

void FlightPlanControls::poll_job() {
    if (!job_ || !job_->done) {
        return;
    }
    job_timer_.stop();
    const std::shared_ptr<Job> job = std::move(job_);
    job_.reset();
    finish_load(job->path, job->route.too_large, std::move(job->route.waypoints));
}

void FlightPlanControls::finish_load(const QString& path, bool too_large,
                                     std::vector<GeoPoint> waypoints) {
    if (too_large) {
        // A file this size is no route; what is loaded stays.
        set_status("Error loading KML", "red");
    } else if (waypoints.empty()) {
        // A file without a usable route changes nothing already loaded.
        set_status("Error: No route found in KML", "red");
    } else {
        waypoints_ = std::move(waypoints);
        set_status("Loaded: " + QFileInfo(path).fileName(), "green");
        show_checkbox_->setChecked(true);
        remove_route();
        draw_flight_plan(waypoints_);
    }
    emit load_finished();
}

void FlightPlanControls::draw_flight_plan(const std::vector<GeoPoint>& waypoints) {
    MapView* map = map_ ? map_() : nullptr;
    if (waypoints.empty() || !map) {
        return;
    }
    std::vector<LatLon> points;
    points.reserve(waypoints.size());
    for (const GeoPoint& point : waypoints) {
        points.push_back(LatLon{point.lat, point.lon});
    }
    path_ = map->add_path(points, QColor(FLIGHT_PLAN_PATH_COLOR), FLIGHT_PLAN_PATH_WIDTH);
    if (!following_ || !following_()) {
        map->fit_bounds(points);
    }
}

void FlightPlanControls::toggle_flight_plan_display() {
    remove_route();
    if (show_checkbox_->isChecked() && !waypoints_.empty()) {
        draw_flight_plan(waypoints_);
    }
}

void FlightPlanControls::remove_route() {
    if (path_) {
        if (MapView* map = map_ ? map_() : nullptr) {
            map->delete_shape(*path_);
        }
        path_.reset();
    }
}

}  // namespace tarvel::kestrow
