// tarvel_standin: the stand-in for the Tarvel web service, for demos and manual tests of the
// programs on one machine. It answers the service's endpoints on a loopback address until
// Ctrl+C, and can be told to fail, delay or swallow chosen requests.

#include <CLI/CLI.hpp>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/config_utils.h"
#include "support/console.h"
#include "tools/standin/api_keys.h"
#include "tools/standin/fault.h"
#include "tools/standin/service.h"
#include "tools/standin/simulated_traffic.h"

namespace {

using tarvel::console_line;
namespace standin = tarvel::standin;

volatile std::sig_atomic_t stop_requested = 0;

void on_stop_signal(int) {
    stop_requested = 1;
}

// Sorts the fault options into one fault per method and path.
class FaultOptions {
  public:
    void add(const std::vector<std::string>& texts, const char* option,
             void (*apply)(standin::Fault&, const std::string&)) {
        for (const auto& text : texts) {
            auto parsed = standin::parse_fault_option(text);
            if (!parsed) {
                throw std::invalid_argument(std::string(option) + " " + text +
                                            ": expected [METHOD:]PATH=VALUE with PATH "
                                            "starting with \"/\" or being \"*\"");
            }
            standin::Fault& fault = faults_[{parsed->path, parsed->method}];
            fault.method = parsed->method;
            try {
                apply(fault, parsed->value);
            } catch (const std::exception&) {
                throw std::invalid_argument(std::string(option) + " " + text + ": bad value \"" +
                                            parsed->value + "\"");
            }
        }
    }
    void add_black_holes(const std::vector<std::string>& targets) {
        std::vector<std::string> texts;
        for (const auto& target : targets) {
            texts.push_back(target + "=");
        }
        add(texts, "--black-hole",
            [](standin::Fault& fault, const std::string&) { fault.black_hole = true; });
    }
    void install(standin::Service& service) const {
        for (const auto& [target, fault] : faults_) {
            service.set_fault(target.first, fault);
        }
    }
    void print() const {
        for (const auto& [target, fault] : faults_) {
            std::string line =
                "Fault on " + (fault.method.empty() ? "" : fault.method + " ") + target.first + ":";
            if (fault.black_hole) {
                line += " never answers";
            }
            if (fault.delay_s > 0) {
                line += " delay " + std::to_string(fault.delay_s) + " s";
            }
            if (fault.status != 0) {
                line += " status " + std::to_string(fault.status);
            }
            if (fault.body) {
                line += " text body";
            }
            if (fault.streams_body()) {
                line += " body of " + std::to_string(fault.body_bytes) + " bytes" +
                        (fault.chunked ? " in chunks" : "");
                if (fault.cut_after_bytes) {
                    line += " cut after " + std::to_string(*fault.cut_after_bytes);
                }
            }
            if (!fault.location.empty()) {
                line += " redirect to " + fault.location;
            }
            console_line(line);
        }
    }

