#pragma once

#include "tools/simfeed/airports.h"
#include "tracker/geodesy.h"

namespace tarvel::simfeed {

// A point on the route and the direction of travel there (degrees true).
struct RoutePoint {
    kestrow::GeoPoint position;
    double track_deg = 0.0;
};

// The great circle from the departure to the arrival airport, measured in nautical miles from
// the departure point. Distances before 0 lie behind the departure point on the way out,
// distances past the end beyond the arrival point on the way in: the taxiways of this flight.
class Route {
  public:
    Route(const Airport& departure, const Airport& arrival);

    const Airport& departure() const { return departure_; }
    const Airport& arrival() const { return arrival_; }
    double length_nm() const { return length_nm_; }
    double initial_track_deg() const { return initial_track_deg_; }
    double final_track_deg() const { return final_track_deg_; }

    RoutePoint at(double distance_nm) const;

  private:
    Airport departure_;
    Airport arrival_;
    double length_nm_;
    double initial_track_deg_;
    double final_track_deg_;
};

// Initial great-circle bearing from the first point to the second, in [0, 360).
double initial_bearing_deg(double lat1, double lon1, double lat2, double lon2);

// `degrees` brought into [0, 360).
double normalize_deg(double degrees);

}  // namespace tarvel::simfeed
