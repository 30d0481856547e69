#include "tracker/geodesy.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tarvel::kestrow {

namespace {

double radians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

double degrees(double radians) {
    return radians * 180.0 / std::numbers::pi;
}

}  // namespace

double haversine_nm(double lat1, double lon1, double lat2, double lon2) {
    const double phi1 = radians(lat1);
    const double phi2 = radians(lat2);
    const double delta_phi = radians(lat2 - lat1);
    const double delta_lambda = radians(lon2 - lon1);
    const double a = std::pow(std::sin(delta_phi / 2.0), 2) +
                     std::cos(phi1) * std::cos(phi2) * std::pow(std::sin(delta_lambda / 2.0), 2);
    // Rounding can push a a hair above 1; the clamp keeps the square root real.
    const double c = 2.0 * std::atan2(std::sqrt(a), std::sqrt(std::max(0.0, 1.0 - a)));
    return EARTH_RADIUS_NM * c;
}

GeoPoint destination_point(double lat, double lon, double distance_nm, double bearing_deg) {
    const double delta = distance_nm / EARTH_RADIUS_NM;
    const double theta = radians(bearing_deg);
    const double phi1 = radians(lat);
    const double lambda1 = radians(lon);
    const double phi2 = std::asin(std::sin(phi1) * std::cos(delta) +
                                  std::cos(phi1) * std::sin(delta) * std::cos(theta));
    const double lambda2 = lambda1 + std::atan2(std::sin(theta) * std::sin(delta) * std::cos(phi1),
                                                std::cos(delta) - std::sin(phi1) * std::sin(phi2));
    const double shifted = degrees(lambda2) + 540.0;
    double wrapped = shifted - 360.0 * std::floor(shifted / 360.0);
    // A value a hair below a multiple of 360 can round up to 360 itself.
    if (wrapped >= 360.0) {
        wrapped -= 360.0;
    }
    return GeoPoint{degrees(phi2), wrapped - 180.0};
}

int ceil_nm(double distance_nm) {
    if (!(distance_nm > 0.0)) {
        return 0;
    }
    const double rounded = std::ceil(distance_nm);
    return rounded >= 2147483647.0 ? 2147483647 : static_cast<int>(rounded);
}

std::vector<GeoPoint> circle_positions(double lat, double lon, double radius_nm, int points) {
    std::vector<GeoPoint> ring;
    if (points <= 0) {
        return ring;
    }
    ring.reserve(static_cast<std::size_t>(points) + 1);
    for (int i = 0; i < points; ++i) {
        const double bearing = 360.0 * i / points;
        ring.push_back(destination_point(lat, lon, radius_nm, bearing));
    }
    ring.push_back(ring.front());
    return ring;
}

}  // namespace tarvel::kestrow
