#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/clock.h"
#include "tools/standin/airport_table.h"
#include "tools/standin/fault.h"
#include "tools/standin/pilot_registry.h"
#include "tools/standin/recorded_request.h"
#include "tools/standin/traffic_source.h"

namespace tarvel::standin {

struct ServiceOptions {
    std::string host = "127.0.0.1";  // must be a loopback address
    int port = 0;                    // 0: a free port chosen by the system
    std::vector<std::string> api_keys;
    bool accept_any_key = false;           // every non-blank key counts as known
    std::optional<AirportTable> airports;  // nothing: the shipped table
    std::string latest_version = "3.2.0";
    std::string download_url;
    double stale_after_s = 30.0;          // positions older than this leave the traffic
    std::filesystem::path tls_cert_file;  // both set: HTTPS with this certificate (PEM)
    std::filesystem::path tls_key_file;
    const Clock* clock = nullptr;       // nothing: the system clock
    bool log_requests = false;          // one console line per request (never the key)
    std::size_t worker_threads = 64;    // requests (and kept-alive connections) at once
    std::size_t request_log_limit = 0;  // newest requests kept in the log; 0: all
};

// The stand-in for the Tarvel web service: a real HTTP(S) server on a loopback address that
// answers the service's endpoints with believable behaviour, records every request and can be
// told to fail, delay or swallow requests. Tests start it in-process; the program
// tarvel_standin runs it alone.
//
// Threads: start and stop run on the owner's thread. Requests are answered on the server's
// worker threads. Every other operation may be called from any thread at any time; the
// configuration (keys, version, faults) is under one lock, the request log and the pilot
// registry have their own.
class Service {
  public:
    explicit Service(ServiceOptions options = {});
    ~Service();  // stops
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    // Binds and starts answering; returns the port. After a stop it binds the same port again,
    // so clients find the service where it was. Throws std::runtime_error when the address is
    // not loopback or cannot be bound, or the certificate cannot be loaded.
    int start();
    // Ends every request (waiting and black-holed ones too) and closes the port.
    void stop();
    bool running() const;
    int port() const;
    // "http://127.0.0.1:PORT" (or https), without a trailing "/".
    std::string base_url() const;

    void add_api_key(const std::string& key);
    void set_latest_version(const std::string& version, const std::string& download_url);

    // Makes requests to `path` ("*": every path) misbehave; replaces an earlier fault of the
    // same path and method.
    void set_fault(const std::string& path, Fault fault);
    void clear_fault(const std::string& path);
    void clear_faults();

    // Adds aircraft to the traffic answers besides the users' own; nothing removes the hook.
    void set_traffic_source(std::shared_ptr<TrafficSource> source);

    // The requests received so far, in order of arrival.
    std::vector<RecordedRequest> requests() const;
    std::vector<RecordedRequest> requests_to(const std::string& path) const;
    // Waits until at least `count` requests arrived; false after `timeout_s` (real time).
    bool wait_for_requests(std::size_t count, double timeout_s = 5.0) const;
    void clear_requests();

    // The positions and flight plans held, per API key.
    PilotRegistry& pilots();
    const AirportTable& airports() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tarvel::standin
