#pragma once

#include <memory>
#include <optional>
#include <string>

#include "intake/gps_data.h"

namespace tarvel {

class SimulatorDataSource;

// Everything one connection of the uplink is made with. Absent values are left to the
// client's defaults.
struct TarvelClientOptions {
    std::string api_key;
    std::string server_url;
    int aerofly_port = DEFAULT_AEROFLY_PORT;
    bool use_https = false;
    std::optional<std::string> callsign;
    bool use_fswidget = false;
    std::string fswidget_ip = "localhost";
    bool wendra_ledger_export = false;
    std::optional<std::string> departure_airport;
    std::optional<std::string> arrival_airport;
    std::optional<std::string> airplane_model;
    std::optional<std::string> airplane_livery;
    std::optional<int> cruise_altitude;
    bool auto_detect = false;
    std::optional<std::string> flightplan_route;
    std::optional<std::string> squawk_code;
    bool atc_mode_enabled = false;
    std::optional<double> atc_latitude;
    std::optional<double> atc_longitude;
    std::optional<double> atc_altitude;
    std::optional<double> atc_heading;
    std::optional<double> atc_ground_speed;
    std::optional<double> atc_vertical_speed;
    // A data source shared with the caller, who starts and stops it.
    std::shared_ptr<SimulatorDataSource> data_source;

    bool operator==(const TarvelClientOptions&) const = default;
};

}  // namespace tarvel
