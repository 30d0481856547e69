// tarvel_simfeed: a simulator stand-in. Flies a scripted flight between two airports and sends
// what Aerofly FS would send (XGPS, XATT, XAIRCRAFT on the position port, XTRAFFIC on the
// traffic port), or answers as FSWidget does, so that the suite can be tried and tested without
// a simulator. Sends to this machine only, unless told otherwise.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "support/console.h"
#include "support/net_socket.h"
#include "support/stop_signal.h"
#include "support/text.h"
#include "tools/simfeed/airports.h"
#include "tools/simfeed/datagram_format.h"
#include "tools/simfeed/feed_runner.h"
#include "tools/simfeed/flight_profile.h"
#include "tools/simfeed/fswidget_server.h"
#include "tools/simfeed/playback_schedule.h"
#include "tools/simfeed/route.h"
#include "tools/simfeed/traffic_scenario.h"

namespace {

using namespace tarvel;
using namespace tarvel::simfeed;

std::atomic<bool> interrupted{false};

extern "C" void on_interrupt(int) {
    interrupted = true;
}

struct AirportChoice {
    std::string code;
    std::optional<double> latitude_deg;
    std::optional<double> longitude_deg;
    std::optional<double> elevation_ft;
};

// The airport from the table, or from coordinates; nothing (with a printed reason) otherwise.
std::optional<Airport> choose_airport(const AirportChoice& choice, const char* which) {
    const std::string code = to_upper(trim(choice.code));
    std::optional<Airport> known = find_airport(code);
    if (choice.latitude_deg || choice.longitude_deg) {
        if (!choice.latitude_deg || !choice.longitude_deg) {
            std::fprintf(stderr, "Error: the %s position needs both a latitude and a longitude\n",
                         which);
            return std::nullopt;
        }
        Airport airport;
        airport.icao = code.empty() ? std::string(which).substr(0, 3) : code;
        airport.name = known ? known->name : "custom";
        airport.latitude_deg = *choice.latitude_deg;
        airport.longitude_deg = *choice.longitude_deg;
        airport.elevation_ft = choice.elevation_ft.value_or(known ? known->elevation_ft : 0.0);
        return airport;
    }
    if (!known) {
        std::fprintf(stderr,
                     "Error: unknown %s airport '%s'. Give one of the table (--list-airports) or "
                     "its position with --%s-lat and --%s-lon\n",
                     which, code.c_str(), which, which);
        return std::nullopt;
    }
    if (choice.elevation_ft) {
        known->elevation_ft = *choice.elevation_ft;
    }
    return known;
}

bool is_loopback_host(const std::string& host) {
    return host == "localhost" || starts_with(host, "127.");
}

// The numeric IPv4 address to send to, resolved once rather than for every datagram.
std::optional<std::string> numeric_ipv4(const std::string& host) {
    if (host == "localhost") {
        return "127.0.0.1";
    }
    try {
        for (const ResolvedAddress& address : resolve_stream_address(host, 0)) {
            if (address.text.find(':') == std::string::npos) {
                return address.text;
            }
        }
    } catch (const SocketError& error) {
        std::fprintf(stderr, "Error: %s\n", error.what());
        return std::nullopt;
    }
    std::fprintf(stderr, "Error: %s has no IPv4 address\n", host.c_str());
    return std::nullopt;
}

void print_airports() {
    for (const Airport& airport : known_airports()) {
        std::printf("%-5s %-26s %9.4f %10.4f %6.0f ft\n", airport.icao.c_str(),
                    airport.name.c_str(), airport.latitude_deg, airport.longitude_deg,
                    airport.elevation_ft);
    }
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{
        "Simulator stand-in for the Tarvel suite: flies a scripted flight (ground, taxi, "
        "take-off, climb, cruise, descent, landing) and sends ForeFlight datagrams (XGPS, XATT, "
        "XAIRCRAFT to the position port, XTRAFFIC to the traffic port) to this machine, or "
        "answers FSWidget requests over TCP.",
        "tarvel_simfeed"};
    app.set_version_flag("--version", "tarvel_simfeed 3.2.0");

    AirportChoice departure{"EDDH", {}, {}, {}};
    AirportChoice arrival{"EKCH", {}, {}, {}};
    FlightSettings flight;
    double time_compression = 1.0;
    std::optional<double> flight_duration_s;
    double min_phase_s = 3.0;
    std::string host = "127.0.0.1";
    bool broadcast = false;
    bool allow_lan = false;
    int port = 49002;
    int traffic_port = 49004;
    std::string source = "udp";
    int fswidget_port = 58585;
    std::string fswidget_bind = "127.0.0.1";
    int traffic_count = 8;
    int tower_count = 2;
    double traffic_interval_s = 1.0;
    std::uint32_t seed = 1;
    FeedOptions feed;
    bool exit_at_end = false;
    bool loop = false;
    bool list_airports = false;

    app.add_option("--departure", departure.code, "Departure airport, ICAO code")
        ->capture_default_str();
    app.add_option("--arrival", arrival.code, "Arrival airport, ICAO code")->capture_default_str();
    app.add_option("--departure-lat", departure.latitude_deg,
                   "Departure latitude in degrees, instead of the table's")
        ->check(CLI::Range(-90.0, 90.0));
    app.add_option("--departure-lon", departure.longitude_deg, "Departure longitude in degrees")
        ->check(CLI::Range(-180.0, 180.0));
    app.add_option("--departure-elevation-ft", departure.elevation_ft,
                   "Departure field elevation in feet")
        ->check(CLI::Range(-1500.0, 15000.0));
    app.add_option("--arrival-lat", arrival.latitude_deg, "Arrival latitude in degrees")
        ->check(CLI::Range(-90.0, 90.0));
    app.add_option("--arrival-lon", arrival.longitude_deg, "Arrival longitude in degrees")
        ->check(CLI::Range(-180.0, 180.0));
    app.add_option("--arrival-elevation-ft", arrival.elevation_ft,
                   "Arrival field elevation in feet")
        ->check(CLI::Range(-1500.0, 15000.0));
    app.add_flag("--list-airports", list_airports, "Print the built-in airport table and exit");
    app.add_option("--cruise-altitude-ft", flight.cruise_altitude_ft,
                   "Cruise altitude in feet (the suite's flight phases expect 30000 unless the "
                   "pilot plans another)")
        ->capture_default_str();
    app.add_option("--cruise-speed-kts", flight.cruise_speed_kts, "Cruise ground speed in knots")
        ->capture_default_str();

    auto* compression_option =
        app.add_option("--time-compression", time_compression,
                       "Speed-up of the flight against the wall clock (1: real time)")
            ->capture_default_str();
    auto* duration_option =
        app.add_option("--flight-duration-s", flight_duration_s,
                       "Fly the whole flight in about this many seconds (sets the time "
                       "compression), e.g. 60")
            ->check(CLI::PositiveNumber);
    compression_option->excludes(duration_option);
    app.add_option("--min-phase-s", min_phase_s,
                   "Every part of the flight lasts at least this many seconds, however strong "
                   "the compression, so that listeners sampling once a second see it")
        ->check(CLI::NonNegativeNumber)
        ->capture_default_str();

    auto* host_option =
        app.add_option("--host", host, "Address the datagrams go to")->capture_default_str();
    auto* broadcast_option = app.add_flag(
        "--broadcast", broadcast, "Send the datagrams to 255.255.255.255 (the local network)");
    host_option->excludes(broadcast_option);
    app.add_flag("--allow-lan", allow_lan,
                 "Allow a --host or --fswidget-bind address outside this machine (127.0.0.0/8)");
    app.add_option("--port", port, "UDP port of XGPS, XATT and XAIRCRAFT")
        ->check(CLI::Range(1, 65535))
        ->capture_default_str();
    app.add_option("--traffic-port", traffic_port, "UDP port of XTRAFFIC")
        ->check(CLI::Range(1, 65535))
        ->capture_default_str();
    app.add_option("--rate-hz", feed.rate_hz,
                   "Position updates per second (one XGPS and one XATT each; XAIRCRAFT once a "
                   "second)")
        ->check(CLI::Range(0.2, 50.0))
        ->capture_default_str();
    app.add_option("--source", source,
                   "What speaks for the simulator: udp (datagrams), fswidget (TCP replies) or "
                   "both")
        ->check(CLI::IsMember({"udp", "fswidget", "both"}))
        ->capture_default_str();
    app.add_option("--fswidget-port", fswidget_port, "TCP port of the FSWidget replies")
        ->check(CLI::Range(1, 65535))
        ->capture_default_str();
    app.add_option("--fswidget-bind", fswidget_bind, "Address the FSWidget port listens on")
        ->capture_default_str();

    app.add_option("--traffic", traffic_count, "Number of traffic aircraft, towers included")
        ->check(CLI::Range(0, MAX_TRAFFIC_AIRCRAFT))
        ->capture_default_str();
    app.add_option("--towers", tower_count,
                   "How many of them are control towers (callsign ATC_<airport>), at the route's "
                   "airports first")
        ->check(CLI::Range(0, MAX_TRAFFIC_AIRCRAFT))
        ->capture_default_str();
    app.add_option("--traffic-interval-s", traffic_interval_s,
                   "Seconds between two reports of the same traffic aircraft")
        ->check(CLI::Range(0.1, 60.0))
        ->capture_default_str();
    app.add_option("--seed", seed, "Seed of the generated traffic")->capture_default_str();

    app.add_option("--sim-name", feed.simulator_name,
                   "Simulator name behind each datagram tag (no comma)")
        ->capture_default_str();
    app.add_option("--callsign", feed.identity.callsign, "Own callsign in XAIRCRAFT")
        ->capture_default_str();
    app.add_option("--aircraft-type", feed.identity.type_id, "Aircraft type in XAIRCRAFT")
        ->capture_default_str();
    app.add_option("--registration", feed.identity.registration, "Registration in XAIRCRAFT")
        ->capture_default_str();
    app.add_option("--icao24", feed.identity.icao24, "Aircraft address in XAIRCRAFT")
        ->capture_default_str();
    app.add_option("--flight-number", feed.identity.flight_number, "Flight number in XAIRCRAFT")
        ->capture_default_str();

    auto* exit_option = app.add_flag(
        "--exit-at-end", exit_at_end,
        "End the program when the aircraft is parked (default: keep reporting it parked)");
    auto* loop_option =
        app.add_flag("--loop", loop, "Fly back and forth between the airports until stopped");
    exit_option->excludes(loop_option);

    CLI11_PARSE(app, argc, argv);

    if (list_airports) {
        print_airports();
        return 0;
    }
    if (!is_valid_simulator_name(feed.simulator_name)) {
        std::fprintf(stderr, "Error: --sim-name must not contain a comma or a line end\n");
        return 2;
    }
    for (const auto& [option, value] :
         {std::pair{"--callsign", feed.identity.callsign},
          std::pair{"--aircraft-type", feed.identity.type_id},
          std::pair{"--registration", feed.identity.registration},
          std::pair{"--icao24", feed.identity.icao24},
          std::pair{"--flight-number", feed.identity.flight_number}}) {
        if (!is_valid_identity_field(value)) {
            std::fprintf(stderr, "Error: %s '%s' may hold only letters, digits, '-' and '_'\n",
                         option, value.c_str());
            return 2;
        }
    }
    if (broadcast) {
        host = "255.255.255.255";
    } else if (!is_loopback_host(host) && !allow_lan) {
        std::fprintf(stderr,
                     "Error: --host %s is not on this machine; add --allow-lan to send there "
                     "(or --broadcast for the whole local network)\n",
                     host.c_str());
        return 2;
    }
    const bool serve_fswidget = source != "udp";
    if (serve_fswidget && !is_loopback_host(fswidget_bind) && !allow_lan) {
        std::fprintf(stderr,
                     "Error: --fswidget-bind %s opens the port beyond this machine; add "
                     "--allow-lan for that\n",
                     fswidget_bind.c_str());
        return 2;
    }
    if (!broadcast) {
        auto numeric = numeric_ipv4(host);
        if (!numeric) {
            return 2;
        }
        feed.host = *numeric;
    } else {
        feed.host = host;
    }
    feed.port = port;
    feed.traffic_port = traffic_port;
    feed.traffic_interval_s = traffic_interval_s;
    feed.send_position_datagrams = source != "fswidget";
    feed.keep_running_after_flight = !exit_at_end && !loop;

    std::optional<Airport> from = choose_airport(departure, "departure");
    std::optional<Airport> to = choose_airport(arrival, "arrival");
    if (!from || !to) {
        return 2;
    }

    std::unique_ptr<FswidgetServer> fswidget;
    if (serve_fswidget) {
        try {
            fswidget = std::make_unique<FswidgetServer>(
                fswidget_bind == "localhost" ? "127.0.0.1" : fswidget_bind, fswidget_port);
        } catch (const SocketError& error) {
            std::fprintf(stderr, "Error: cannot listen for FSWidget requests: %s\n", error.what());
            return 1;
        }
        fswidget->start();
    }

    std::signal(SIGINT, on_interrupt);
    std::signal(SIGTERM, on_interrupt);
    StopSignal stop;
    std::atomic<bool> done{false};
    // A signal handler may only set a flag; this thread turns it into the stop signal.
    std::thread interrupt_watch([&] {
        while (!done) {
            if (interrupted) {
                stop.set();
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });

    int exit_code = 0;
    try {
        for (bool outbound = true;; outbound = !outbound) {
            const Route route = outbound ? Route(*from, *to) : Route(*to, *from);
            const FlightProfile profile(route, flight);
            const double compression = flight_duration_s
                                           ? PlaybackSchedule::compression_for_duration(
                                                 profile, *flight_duration_s, min_phase_s)
                                           : time_compression;
            const PlaybackSchedule schedule(profile, compression, min_phase_s);
            const TrafficScenario traffic(route, traffic_count, tower_count, seed);

            char summary[400];
            std::snprintf(
                summary, sizeof summary,
                "Flight %s (%s, %.0f ft) to %s (%s, %.0f ft): %.0f NM, cruise %.0f ft "
                "at %.0f kt; %.0f min of flight time in %.0f s (%.0f times real time on average)",
                route.departure().icao.c_str(), route.departure().name.c_str(),
                route.departure().elevation_ft, route.arrival().icao.c_str(),
                route.arrival().name.c_str(), route.arrival().elevation_ft, route.length_nm(),
                flight.cruise_altitude_ft, flight.cruise_speed_kts, profile.duration_s() / 60.0,
                schedule.wall_duration_s(),
                profile.duration_s() / std::max(schedule.wall_duration_s(), 1e-9));
            console_line(summary);
            if (feed.send_position_datagrams) {
                console_line("Sending XGPS, XATT and XAIRCRAFT to " + feed.host + ":" +
                             std::to_string(feed.port));
            }
            if (fswidget) {
                console_line("Answering FSWidget requests on " + fswidget_bind + ":" +
                             std::to_string(fswidget->port()));
            }
            console_line("Sending XTRAFFIC for " + std::to_string(traffic.aircraft().size()) +
                         " traffic aircraft to " + feed.host + ":" + std::to_string(traffic_port));

            FeedRunner runner(profile, schedule, traffic, feed, fswidget.get());
            const bool completed = runner.run(stop);
            if (!completed || !loop || stop.is_set()) {
                break;
            }
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Error: %s\n", error.what());
        exit_code = 2;
    }

    done = true;
    interrupt_watch.join();
    if (fswidget) {
        fswidget->stop();
    }
    if (stop.is_set()) {
        console_line("Stopped.");
    }
    return exit_code;
}
