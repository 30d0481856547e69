// The window's side of its panels: the traffic list window, the range rings and their options
// window, and the stripe's optional flight-plan and recording groups. Each panel is a class
// of its own; this file hands them what they need of the window.

#include "tracker/control_tower.h"
#include "tracker/target_deviation.h"
#include "tracker/window/aircraft_tracker_app.h"
#include "tracker/window/bottom_stripe.h"
#include "tracker/window/flight_plan_controls.h"
#include "tracker/window/range_rings.h"
#include "tracker/window/recording_controls.h"
#include "tracker/window/rings_options_window.h"
#include "tracker/window/traffic_list_rows.h"
#include "tracker/window/traffic_list_window.h"

namespace tarvel::kestrow {

std::vector<TrafficListRow> AircraftTrackerApp::traffic_list_rows_now() {
    const std::shared_ptr<UDPReceiver> receiver = current_receiver();
    if (!receiver) {
        return {};
    }
    // While a task has the receiver only its table is read, without the expiry.
    const TrafficMap traffic =
        receiver_busy() ? receiver_.table_traffic() : receiver->get_latest_data().traffic;
    const AircraftTargets& targets = targets_.all();
    std::vector<TrafficListRow> rows;
    // The marks are measured against the live table, under its lock for the whole pass.
    receiver->with_traffic_data([&](const TrafficTable& table) {
        rows = traffic_list_rows(traffic, [&](const std::string& address) {
            return targets.empty() ? std::string()
                                   : get_target_status_symbol(address, table, targets);
        });
    });
    return rows;
}

TrafficListWindow* AircraftTrackerApp::traffic_list_window() const {
    return traffic_list_window_;
}

RingsOptionsWindow* AircraftTrackerApp::rings_options_window() const {
    return rings_options_window_;
}

void AircraftTrackerApp::open_traffic_list_window() {
    if (closed_) {
        return;
    }
    if (traffic_list_window_) {
        traffic_list_window_->refresh_and_raise();
        return;
    }
    traffic_list_window_ = new TrafficListWindow(
        this, [this] { return traffic_list_rows_now(); },
        [this](const std::string& address) {
            select_aircraft(address);
            master_->raise();
            master_->activateWindow();
        },
        [this](int step) { return cycle_selection(step); },
        [this] { return selection_.selected(); }, options_.traffic_list_refresh_ms);
    traffic_list_window_->show();
    traffic_list_window_->raise();
    traffic_list_window_->activateWindow();
}

void AircraftTrackerApp::update_traffic_list_window() {
    if (traffic_list_window_) {
        traffic_list_window_->update_traffic_list_window();
    }
}

void AircraftTrackerApp::close_traffic_list_window() {
    if (traffic_list_window_) {
        // Deleted at once, so its refresh can no longer run.
        delete traffic_list_window_.data();
    }
}

std::optional<std::pair<double, double>> AircraftTrackerApp::get_own_tower_position(
    const TrafficMap* traffic) {
    const std::optional<std::string>& own_icao = receiver_.view().own_icao;
    if (!own_icao) {
        return std::nullopt;
    }
    TrafficRecord own;
    if (traffic) {
        if (const TrafficRecord* found = traffic->find(*own_icao)) {
            own = *found;
        }
    } else if (const std::shared_ptr<UDPReceiver> receiver = current_receiver()) {
        if (const std::optional<TrafficEntry> entry = receiver->find_traffic(*own_icao)) {
            own = entry->data;
        }
    }
    if (!own || !map_->is_control_tower(*own)) {
        return std::nullopt;
    }
    return std::pair(own->latitude, own->longitude);
}

void AircraftTrackerApp::update_range_rings(const TrafficMap* traffic) {
    std::optional<GeoPoint> centre;
    if (range_rings_->settings().enabled) {
        if (const auto tower = get_own_tower_position(traffic)) {
            centre = GeoPoint{tower->first, tower->second};
        }
    }
    range_rings_->update(centre);
}

void AircraftTrackerApp::clear_range_rings() {
    range_rings_->clear();
}

void AircraftTrackerApp::open_rings_options_window() {
    if (closed_) {
        return;
    }
    if (rings_options_window_) {
        rings_options_window_->raise_window();
        return;
    }
    rings_options_window_ =
        new RingsOptionsWindow(this, range_rings_->settings(), [this](const RangeRingSettings& s) {
            range_rings_->set_settings(s);
            update_range_rings(nullptr);
        });
    rings_options_window_->raise_window();
}

void AircraftTrackerApp::close_rings_options_window() {
    if (rings_options_window_) {
        delete rings_options_window_.data();
    }
}

void AircraftTrackerApp::setup_optional_stripe_groups() {
    if (embedded_in_unified_) {
        return;
    }
    if (options_.flight_plan_ui) {
        flight_plan_controls_ = new FlightPlanControls(
            bottom_stripe_, [this] { return map_ ? map_->view() : nullptr; },
            [this] { return map_ && map_->follow_aircraft(); });
        bottom_stripe_->add_right_group(flight_plan_controls_);
    }
    if (options_.recording_ui) {
        recording_controls_ = new RecordingControls(
            bottom_stripe_, [this] { return receiver_busy() ? nullptr : current_receiver(); });
        bottom_stripe_->add_right_group(recording_controls_);
    }
}

}  // namespace tarvel::kestrow
