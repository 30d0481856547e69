#pragma once

#include <optional>
#include <string>
#include <variant>

#include "connect/atc_position.h"
#include "connect/input_states.h"
#include "intake/gps_data.h"
#include "uplink/tarvel_client_options.h"

namespace tarvel {

// Everything the user entered for a connection, read from the panel's widgets as plain text.
struct ConnectForm {
    std::string server_url;
    std::string api_key;
    std::string callsign;
    std::string departure_airport;
    std::string arrival_airport;
    std::string airplane_model;
    std::string airplane_livery;  // the "Airline:" entry
    std::string cruise_altitude;
    std::string flightplan_route;  // the route box's whole text
    SimulatorSource simulator_source = SimulatorSource::fswidget;
    bool auto_detect = false;
    std::string fswidget_ip;
    bool wendra_ledger = false;
    bool atc_mode = false;
    AtcPositionEntries atc;
    // The code last applied with "Apply"; text typed into the squawk entry alone is not used.
    std::string current_squawk_code = "0000";
};

// The uplink client's constructor options as the form fills them; the connection flow adds
// the simulator data source.
using ConnectFormOptions = TarvelClientOptions;

// A form that passed every check: what a connection is started with.
struct ConnectRequest {
    ConnectFormOptions options;
    // No callsign was typed, so the panel looks up the one the service assigns, by the own
    // aircraft address derived from the API key.
    bool need_fetch_from_server = false;
    std::optional<std::string> own_icao;
    // The checked tower position in ATC mode; the panel keeps it and hands it to the map.
    std::optional<AtcPosition> atc_position;
};

// Which check refused the form. The connection flow reacts differently: a missing server URL
// or API key changes nothing on the panel, the later checks end a started attempt.
enum class ConnectFormStep { credentials, atc_position, cruise_altitude };

struct ConnectFormProblem {
    ConnectFormStep step = ConnectFormStep::credentials;
    std::string message;  // the whole log line, e.g. "Error: API Key is required"
    // The corrected cruise-altitude text the entry is to show, for a negative altitude.
    std::optional<std::string> corrected_cruise_altitude;
};

// Checks the form in the order the user is told about problems: server URL, API key, ATC
// position (ATC mode only), cruise altitude. The first problem wins.
std::variant<ConnectRequest, ConnectFormProblem> check_connect_form(const ConnectForm& form);

}  // namespace tarvel
