// Where the own aircraft is, for distances and for following it: the own record of the
// traffic (the service returns it), else the simulator's position, else the observer position.
#include "tracker/window/own_position.h"

namespace tarvel::kestrow {

std::optional<std::pair<double, double>> get_own_position(const TrackerReceiver& tracker,
                                                          const TrafficMap* traffic) {
    const ReceiverView& view = tracker.view();
    const std::optional<std::string>& own_icao = view.own_icao;
    if (own_icao && traffic) {
        if (const TrafficRecord* own = traffic->find(*own_icao)) {
            return std::pair((*own)->latitude, (*own)->longitude);
        }
    }
    const std::shared_ptr<UDPReceiver> receiver = tracker.current();
    if (!receiver) {
        return std::nullopt;
    }
    if (own_icao) {
        if (const std::optional<TrafficEntry> own = receiver->find_traffic(*own_icao)) {
            return std::pair(own->data->latitude, own->data->longitude);
        }
    }
    if (const std::shared_ptr<const GPSData> gps = receiver->latest_gps_data()) {
        return std::pair(gps->latitude, gps->longitude);
    }
    if (view.has_observer()) {
        return std::pair(*view.manual_obs_lat, *view.manual_obs_lon);
    }
    return std::nullopt;
}

}  // namespace tarvel::kestrow
