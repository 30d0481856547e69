#pragma once

#include <optional>
#include <string>

#include "tracker/air_traffic_data.h"
#include "tracker/receiver_records.h"

// The texts beside the aircraft on the traffic map.

namespace tarvel::kestrow {

// The altitude as the labels show it: "FL" and the hundreds of feet, rounded half to even,
// with at least three digits, from 1000 ft up ("FL010", "FL350", "FL1000"); below that the
// feet cut toward zero with an apostrophe ("364'", "-20'").
std::string altitude_text(double altitude_ft);

// A controller's tower: "ATC_{code}_{function}", "ATC_{code}" or "ATC_{function}", where an
// airport code (3 or 4 capitals or digits) comes from the model or else the livery, and the
// function from the model when it is not a code, else from the livery; "N/A", "N/C", "N/B",
// "NO DATA" and the empty text give neither. Neither: the callsign in capitals (ATC_EDDH), or
// "TOWER" without one.
std::string tower_label(const AirTrafficData& record);

// An aircraft: squawk ("0000" when empty), callsign, route "{dep}/{arr}" (unless either is
// "N/A"), then the distance "{n}NM " glued to the altitude text; absent parts are left out.
// Example: 7000 DLH4AB EDDF/EGLL 12NM FL350.
std::string aircraft_label(const AirTrafficData& record, std::optional<int> distance_nm);

// The own aircraft's text: the identity's "{FlightNumber} {callsign}" (only the callsign
// without a flight number), else the callsign the service reported, else the simulator's name
// (unless empty or "Unknown"), else "Aircraft".
std::string own_marker_text(const AircraftData* identity,
                            const std::optional<std::string>& learned_callsign,
                            const std::string& simulator_name);

}  // namespace tarvel::kestrow
