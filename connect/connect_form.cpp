#include "connect/connect_form.h"

#include "connect/cruise_altitude.h"
#include "connect/server_url_check.h"
#include "support/config_utils.h"
#include "support/text.h"
#include "uplink/tarvel_client.h"

namespace tarvel {
namespace {

std::optional<std::string> trimmed_or_absent(const std::string& text) {
    std::string trimmed = trim(text);
    if (trimmed.empty()) {
        return std::nullopt;
    }
    return trimmed;
}

}  // namespace

std::variant<ConnectRequest, ConnectFormProblem> check_connect_form(const ConnectForm& form) {
    ConnectRequest request;
    ConnectFormOptions& options = request.options;

    options.server_url = trim(form.server_url);
    if (options.server_url.empty()) {
        return ConnectFormProblem{ConnectFormStep::credentials, "Error: Server URL is required",
                                  std::nullopt};
    }
    // A malformed address would only fail later, on every request, behind a connected panel.
    if (auto problem = server_url_problem(options.server_url)) {
        return ConnectFormProblem{ConnectFormStep::credentials,
                                  "Error: Server URL is not valid: " + *problem, std::nullopt};
    }
    options.server_url = with_lower_case_scheme(options.server_url);
    options.api_key = trim(form.api_key);
    if (options.api_key.empty()) {
        return ConnectFormProblem{ConnectFormStep::credentials, "Error: API Key is required",
                                  std::nullopt};
    }

    options.callsign = trimmed_or_absent(form.callsign);
    request.need_fetch_from_server = !options.callsign.has_value();
    if (request.need_fetch_from_server) {
        request.own_icao = compute_own_icao(options.api_key);
    }

    options.atc_mode_enabled = form.atc_mode;
    if (form.atc_mode) {
        auto checked = check_atc_position(form.atc);
        if (auto* reason = std::get_if<std::string>(&checked)) {
            return ConnectFormProblem{ConnectFormStep::atc_position, "Error: " + *reason,
                                      std::nullopt};
        }
        const AtcPosition& position = std::get<AtcPosition>(checked);
        request.atc_position = position;
        options.atc_latitude = position.latitude;
        options.atc_longitude = position.longitude;
        options.atc_altitude = position.altitude;
        options.atc_heading = position.heading;
        options.atc_ground_speed = position.ground_speed;
        options.atc_vertical_speed = position.vertical_speed;
    }

    // A controller has no simulator stream, so ATC mode turns both simulator choices off.
    options.use_fswidget = form.simulator_source == SimulatorSource::fswidget && !form.atc_mode;
    options.auto_detect = form.auto_detect && !form.atc_mode;
    if (options.auto_detect) {
        options.fswidget_ip = "localhost";
    } else {
        options.fswidget_ip = trimmed_or_absent(form.fswidget_ip).value_or("localhost");
    }

    options.departure_airport = trimmed_or_absent(form.departure_airport);
    options.arrival_airport = trimmed_or_absent(form.arrival_airport);
    options.airplane_model = trimmed_or_absent(form.airplane_model);
    options.airplane_livery = trimmed_or_absent(form.airplane_livery);

    const std::string route = trim(form.flightplan_route);
    if (!route.empty()) {
        options.flightplan_route = TarvelClient::sanitize_flightplan_route(route);
    }

    options.squawk_code = form.current_squawk_code;

    const CruiseAltitudeReading cruise = read_cruise_altitude(form.cruise_altitude);
    if (cruise.error) {
        return ConnectFormProblem{ConnectFormStep::cruise_altitude, *cruise.error,
                                  cruise.corrected_text};
    }
    options.cruise_altitude = cruise.altitude_ft;

    // The logbook box counts even while ATC mode has it disabled: it keeps its tick.
    options.wendra_ledger_export = form.wendra_ledger;
    options.aerofly_port = DEFAULT_AEROFLY_PORT;
    return request;
}

}  // namespace tarvel
