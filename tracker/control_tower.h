#pragma once

#include "tracker/air_traffic_data.h"

namespace tarvel::kestrow {

// True when the record is a controller's tower position: the callsign carries "ATC_" and
// either the model is an airport code (3 or 4 letters or digits) or the livery is a function
// (any text that is not such a code). "N/A", "N/C" and "NO DATA" count as no value; the UDP
// feed's "N/B" does not. Writes its reasoning to the console channel "kestrow". Safe from any
// thread.
bool is_control_tower(const AirTrafficData& traffic);

}  // namespace tarvel::kestrow
