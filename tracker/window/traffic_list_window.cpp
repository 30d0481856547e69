// The "Traffic List" button's window. The list itself is not part of the map yet; the button
// is in place so that the stripe keeps its final layout.
#include "tracker/window/aircraft_tracker_app.h"

namespace tarvel::kestrow {

void AircraftTrackerApp::open_traffic_list_window() {}

}  // namespace tarvel::kestrow