  private:
    std::map<std::pair<std::string, std::string>, standin::Fault> faults_;
};

void apply_status(standin::Fault& fault, const std::string& value) {
    std::size_t used = 0;
    int status = std::stoi(value, &used);
    if (used != value.size() || status < 100 || status > 599) {
        throw std::invalid_argument("status");
    }
    fault.status = status;
}

void apply_delay(standin::Fault& fault, const std::string& value) {
    std::size_t used = 0;
    double seconds = std::stod(value, &used);
    if (used != value.size() || !(seconds >= 0.0) || seconds > 3600.0) {
        throw std::invalid_argument("delay");
    }
    fault.delay_s = seconds;
}

void apply_body(standin::Fault& fault, const std::string& value) {
    fault.body = value;
}

std::size_t byte_count(const std::string& value) {
    std::size_t used = 0;
    unsigned long long bytes = std::stoull(value, &used);
    if (used != value.size() || value.front() < '0' || value.front() > '9' ||
        bytes > (1ULL << 40)) {
        throw std::invalid_argument("bytes");
    }
    return static_cast<std::size_t>(bytes);
}

void apply_large_body(standin::Fault& fault, const std::string& value) {
    fault.body_bytes = byte_count(value);
}

void apply_chunked_body(standin::Fault& fault, const std::string& value) {
    fault.body_bytes = byte_count(value);
    fault.chunked = true;
}

// "ANNOUNCED:SENT": the length announced and the bytes sent before the connection closes.
void apply_cut_body(standin::Fault& fault, const std::string& value) {
    auto colon = value.find(':');
    if (colon == std::string::npos) {
        throw std::invalid_argument("cut");
    }
    fault.body_bytes = byte_count(value.substr(0, colon));
    fault.cut_after_bytes = byte_count(value.substr(colon + 1));
    if (*fault.cut_after_bytes >= fault.body_bytes) {
        throw std::invalid_argument("cut");
    }
}

void apply_redirect(standin::Fault& fault, const std::string& value) {
    if (value.empty()) {
        throw std::invalid_argument("redirect");
    }
    fault.location = value;
    if (fault.status == 0) {
        fault.status = 302;
    }
    if (!fault.body) {
        fault.body = "";
    }
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{
        "Stand-in for the Tarvel web service. Answers the service's HTTP API\n"
        "(/api/position, /api/flightplan, /api/airport, /api/health, /api/traffic,\n"
        "/api/client/version) on a loopback address, keeps positions and flight plans per\n"
        "API key and hands out the traffic around a point. Fault options make chosen\n"
        "requests fail, for trying out the programs' error handling. Stop it with Ctrl+C.",
        "tarvel_standin"};
    app.set_version_flag("--version", "tarvel_standin 3.2.0");

    standin::ServiceOptions options;
    options.port = 8000;
    options.log_requests = true;
    options.request_log_limit = 1000;  // a demo may run for hours; nobody reads the old ones
    std::vector<std::string> api_keys;
    std::string api_keys_file;
    std::string airports_file;
    std::vector<std::string> status_faults;
    std::vector<std::string> delay_faults;
    std::vector<std::string> body_faults;
    std::vector<std::string> large_body_faults;
    std::vector<std::string> chunked_body_faults;
    std::vector<std::string> cut_body_faults;
    std::vector<std::string> redirect_faults;
    std::vector<std::string> black_holes;
    bool quiet = false;
    int simulated_traffic = 0;
    int simulated_towers = 3;
    std::string traffic_departure = "EDDH";
    std::string traffic_arrival = "EKCH";

    app.add_option("--host", options.host, "Loopback address to listen on")->capture_default_str();
    app.add_option("--port", options.port, "Port to listen on; 0 picks a free one")
        ->capture_default_str()
        ->check(CLI::Range(0, 65535));
    app.add_option("--api-key", api_keys, "An API key the service accepts (repeatable)");
    app.add_option("--api-keys-file", api_keys_file,
                   "File of accepted API keys, one a line; \"#\" starts a comment line")
        ->check(CLI::ExistingFile);
    app.add_flag("--accept-any-key", options.accept_any_key, "Accept every non-blank API key");
    app.add_option("--airports", airports_file,
                   "Airport table (CSV); default: airports.csv beside the program, else the "
                   "built-in table")
        ->check(CLI::ExistingFile);
    app.add_option("--latest-version", options.latest_version,
                   "Version that /api/client/version announces")
        ->capture_default_str();
    app.add_option("--download-url", options.download_url,
                   "Download address that /api/client/version announces");
    app.add_option("--stale-after", options.stale_after_s,
                   "Seconds after which a position without update leaves the traffic")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    auto* cert = app.add_option("--tls-cert", options.tls_cert_file,
                                "Serve HTTPS with this certificate (PEM)")
                     ->check(CLI::ExistingFile);
    auto* key = app.add_option("--tls-key", options.tls_key_file,
                               "Private key (PEM) of the --tls-cert certificate")
                    ->check(CLI::ExistingFile);
    cert->needs(key);
    key->needs(cert);
    app.add_option("--status", status_faults,
                   "[METHOD:]PATH=CODE: answer PATH (\"*\" for all) with this status "
                   "(repeatable)");
    app.add_option("--delay", delay_faults,
                   "[METHOD:]PATH=SECONDS: answer PATH only after this delay (repeatable)");
    app.add_option("--body", body_faults,
                   "[METHOD:]PATH=TEXT: answer PATH with this non-JSON body (repeatable)");
    app.add_option("--large-body", large_body_faults,
                   "[METHOD:]PATH=BYTES: answer PATH with a body of this many bytes, its length "
                   "announced (repeatable)");
    app.add_option("--chunked-body", chunked_body_faults,
                   "[METHOD:]PATH=BYTES: the same in chunks, without an announced length "
                   "(repeatable)");
    app.add_option("--cut-body", cut_body_faults,
                   "[METHOD:]PATH=ANNOUNCED:SENT: announce a body of ANNOUNCED bytes, close the "
                   "connection after SENT of them (repeatable)");
    app.add_option("--redirect", redirect_faults,
                   "[METHOD:]PATH=URL: answer PATH with a redirect (302 unless --status says "
                   "another) to URL (repeatable)");
    app.add_option("--black-hole", black_holes,
                   "[METHOD:]PATH: take requests to PATH and never answer them (repeatable)");
    app.add_flag("--quiet", quiet, "Do not print a line per request");

    app.add_option("--simulated-traffic", simulated_traffic,
                   "Other users to simulate: aircraft (towers included) flying around the "
                   "traffic route, with flight plans; they appear in every traffic answer")
        ->check(CLI::Range(0, 10000))
        ->capture_default_str();
    app.add_option("--simulated-towers", simulated_towers,
                   "How many of the simulated users are controllers at their towers")
        ->check(CLI::Range(0, 10000))
        ->capture_default_str();
    app.add_option("--traffic-departure", traffic_departure,
                   "Airport the simulated traffic gathers around, with --traffic-arrival")
        ->capture_default_str();
    app.add_option("--traffic-arrival", traffic_arrival,
                   "Second airport the simulated traffic gathers around")
        ->capture_default_str();

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        return app.exit(error) == 0 ? 0 : 2;
    }
    options.log_requests = !quiet;

