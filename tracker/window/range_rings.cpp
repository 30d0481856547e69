// Range rings around the own tower and their options window. The rings are not drawn yet; the
// refresh, closing and the "Rings" button already call these at the places they belong.
#include "tracker/window/aircraft_tracker_app.h"

namespace tarvel::kestrow {

void AircraftTrackerApp::update_range_rings(const TrafficMap*) {}

void AircraftTrackerApp::clear_range_rings() {}

void AircraftTrackerApp::open_rings_options_window() {}

void AircraftTrackerApp::close_rings_options_window() {}

}  // namespace tarvel::kestrow
