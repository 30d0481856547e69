#pragma once

#include <QPixmap>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

#include "intake/gps_data.h"
#include "support/clock.h"
#include "tracker/aircraft_target.h"
#include "tracker/aircraft_trails.h"
#include "tracker/control_tower.h"
#include "tracker/emergency_squawk.h"
#include "tracker/map_view/map_view.h"
#include "tracker/window/aircraft_selection.h"
#include "tracker/window/marker_icons.h"
#include "tracker/window/tile_servers.h"
#include "tracker/window/tracker_receiver.h"

namespace tarvel::kestrow {

// Which of the icons a traffic marker shows.
enum class MarkerIcon { traffic, own_aircraft, control_tower, selected };

// A traffic aircraft's marker on the map and the icon it was last given.
struct TrafficMarker {
    MarkerId id;
    MarkerIcon icon = MarkerIcon::traffic;
    bool emergency = false;  // drawn with the emergency halo and label
};

// The map view with the aircraft on it: one marker per traffic aircraft, kept in line with the
// traffic on every refresh, and the own-aircraft marker; where the map looks (centring,
// following the own aircraft) and which tile server it shows. It draws the selection and the
// targets that the window keeps; it keeps neither. User-interface thread only.
class TrackerMap {
  public:
    TrackerMap(QWidget* parent, const TileLoaderOptions& tiles, const QStringList& icon_folders,
               const TrackerReceiver& receiver, const AircraftSelection& selection,
               const AircraftTargets& targets);
    TrackerMap(const TrackerMap&) = delete;
    TrackerMap& operator=(const TrackerMap&) = delete;

    MapView* view() const { return view_; }
    // Called once for each aircraft that starts squawking an emergency code.
    void set_on_emergency_start(std::function<void(const EmergencyStart&)> on_start) {
        on_emergency_start_ = std::move(on_start);
    }
    // The tower test for a record, judged again only when the record changed.
    bool is_control_tower(const AirTrafficData& record) {
        return tower_verdicts_.is_control_tower(record);
    }
    // Trails: the selected aircraft's always, every aircraft's when this is on.
    void set_all_trails(bool on);
    bool all_trails() const { return all_trails_; }
    // The time the trails are kept by (the system clock unless a test sets its own).
    void set_clock(Clock& clock) { clock_ = &clock; }
    const AircraftTrails& trails() const { return trails_; }
    // Called with the marker of a traffic aircraft that the user clicked.
    void set_on_marker_click(std::function<void(MarkerId)> on_click) {
        on_click_ = std::move(on_click);
    }

    // Brings the traffic markers in line with `traffic`: removes those of aircraft that left,
    // moves, re-texts and re-icons the others, creates markers for new aircraft.
    void update_traffic_markers(const TrafficMap& traffic);
    // Draws or moves the own marker at `gps` with the given attitude and identity; the first
    // one also centres the map at the initial zoom.
    void draw_own_marker(const GPSData& gps, const AttitudeData* attitude,
                         const AircraftData* identity);
    void delete_own_marker();

    void center(double lat, double lon, std::optional<int> zoom = std::nullopt);
    // Centres the map at the initial zoom unless something has centred it already.
    void center_initially(double lat, double lon);
    bool initial_position_set() const { return initial_position_set_; }

    bool follow_aircraft() const { return follow_aircraft_; }
    void set_follow_aircraft(bool follow) { follow_aircraft_ = follow; }

    // The map loads the tiles of `url` (a template), up to `max_zoom`.
    void set_tile_server(const QString& url, int max_zoom);

    const std::unordered_map<std::string, TrafficMarker>& traffic_markers() const {
        return traffic_markers_;
    }
    const std::optional<MarkerId>& aircraft_marker() const { return aircraft_marker_; }
    const QPixmap& aircraft_image() const { return icons_.aircraft_image; }
    const QPixmap& traffic_image() const { return icons_.traffic_image; }

  private:
    // The marker text of one traffic aircraft, with its target mark in front.
    std::string marker_label(const std::string& address, const AirTrafficData& record, bool tower,
                             const std::optional<std::pair<double, double>>& own_position) const;
    void place_marker(const std::string& address, const AirTrafficData& record, QPixmap icon,
                      MarkerIcon kind, double rotation_deg, int z, const std::string& label);
    // The emergency look (red halo and label) and the label's placement priority.
    void style_marker(TrafficMarker& marker, std::optional<Emergency> emergency,
                      int label_priority);
    void draw_trails(const TrafficMap& traffic);

    const TrackerReceiver& receiver_;
    const AircraftSelection& selection_;
    const AircraftTargets& targets_;
    MapView* view_ = nullptr;
    MarkerIcons icons_;
    SelectedIconFile selected_icon_;
    std::function<void(MarkerId)> on_click_;
    std::optional<MarkerId> aircraft_marker_;
    std::unordered_map<std::string, TrafficMarker> traffic_markers_;
    bool follow_aircraft_ = true;
    bool initial_position_set_ = false;
    ControlTowerVerdicts tower_verdicts_;
    EmergencyWatch emergencies_;
    std::function<void(const EmergencyStart&)> on_emergency_start_;
    AircraftTrails trails_;
    bool all_trails_ = false;
    Clock* clock_ = &system_clock();
    std::vector<TrailPoint> trail_points_;  // kept between refreshes
};

}  // namespace tarvel::kestrow
