#pragma once

// Whole nautical miles between two points for the window's texts. A header of its own because
// the geodesy helpers and the map view each name a point type LatLon in this namespace, so the
// two headers cannot meet in one file.

namespace tarvel::kestrow {

// Great-circle distance in whole nautical miles, rounded up (0 only for the same point).
int whole_nm_between(double lat1_deg, double lon1_deg, double lat2_deg, double lon2_deg);

}  // namespace tarvel::kestrow
