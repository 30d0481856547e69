#include "uplink/command_line.h"

#include <CLI/CLI.hpp>

#include <atomic>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <typeinfo>

#include "support/config_utils.h"
#include "support/console.h"
#include "support/number_text.h"
#include "support/terminal_debug.h"
#include "support/text.h"
#include "support/utf8_text.h"
#include "uplink/flight_plan_text.h"
#include "uplink/tarvel_client.h"

namespace tarvel {

namespace {

std::optional<std::string> given(const CLI::Option* option, const std::string& value) {
    if (option->count() == 0) {
        return std::nullopt;
    }
    return value;
}

bool given_non_empty(const CLI::Option* option, const std::string& value) {
    return option->count() > 0 && !value.empty();
}

// A port as users write it: decimal digits only (leading zeros allowed), 1 to 65535. "010" is
// port 10, not an octal 8; "0x10", "" and "+5" are no ports at all.
std::optional<int> read_port(const std::string& text) {
    if (text.size() > 16) {
        return std::nullopt;
    }
    const std::optional<long long> value = parse_digits(text, 65535);
    if (!value || *value < 1) {
        return std::nullopt;
    }
    return static_cast<int>(*value);
}

// Runs `start` while a watcher gives up its requests as soon as the user interrupts, so that
// Ctrl-C during a start that waits on a silent service ends the program at once.
void start_interruptibly(TarvelClient& client,
                         const std::function<bool(double)>& wait_for_interrupt) {
    std::atomic<bool> started{false};
    std::thread watcher([&] {
        while (!started.load()) {
            if (wait_for_interrupt(INTERRUPT_CHECK_INTERVAL_S)) {
                client.cancel_requests();
                return;
            }
        }
    });
    struct JoinAtEnd {
        std::atomic<bool>& started;
        std::thread& watcher;
        ~JoinAtEnd() {
            started.store(true);
            watcher.join();
        }
    } join_at_end{started, watcher};
    client.start();
}

}  // namespace

int tarvel_client_web_main(int argc, const char* const* argv,
                           const std::function<bool(double)>& wait_for_interrupt) {
    CLI::App app{"Tarvel Client - Forward Aerofly data to multiplayer server (API v2.0)",
                 "tarvel_client_web"};
    app.allow_windows_style_options(false);
    // Like every program of the suite: its name and release, exit status 0.
    app.set_version_flag("--version", "tarvel_client_web 3.2.0",
                         "Print the program's name and version and exit");
    // An option given twice (a wrapper script adding its own --server, say) takes the last value
    // rather than making the command line unreadable.
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);

    std::string api_key, server, callsign, fswidget_ip = "localhost", departure, arrival, model,
                                           livery, cruise, route, squawk, terminal_debug;
    std::string aerofly_port_text = std::to_string(DEFAULT_AEROFLY_PORT);
    bool use_https = false, use_fswidget = false, wendra_ledger = false, auto_detect = false,
         quiet_terminal = false;

