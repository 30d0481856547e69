#include "tracker/window/nautical_distance.h"

#include "tracker/geodesy.h"

namespace tarvel::kestrow {

int whole_nm_between(double lat1_deg, double lon1_deg, double lat2_deg, double lon2_deg) {
    return ceil_nm(haversine_nm(lat1_deg, lon1_deg, lat2_deg, lon2_deg));
}

}  // namespace tarvel::kestrow
