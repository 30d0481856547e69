#pragma once

// Whole nautical miles between two points, as the window's labels and stripe show them.

namespace tarvel::kestrow {

// Great-circle distance in whole nautical miles, rounded up (0 only for the same point).
int whole_nm_between(double lat1_deg, double lon1_deg, double lat2_deg, double lon2_deg);

}  // namespace tarvel::kestrow
