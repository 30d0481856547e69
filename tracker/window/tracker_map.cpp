// The aircraft on the map. Markers are reused from one refresh to the next (moved, re-texted,
// re-iconed), and the map view keeps turned icons per icon and degree, so a refresh of a
// thousand aircraft turns no icon that it has turned before.
#include "tracker/window/tracker_map.h"

#include <QVariantMap>

#include "support/terminal_debug.h"
#include "support/text.h"
#include "tracker/control_tower.h"
#include "tracker/target_deviation.h"
#include "tracker/window/kestrow_constants.h"
#include "tracker/window/marker_labels.h"
#include "tracker/window/nautical_distance.h"
#include "tracker/window/own_position.h"

namespace tarvel::kestrow {

namespace {

// Drawing order: the selected aircraft above the own one, both above the rest.
constexpr int TOWER_Z = 1;
constexpr int OWN_Z = 2;
constexpr int SELECTED_Z = 3;

// Label priorities: the selected aircraft, the own one and emergencies are always labelled;
// towers come before the rest, which go by their nearness to the own position.
constexpr int SELECTED_LABEL = ALWAYS_SHOWN_LABEL_PRIORITY + 3;
constexpr int OWN_LABEL = ALWAYS_SHOWN_LABEL_PRIORITY + 2;
constexpr int EMERGENCY_LABEL = ALWAYS_SHOWN_LABEL_PRIORITY + 1;
constexpr int TOWER_LABEL = 50;

const QColor EMERGENCY_COLOR{0xD3, 0x2F, 0x2F};
const TrailStyle SELECTED_TRAIL{QColor(0x0D, 0x47, 0xA1), 2.5};
const TrailStyle TRAFFIC_TRAIL{QColor(0x1F, 0x5F, 0xBF, 200), 1.5};

void debug(const std::string& message) {
    terminal_debug_print(CHANNEL_KESTROW, "[DEBUG KESTROW] " + message);
}

}  // namespace

TrackerMap::TrackerMap(QWidget* parent, const TileLoaderOptions& tiles,
                       const QStringList& icon_folders, const TrackerReceiver& receiver,
                       const AircraftSelection& selection, const AircraftTargets& targets)
    : receiver_(receiver),
      selection_(selection),
      targets_(targets),
      view_(new MapView(parent, tiles)),
      icons_(load_marker_icons(icon_folders)),
      selected_icon_(icon_folders) {
    view_->setObjectName("map_widget");
    view_->resize(MAP_SIZE_WIDTH, MAP_SIZE_HEIGHT);
    view_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void TrackerMap::update_traffic_markers(const TrafficMap& traffic) {
    const std::shared_ptr<UDPReceiver> receiver = receiver_.current();
    const std::shared_ptr<const GPSData> gps = receiver ? receiver->latest_gps_data() : nullptr;
    if (!terminal_debug_enabled(CHANNEL_KESTROW)) {
        // no line is built for a channel nobody reads
    } else if (gps) {
        debug("Own position for distances: " + format_fixed(gps->latitude, 6) + ", " +
              format_fixed(gps->longitude, 6));
    } else {
        debug("No own position available for distances");
    }

    for (auto it = traffic_markers_.begin(); it != traffic_markers_.end();) {
        if (!traffic.contains(it->first)) {
            view_->delete_marker(it->second.id);
            it = traffic_markers_.erase(it);
        } else {
            ++it;
        }
    }

    const std::optional<std::pair<double, double>> own_position =
        get_own_position(receiver_, &traffic);
    const std::optional<std::string>& own_icao = receiver_.view().own_icao;
    const std::optional<std::string>& selected = selection_.selected();
    QPixmap selected_icon;
    if (selected && traffic.contains(*selected)) {
        selected_icon = selected_icon_.load();
    }

    for (const auto& [address, record_ptr] : traffic) {
        const AirTrafficData& record = *record_ptr;
        const bool tower = tower_verdicts_.is_control_tower(record);
        const bool is_own_address = own_icao && address == *own_icao;
        const bool own = is_own_address && !tower;
        if (tower && is_own_address) {
            debug("Own address " + address + " is a tower: drawn as a tower");
        } else if (own) {
            debug("Own aircraft " + address + " drawn from its traffic entry");
        }

        QPixmap icon = own     ? icons_.aircraft_image
                       : tower ? icons_.control_tower_image
                               : icons_.traffic_image;
        MarkerIcon kind = own     ? MarkerIcon::own_aircraft
                          : tower ? MarkerIcon::control_tower
                                  : MarkerIcon::traffic;
        const bool is_selected = selected == address && !tower;
        if (is_selected && !selected_icon.isNull()) {
            icon = selected_icon;
            kind = MarkerIcon::selected;
        }
        const int z = is_selected ? SELECTED_Z : own ? OWN_Z : tower ? TOWER_Z : 0;
        const double rotation_deg = tower ? 0.0 : record.heading_true;
        const std::optional<Emergency> emergency =
            tower ? std::nullopt : emergency_for_squawk(record.squawk_code);
        std::string label = marker_label(address, record, tower, own_position);
        if (emergency) {
            // A line of its own above the label, so that a long label cut at its end never
            // loses it.
            label = std::string(emergency_tag(*emergency)) + "\n" + label;
        }
        place_marker(address, record, icon, kind, rotation_deg, z, label);
        const int priority = selected == address ? SELECTED_LABEL
                             : own               ? OWN_LABEL
                             : emergency         ? EMERGENCY_LABEL
                             : tower             ? TOWER_LABEL
                                                 : 0;
        style_marker(traffic_markers_[address], emergency, priority);
    }

    if (own_position) {
        view_->set_label_focus(LatLon{own_position->first, own_position->second});
    } else {
        view_->set_label_focus(std::nullopt);
    }
    for (const EmergencyStart& start : emergencies_.update(traffic)) {
        if (on_emergency_start_) {
            on_emergency_start_(start);
        }
    }
    draw_trails(traffic);
}

void TrackerMap::style_marker(TrafficMarker& marker, std::optional<Emergency> emergency,
                              int label_priority) {
    view_->set_marker_label_priority(marker.id, label_priority);
    if (marker.emergency == emergency.has_value()) {
        return;
    }
    marker.emergency = emergency.has_value();
    view_->set_marker_halo(marker.id, emergency ? EMERGENCY_COLOR : QColor(Qt::transparent));
    MarkerTextStyle style = view_->default_marker_text_style();
    if (emergency) {
        style.color = EMERGENCY_COLOR.darker(115);
        style.font.setBold(true);
    }
    view_->set_marker_text_style(marker.id, style);
}

void TrackerMap::set_all_trails(bool on) {
    all_trails_ = on;
}

void TrackerMap::draw_trails(const TrafficMap& traffic) {
    const double now_s = clock_->now();
    trails_.update(traffic, now_s);
    const std::optional<std::string>& selected = selection_.selected();
    view_->retain_trails([&](const std::string& address) {
        return traffic.contains(address) && (all_trails_ || selected == address);
    });
    for (const auto& [address, record] : traffic) {
        const bool is_selected = selected == address;
        if (!all_trails_ && !is_selected) {
            continue;
        }
        const std::deque<TrailFix>* fixes = trails_.trail(address);
        if (!fixes) {
            continue;
        }
        trail_points_.clear();
        for (const TrailFix& fix : *fixes) {
            trail_points_.push_back({fix.time_s, {fix.latitude, fix.longitude}});
        }
        view_->set_trail(address, trail_points_, is_selected ? SELECTED_TRAIL : TRAFFIC_TRAIL);
    }
    view_->set_trail_time(now_s, AircraftTrails::TRAIL_AGE_S);
}

std::string TrackerMap::marker_label(
    const std::string& address, const AirTrafficData& record, bool tower,
    const std::optional<std::pair<double, double>>& own_position) const {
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
    const std::shared_ptr<UDPReceiver> receiver = receiver_.current();
    if (targets_.count(address) != 0 && receiver) {
        std::string mark;
        receiver->with_traffic_data([&](const TrafficTable& table) {
            mark = get_target_status_symbol(address, table, targets_);
        });
        if (!mark.empty()) {
            label = mark + " " + label;
        }
    }
    return label;
}

void TrackerMap::place_marker(const std::string& address, const AirTrafficData& record,
                              QPixmap icon, MarkerIcon kind, double rotation_deg, int z,
                              const std::string& label) {
    const LatLon position{record.latitude, record.longitude};
    const QString text = QString::fromStdString(label);
    const auto found = traffic_markers_.find(address);
    if (found != traffic_markers_.end() && view_->has_marker(found->second.id)) {
        const MarkerId id = found->second.id;
        found->second.icon = kind;
        view_->move_marker(id, position);
        view_->set_marker_text(id, text);
        view_->set_marker_icon(id, icon);
        view_->set_marker_rotation(id, rotation_deg);
        view_->set_marker_z(id, z);
        return;
    }
    QVariantMap data;
    data.insert("icao", QString::fromStdString(address));
    data.insert("callsign", QString::fromStdString(record.callsign));
    const MarkerId id = view_->add_marker(position, icon, text, data, [this](MarkerId clicked) {
        if (on_click_) {
            on_click_(clicked);
        }
    });
    view_->set_marker_rotation(id, rotation_deg);
    view_->set_marker_z(id, z);
    traffic_markers_[address] = {id, kind};
}

void TrackerMap::draw_own_marker(const GPSData& gps, const AttitudeData* attitude,
                                 const AircraftData* identity) {
    center_initially(gps.latitude, gps.longitude);
    const double heading_deg = attitude ? attitude->true_heading : gps.track;
    std::optional<std::string> callsign;
    std::string simulator_name;
    if (const std::shared_ptr<UDPReceiver> receiver = receiver_.current()) {
        callsign = receiver->callsign();
        simulator_name = receiver->simulator_name();
    }
    const QString text =
        QString::fromStdString(own_marker_text(identity, callsign, simulator_name));
    const LatLon position{gps.latitude, gps.longitude};
    // The marker keeps the upright icon; the map view turns it (and caches the turned copy).
    if (aircraft_marker_ && view_->has_marker(*aircraft_marker_)) {
        view_->move_marker(*aircraft_marker_, position);
        view_->set_marker_text(*aircraft_marker_, text);
        view_->set_marker_icon(*aircraft_marker_, icons_.aircraft_image);
        view_->set_marker_rotation(*aircraft_marker_, heading_deg);
        return;
    }
    aircraft_marker_ = view_->add_marker(position, icons_.aircraft_image, text);
    view_->set_marker_rotation(*aircraft_marker_, heading_deg);
    view_->set_marker_z(*aircraft_marker_, OWN_Z);
    view_->set_marker_label_priority(*aircraft_marker_, OWN_LABEL);
}

void TrackerMap::delete_own_marker() {
    if (aircraft_marker_) {
        view_->delete_marker(*aircraft_marker_);
        aircraft_marker_.reset();
    }
}

void TrackerMap::center(double lat, double lon, std::optional<int> zoom) {
    if (zoom) {
        view_->set_zoom(*zoom);
    }
    view_->set_position(lat, lon);
}

void TrackerMap::center_initially(double lat, double lon) {
    if (!initial_position_set_) {
        center(lat, lon, INITIAL_ZOOM);
        initial_position_set_ = true;
    }
}

void TrackerMap::set_tile_server(const QString& url, int max_zoom) {
    view_->set_tile_server(url, max_zoom);
}

}  // namespace tarvel::kestrow
