// Where the own aircraft is, for distances and for following it: the own record of the
// traffic (the service returns it), else the simulator's position, else the observer position.
#include "tracker/window/aircraft_tracker_app.h"
#include "tracker/window/nautical_distance.h"

namespace tarvel::kestrow {

std::optional<std::pair<double, double>> AircraftTrackerApp::get_own_position(
    const TrafficMap* traffic) {
    const std::optional<std::string>& own_icao = receiver_view_.own_icao;
    if (own_icao && traffic) {
        if (const TrafficRecord* own = traffic->find(*own_icao)) {
            return std::pair((*own)->latitude, (*own)->longitude);
        }
    }
    if (!udp_receiver) {
        return std::nullopt;
    }
    if (own_icao) {
        if (const std::optional<TrafficEntry> own = udp_receiver->find_traffic(*own_icao)) {
            return std::pair(own->data->latitude, own->data->longitude);
        }
    }
    if (const std::shared_ptr<const GPSData> gps = udp_receiver->latest_gps_data()) {
        return std::pair(gps->latitude, gps->longitude);
    }
    if (receiver_view_.has_observer()) {
        return std::pair(*receiver_view_.manual_obs_lat, *receiver_view_.manual_obs_lon);
    }
    return std::nullopt;
}

std::optional<int> AircraftTrackerApp::distance_nm_to_own(double lat, double lon,
                                                          const TrafficMap* traffic) {
    const std::optional<std::pair<double, double>> own = get_own_position(traffic);
    if (!own) {
        return std::nullopt;
    }
    return whole_nm_between(own->first, own->second, lat, lon);
}

}  // namespace tarvel::kestrow