    auto* api_key_opt =
        app.add_option("--api-key", api_key,
                       "Your API key for authentication (will try pondro.json if not provided)");
    auto* server_opt = app.add_option(
        "--server", server,
        "Server URL, with or without scheme (e.g. https://tarvel.net, http://tarvel.net or "
        "http://your-server:8000); default: the configuration file, else the Tarvel service");
    app.add_flag("--use-https", use_https, "Use HTTPS instead of HTTP (default: HTTP)");
    app.add_option(
           "--aerofly-port", aerofly_port_text,
           "Port to receive Aerofly data (default: " + std::to_string(DEFAULT_AEROFLY_PORT) + ")")
        ->type_name("INT")
        ->check(CLI::Validator(
            [](std::string& text) {
                return read_port(text) ? std::string()
                                       : "a port must be a whole number from 1 to 65535, not '" +
                                             valid_utf8(text) + "'";
            },
            "", "port"));
    auto* callsign_opt =
        app.add_option("--callsign", callsign,
                       "Your callsign (optional, sent via flight plan with highest precedence)");
    app.add_flag("--use-fswidget", use_fswidget,
                 "Use FSWidget TCP protocol instead of Aerofly UDP (default: UDP)");
    app.add_option("--fswidget-ip", fswidget_ip,
                   "IP address for FSWidget TCP connection (default: localhost)");
    app.add_flag("--wendra-ledger", wendra_ledger,
                 "Write a Wendra Ledger import CSV beside the program: header on departure, row "
                 "and time-stamped final name on landing");
    auto* departure_opt = app.add_option("--departure-airport", departure,
                                         "Departure airport ICAO code (optional, e.g., LOWG)");
    auto* arrival_opt = app.add_option("--arrival-airport", arrival,
                                       "Arrival airport ICAO code (optional, e.g., EDDF)");
    auto* model_opt = app.add_option("--airplane-model", model,
                                     "Aircraft model (optional, e.g., Boeing 737-800)");
    auto* livery_opt = app.add_option("--airplane-livery", livery,
                                      "Aircraft livery/airline (optional, e.g., United Airlines)");
    auto* cruise_opt = app.add_option("--cruise-altitude", cruise,
                                      "Cruise altitude in feet or FL notation (optional, e.g., "
                                      "30000, FL300, FL270). Default: 30000");
    app.add_flag("--auto-detect", auto_detect,
                 "Automatically detect simulator IP address on local network (works for both UDP "
                 "and FSWidget)");
    auto* route_opt = app.add_option(
        "--flightplan-route", route,
        "Flight plan route (optional, at most 500 characters: letters, digits and blanks, e.g. "
        "\"LOWG DCT GRZ DCT LOWW\")");
    auto* squawk_opt = app.add_option(
        "--squawk-code", squawk,
        "Transponder code, four digits 0000 to 9999 (optional; 0000 when not given or invalid)");
    auto* terminal_opt = app.add_option(
        "--terminal-debug", terminal_debug,
        "Console channels to show: a comma list of atc, ledger and kestrow (client = atc), or "
        "none for quiet (errors still print). Overrides TARVEL_TERMINAL_DEBUG and the "
        "configuration key terminal_debug for this run");
    terminal_opt->type_name("CHANNELS");
    app.add_flag("--quiet-terminal", quiet_terminal, "Shortcut for --terminal-debug none");

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::cout << app.help() << std::flush;
        return 0;
    } catch (const CLI::CallForAllHelp&) {
        std::cout << app.help("", CLI::AppFormatMode::All) << std::flush;
        return 0;
    } catch (const CLI::CallForVersion&) {
        std::cout << app.version() << std::endl;
        return 0;
    } catch (const CLI::ParseError& error) {
        std::cerr << app.get_name() << ": error: " << error.what() << "\n"
                  << "Run with --help for the options.\n";
        return 2;
    }

    // Text that is not UTF-8 (a Latin-1 console's "é") is replaced before it is printed or
    // sent. The key stays as typed: it is only ever sent, in its header.
    for (std::string* text : {&server, &callsign, &fswidget_ip, &departure, &arrival, &model,
                              &livery, &cruise, &route, &squawk, &terminal_debug}) {
        *text = valid_utf8(*text);
    }
    const int aerofly_port = *read_port(aerofly_port_text);

    apply_cli_terminal_debug(given(terminal_opt, terminal_debug), quiet_terminal);

    // API key: the command line first, then the configuration files.
    if (given_non_empty(api_key_opt, api_key)) {
        api_key = trim(api_key);
        if (api_key.empty()) {
            console_line("Error: Empty API key provided");
            return 1;
        }
    } else {
        auto configured = get_pondro_api_key();
        if (!configured) {
            console_line("Error: No API key provided and config file not found or has no API key");
            console_line(
                "Please provide --api-key or create pondro.json/tarvel.json with an 'api_key' "
                "field");
            return 1;
        }
        api_key = *configured;
        console_line("Using API key from config file");
    }

    if (given_non_empty(server_opt, server)) {
        server = trim(server);
        if (server.empty()) {
            console_line("Error: Empty server URL provided");
            return 1;
        }
    } else {
        server = get_server_url();
        console_line("Using server URL from config file: " + server);
    }

    std::optional<int> cruise_altitude;
    if (given_non_empty(cruise_opt, cruise)) {
        CruiseAltitudeParse parsed = parse_cruise_altitude(cruise);
        if (!parsed.feet) {
            if (parsed.flight_level) {
                console_line("Error: Invalid FL notation '" + cruise +
                             "'. Use format FL### (e.g., FL300)");
            } else {
                console_line("Error: Invalid cruise altitude '" + cruise +
                             "'. Must be a number or FL notation (e.g., 30000 or FL300)");
            }
            return 1;
        }
        cruise_altitude = parsed.feet;
    }

    std::optional<std::string> squawk_code;
    if (given_non_empty(squawk_opt, squawk)) {
        squawk_code = validate_and_pad_squawk_code(squawk);
        if (*squawk_code == "0000" && trim(squawk) != "0000") {
            console_line("Warning: Invalid squawk code '" + squawk + "', defaulting to '0000'");
        }
    }

    std::optional<std::string> flightplan_route;
    if (given_non_empty(route_opt, route)) {
        flightplan_route = sanitize_flightplan_route(route);
        if (*flightplan_route == "NO DATA" && !trim(route).empty()) {
            console_line(
                "Warning: Flight plan route sanitization resulted in 'NO DATA', original was: '" +
                first_characters(route, 100) + "...'");
        }
    }

    TarvelClientOptions options;
    options.api_key = api_key;
    options.server_url = server;
    options.aerofly_port = aerofly_port;
    options.use_https = use_https;
    options.callsign = given(callsign_opt, callsign);
    options.use_fswidget = use_fswidget;
    options.fswidget_ip = fswidget_ip;
    options.wendra_ledger_export = wendra_ledger;
    options.departure_airport = given(departure_opt, departure);
    options.arrival_airport = given(arrival_opt, arrival);
    options.airplane_model = given(model_opt, model);
    options.airplane_livery = given(livery_opt, livery);
    options.cruise_altitude = cruise_altitude;
    options.auto_detect = auto_detect;
    options.flightplan_route = flightplan_route;
    options.squawk_code = squawk_code;

    std::unique_ptr<TarvelClient> client;
    try {
        client = std::make_unique<TarvelClient>(std::move(options));
        start_interruptibly(*client, wait_for_interrupt);
    } catch (const std::exception& error) {
        console_line(std::string("Fatal error: ") + error.what());
        std::cerr << "(" << typeid(error).name() << " raised while starting the client)"
                  << std::endl;
        return 1;
    }

    // Keep forwarding until the user interrupts, with a status line now and then.
    while (!wait_for_interrupt(STATUS_PRINT_INTERVAL_S)) {
        client->print_status();
    }
    console_line("Stopping...");
    client->cancel_requests();
    client->stop(EXIT_WITHDRAWAL_TIMEOUT_S);
    return 0;
}

}  // namespace tarvel
