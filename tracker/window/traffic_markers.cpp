// The aircraft on the map: one marker per traffic aircraft, kept in line with the traffic on
// every refresh, and the own-aircraft marker. Markers are reused from one refresh to the next
// (moved, re-texted, re-iconed), and the map view keeps turned icons per icon and degree, so a
// refresh of a thousand aircraft turns no icon that it has turned before.
#include <QString>
#include <QVariantMap>

#include "support/terminal_debug.h"
#include "support/text.h"
#include "tracker/control_tower.h"
#include "tracker/map_view/icon_rotation.h"
#include "tracker/target_deviation.h"
#include "tracker/window/aircraft_tracker_app.h"
#include "tracker/window/kestrow_constants.h"
#include "tracker/window/marker_labels.h"
#include "tracker/window/nautical_distance.h"

namespace tarvel::kestrow {

namespace {

// Drawing order: the selected aircraft above the own one, both above the rest.
constexpr int TOWER_Z = 1;
constexpr int OWN_Z = 2;
constexpr int SELECTED_Z = 3;

void debug(const std::string& message) {
    terminal_debug_print(CHANNEL_KESTROW, "[DEBUG KESTROW] " + message);
}

}  // namespace

QPixmap AircraftTrackerApp::rotate_image(double angle_deg) const {
    return rotate_icon(aircraft_image, angle_deg);
}

QPixmap AircraftTrackerApp::rotate_traffic_image(double angle_deg) const {
    return rotate_icon(traffic_image, angle_deg);
}

void AircraftTrackerApp::update_traffic_markers(const TrafficMap& traffic) {
    const std::shared_ptr<const GPSData> gps =
        udp_receiver ? udp_receiver->latest_gps_data() : nullptr;
    if (gps) {
        debug("Own position for distances: " + format_fixed(gps->latitude, 6) + ", " +
              format_fixed(gps->longitude, 6));
    } else {
        debug("No own position available for distances");
    }

    for (auto it = traffic_markers.begin(); it != traffic_markers.end();) {
        if (!traffic.contains(it->first)) {
            map_widget->delete_marker(it->second.id);
            it = traffic_markers.erase(it);
        } else {
            ++it;
        }
    }

    const std::optional<std::pair<double, double>> own_position = get_own_position(&traffic);
    const std::optional<std::string>& own_icao = receiver_view_.own_icao;
    QPixmap selected_icon;
    if (selected_aircraft_icao && traffic.contains(*selected_aircraft_icao)) {
        selected_icon = selected_icon_.load();
    }

    for (const auto& [address, record_ptr] : traffic) {
        const AirTrafficData& record = *record_ptr;
        const bool tower = is_control_tower(record);
        const bool is_own_address = own_icao && address == *own_icao;
        const bool own = is_own_address && !tower;
        if (tower && is_own_address) {
            debug("Own address " + address + " is a tower: drawn as a tower");
        } else if (own) {
            debug("Own aircraft " + address + " drawn from its traffic entry");
        }

        QPixmap icon = own ? aircraft_image : tower ? control_tower_image : traffic_image;
        MarkerIcon kind = own     ? MarkerIcon::own_aircraft
                          : tower ? MarkerIcon::control_tower
                                  : MarkerIcon::traffic;
        double rotation_deg = tower ? 0.0 : record.heading_true;

        std::string label;
        if (tower) {
            label = tower_label(record);
        } else {
            std::optional<int> distance_nm;
            if (own_position) {
                distance_nm = whole_nm_between(own_position->first, own_position->second,
                                               record.latitude, record.longitude);
            }
            label = aircraft_label(record, distance_nm);
        }
        // Only aircraft with targets can have a mark; the others need no look at the table.
        if (aircraft_targets.count(address) != 0 && udp_receiver) {
            std::string mark;
            udp_receiver->with_traffic_data([&](const TrafficTable& table) {
                mark = get_target_status_symbol(address, table, aircraft_targets);
            });
            if (!mark.empty()) {
                label = mark + " " + label;
            }
        }

        const bool selected = selected_aircraft_icao == address && !tower;
        if (selected && !selected_icon.isNull()) {
            icon = selected_icon;
            kind = MarkerIcon::selected;
        }
        const int z = selected ? SELECTED_Z : own ? OWN_Z : tower ? TOWER_Z : 0;

        const LatLon position{record.latitude, record.longitude};
        const QString text = QString::fromStdString(label);
        const auto found = traffic_markers.find(address);
        if (found != traffic_markers.end() && map_widget->has_marker(found->second.id)) {
            const MarkerId id = found->second.id;
            found->second.icon = kind;
            map_widget->move_marker(id, position);
            map_widget->set_marker_text(id, text);
            map_widget->set_marker_icon(id, icon);
            map_widget->set_marker_rotation(id, rotation_deg);
            map_widget->set_marker_z(id, z);
        } else {
            QVariantMap data;
            data.insert("icao", QString::fromStdString(address));
            data.insert("callsign", QString::fromStdString(record.callsign));
            const MarkerId id = map_widget->add_marker(
                position, icon, text, data,
                [this](MarkerId clicked) { on_aircraft_marker_click(clicked); });
            map_widget->set_marker_rotation(id, rotation_deg);
            map_widget->set_marker_z(id, z);
            traffic_markers[address] = {id, kind};
        }
    }
}

void AircraftTrackerApp::update_aircraft_marker(const ReceiverSnapshot& snapshot) {
    if (snapshot.gps) {
        draw_own_marker(*snapshot.gps, snapshot.attitude.get(), snapshot.aircraft.get());
    }
}

void AircraftTrackerApp::draw_own_marker(const GPSData& gps, const AttitudeData* attitude,
                                         const AircraftData* identity) {
    if (!initial_position_set) {
        center_map(gps.latitude, gps.longitude, INITIAL_ZOOM);
        initial_position_set = true;
    }
    const double heading_deg = attitude ? attitude->true_heading : gps.track;
    // The marker keeps the upright icon; the map view turns it (and caches the turned copy).
    rotated_image = aircraft_image;
    std::optional<std::string> callsign;
    std::string simulator_name;
    if (udp_receiver) {
        callsign = udp_receiver->callsign();
        simulator_name = udp_receiver->simulator_name();
    }
    const QString text =
        QString::fromStdString(own_marker_text(identity, callsign, simulator_name));
    const LatLon position{gps.latitude, gps.longitude};
    if (aircraft_marker && map_widget->has_marker(*aircraft_marker)) {
        map_widget->move_marker(*aircraft_marker, position);
        map_widget->set_marker_text(*aircraft_marker, text);
        map_widget->set_marker_icon(*aircraft_marker, rotated_image);
        map_widget->set_marker_rotation(*aircraft_marker, heading_deg);
        return;
    }
    aircraft_marker = map_widget->add_marker(position, rotated_image, text);
    map_widget->set_marker_rotation(*aircraft_marker, heading_deg);
    map_widget->set_marker_z(*aircraft_marker, OWN_Z);
}

void AircraftTrackerApp::delete_own_marker() {
    if (aircraft_marker) {
        map_widget->delete_marker(*aircraft_marker);
        aircraft_marker.reset();
    }
}

}  // namespace tarvel::kestrow
