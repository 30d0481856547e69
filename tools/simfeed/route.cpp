#include "tools/simfeed/route.h"

#include <cmath>
#include <numbers>

namespace tarvel::simfeed {

namespace {

double radians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

// Near the arrival point the bearing toward it turns unstable; the last stretch flies the
// final track.
constexpr double FINAL_STRETCH_NM = 0.5;

}  // namespace

double normalize_deg(double degrees) {
    double wrapped = std::fmod(degrees, 360.0);
    if (wrapped < 0.0) {
        wrapped += 360.0;
    }
    return wrapped >= 360.0 ? 0.0 : wrapped;
}

double initial_bearing_deg(double lat1, double lon1, double lat2, double lon2) {
    const double phi1 = radians(lat1);
    const double phi2 = radians(lat2);
    const double delta_lambda = radians(lon2 - lon1);
    const double y = std::sin(delta_lambda) * std::cos(phi2);
    const double x =
        std::cos(phi1) * std::sin(phi2) - std::sin(phi1) * std::cos(phi2) * std::cos(delta_lambda);
    return normalize_deg(std::atan2(y, x) * 180.0 / std::numbers::pi);
}

Route::Route(const Airport& departure, const Airport& arrival)
    : departure_(departure),
      arrival_(arrival),
      length_nm_(kestrow::haversine_nm(departure.latitude_deg, departure.longitude_deg,
                                       arrival.latitude_deg, arrival.longitude_deg)),
      initial_track_deg_(initial_bearing_deg(departure.latitude_deg, departure.longitude_deg,
                                             arrival.latitude_deg, arrival.longitude_deg)),
      final_track_deg_(
          normalize_deg(initial_bearing_deg(arrival.latitude_deg, arrival.longitude_deg,
                                            departure.latitude_deg, departure.longitude_deg) +
                        180.0)) {}

RoutePoint Route::at(double distance_nm) const {
    if (distance_nm <= 0.0) {
        return {kestrow::destination_point(departure_.latitude_deg, departure_.longitude_deg,
                                           -distance_nm, initial_track_deg_ + 180.0),
                initial_track_deg_};
    }
    if (distance_nm >= length_nm_) {
        return {kestrow::destination_point(arrival_.latitude_deg, arrival_.longitude_deg,
                                           distance_nm - length_nm_, final_track_deg_),
                final_track_deg_};
    }
    kestrow::GeoPoint position = kestrow::destination_point(
        departure_.latitude_deg, departure_.longitude_deg, distance_nm, initial_track_deg_);
    double track = length_nm_ - distance_nm < FINAL_STRETCH_NM
                       ? final_track_deg_
                       : initial_bearing_deg(position.lat, position.lon, arrival_.latitude_deg,
                                             arrival_.longitude_deg);
    return {position, track};
}

}  // namespace tarvel::simfeed