    FaultOptions faults;
    try {
        for (const auto& key_text : api_keys) {
            options.api_keys.push_back(key_text);
        }
        if (!api_keys_file.empty()) {
            for (auto& key_text : standin::load_api_keys(api_keys_file)) {
                options.api_keys.push_back(std::move(key_text));
            }
        }
        std::filesystem::path beside =
            std::filesystem::path(tarvel::_get_base_dir()) / "airports.csv";
        if (!airports_file.empty()) {
            options.airports = standin::AirportTable::load(airports_file);
        } else if (std::filesystem::exists(beside)) {
            options.airports = standin::AirportTable::load(beside);
            airports_file = beside.string();
        }
        faults.add(status_faults, "--status", apply_status);
        faults.add(delay_faults, "--delay", apply_delay);
        faults.add(body_faults, "--body", apply_body);
        faults.add(large_body_faults, "--large-body", apply_large_body);
        faults.add(chunked_body_faults, "--chunked-body", apply_chunked_body);
        faults.add(cut_body_faults, "--cut-body", apply_cut_body);
        faults.add(redirect_faults, "--redirect", apply_redirect);
        faults.add_black_holes(black_holes);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tarvel_standin: %s\n", error.what());
        return 2;
    }
    if (options.api_keys.empty() && !options.accept_any_key) {
        console_line(
            "Warning: no API key given (--api-key, --api-keys-file or "
            "--accept-any-key); every keyed request will be refused with 401.");
    }

    standin::Service service(options);
    try {
        service.start();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tarvel_standin: %s\n", error.what());
        return 1;
    }
    faults.install(service);
    if (simulated_traffic > 0) {
        auto departure = tarvel::simfeed::find_airport(traffic_departure);
        auto arrival = tarvel::simfeed::find_airport(traffic_arrival);
        if (!departure || !arrival || departure->icao == arrival->icao) {
            std::fprintf(stderr,
                         "tarvel_standin: --traffic-departure and --traffic-arrival need two "
                         "different airports of the simulator's table (see tarvel_simfeed "
                         "--list-airports)\n");
            return 2;
        }
        service.set_traffic_source(std::make_shared<standin::SimulatedTraffic>(
            *departure, *arrival, simulated_traffic, simulated_towers));
        console_line("Simulated traffic: " + std::to_string(simulated_traffic) +
                     " other users around " + departure->icao + " and " + arrival->icao);
    }

    console_line("Tarvel stand-in service listening on " + service.base_url());
    std::string addresses;
    for (const auto& key_text : options.api_keys) {
        addresses += (addresses.empty() ? "" : ", ") +
                     tarvel::compute_own_icao(key_text).value_or("(blank key)");
    }
    console_line(options.accept_any_key
                     ? std::string("API keys: any non-blank key is accepted")
                     : "API keys: " + std::to_string(options.api_keys.size()) +
                           (addresses.empty() ? "" : " (aircraft " + addresses + ")"));
    console_line("Airports: " + std::to_string(service.airports().size()) + " from " +
                 (airports_file.empty() ? std::string("the built-in table") : airports_file));
    faults.print();
    console_line("Press Ctrl+C to stop.");

    std::signal(SIGINT, on_stop_signal);
    std::signal(SIGTERM, on_stop_signal);
    while (stop_requested == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    console_line("Stopping the stand-in service.");
    service.stop();
    return 0;
}
