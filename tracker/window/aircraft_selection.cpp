// The selected aircraft: chosen by a click on its marker, a double-click in the traffic list or
// by the cycling keys, which step through the traffic in the list's order; shown in the
// information panel and drawn with the highlight icon; Escape clears it.
#include <QFrame>
#include <QVariantMap>

#include "tracker/window/aircraft_tracker_app.h"
#include "tracker/window/traffic_list_rows.h"

namespace tarvel::kestrow {

TrafficMap AircraftTrackerApp::traffic_from_receiver() const {
    TrafficMap traffic;
    if (udp_receiver) {
        udp_receiver->with_traffic_data([&](const TrafficTable& table) {
            traffic.reserve(table.size());
            for (const auto& [address, entry] : table) {
                traffic.insert_or_assign(address, entry.data);
            }
        });
    }
    return traffic;
}

void AircraftTrackerApp::redraw_markers_from_receiver() {
    update_traffic_markers(traffic_from_receiver());
}

void AircraftTrackerApp::on_aircraft_marker_click(MarkerId marker) {
    const QVariantMap data = map_widget->marker_data(marker).toMap();
    if (!data.contains("icao")) {
        return;
    }
    select_aircraft(data.value("icao").toString().toStdString());
    aircraft_info_frame->setFocus(Qt::MouseFocusReason);
}

void AircraftTrackerApp::select_aircraft(const std::string& icao_address) {
    const std::optional<TrafficEntry> entry =
        udp_receiver ? udp_receiver->find_traffic(icao_address) : std::nullopt;
    if (!entry) {
        // It aged out or left since the markers were drawn.
        selected_aircraft_icao.reset();
        setup_aircraft_info_panel();
        return;
    }
    selected_aircraft_icao = icao_address;
    update_aircraft_info_panel(*entry->data);
    redraw_markers_from_receiver();
}

void AircraftTrackerApp::clear_aircraft_selection() {
    selected_aircraft_icao.reset();
    setup_aircraft_info_panel();
    if (udp_receiver) {
        TrafficMap traffic = traffic_from_receiver();
        if (!traffic.empty()) {
            update_traffic_markers(traffic);
        }
    }
}

void AircraftTrackerApp::cycle_aircraft_forward() {
    cycle_selection(+1);
}

void AircraftTrackerApp::cycle_aircraft_backward() {
    cycle_selection(-1);
}

std::optional<std::string> AircraftTrackerApp::cycle_selection(int step) {
    if (!udp_receiver) {
        return std::nullopt;
    }
    // While a task has the receiver only its table is read, without the expiry.
    const TrafficMap traffic =
        receiver_busy() ? traffic_from_receiver() : udp_receiver->get_latest_data().traffic;
    // The traffic list's order, so that the keys walk the list from top to bottom.
    const std::optional<std::string> next =
        next_in_cycle(traffic_list_order(traffic), selected_aircraft_icao, step);
    if (!next) {
        return std::nullopt;
    }
    select_aircraft(*next);
    return selected_aircraft_icao;
}

}  // namespace tarvel::kestrow
