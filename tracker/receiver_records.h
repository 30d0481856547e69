#pragma once

// The value records the traffic receiver publishes besides the traffic itself. Each is made
// whole and never changed afterwards; the receiver hands them out as shared immutable records.

#include "intake/gps_data.h"
#include "intake/simulator_messages.h"

namespace tarvel::kestrow {

// The data source's own-position record, as the traffic map calls it.
using SimulatorGPSData = tarvel::GPSData;

// The traffic map's own position: the five fields of the data source's record that it keeps.
struct GPSData {
    double longitude = 0.0;     // degrees, east positive
    double latitude = 0.0;      // degrees, north positive
    double altitude = 0.0;      // feet, as the data source delivers it
    double track = 0.0;         // ground track, degrees true
    double ground_speed = 0.0;  // knots

    bool operator==(const GPSData&) const = default;
};

// From an "XATT" datagram: true_heading, pitch, roll in degrees.
using AttitudeData = tarvel::AttitudeMessage;

// From an "XAIRCRAFT" datagram: id, type_id, registration, callsign, icao24, FlightNumber.
using AircraftData = tarvel::AircraftMessage;

}  // namespace tarvel::kestrow
