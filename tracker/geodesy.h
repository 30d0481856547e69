#pragma once

#include <vector>

// Spherical-earth geometry in nautical miles, for the distances beside each aircraft and for the
// range rings.

namespace tarvel::kestrow {

inline constexpr double EARTH_RADIUS_NM = 3440.065;
// Points of a range ring before it is closed.
inline constexpr int RANGE_RING_CIRCLE_POINTS = 72;

struct GeoPoint {
    double lat = 0.0;
    double lon = 0.0;

    bool operator==(const GeoPoint&) const = default;
};

// Great-circle distance between two points given in degrees.
double haversine_nm(double lat1, double lon1, double lat2, double lon2);

// The point `distance_nm` from the start along the great circle that leaves it on
// `bearing_deg` (true); its longitude lies in [-180, 180), so a point past the antimeridian
// wraps to the other side.
GeoPoint destination_point(double lat, double lon, double distance_nm, double bearing_deg);

// Whole nautical miles, rounded up: 0 for 0 and below (and for a distance that is not a
// number), 1 for 0.01, 11 for 10.0001.
int ceil_nm(double distance_nm);

// A closed ring around the centre: `points` points from due north clockwise, then the first
// one again (73 by default); empty for no points.
std::vector<GeoPoint> circle_positions(double lat, double lon, double radius_nm,
                                       int points = RANGE_RING_CIRCLE_POINTS);

}  // namespace tarvel::kestrow
