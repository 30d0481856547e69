#include "tools/standin/service.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "support/config_utils.h"
#include "support/console.h"
#include "support/json_text.h"
#include "support/text.h"
#include "tools/standin/service_endpoints.h"

#if defined(__SANITIZE_THREAD__)
// The packaged cpp-httplib is built without ThreadSanitizer: its function-local static regexes
// are read through the compiler's inline "already initialised" check, which the sanitizer
// cannot see, so their first use on two worker threads looks like a race. Only the string
// functions that library calls are exempted; our own code stays checked.
extern "C" const char* __tsan_default_suppressions() {
    return "called_from_lib:libcpp-httplib.so\n";
}
#endif

namespace tarvel::standin {

namespace {

using nlohmann::json;

bool is_loopback(const std::string& host) {
    return host == "localhost" || starts_with(host, "127.") || host == "::1";
}

// httplib adds the connection's addresses as pseudo headers; they were never sent.
bool is_pseudo_header(const std::string& lower_name) {
    return lower_name == "remote_addr" || lower_name == "remote_port" ||
           lower_name == "local_addr" || lower_name == "local_port";
}

}  // namespace

struct Service::Impl {
    explicit Impl(ServiceOptions service_options)
        : options(std::move(service_options)),
          clock(options.clock != nullptr ? *options.clock : system_clock()),
          airports(options.airports ? std::move(*options.airports) : AirportTable::shipped()),
          pilots(clock, options.stale_after_s),
          endpoints(clock, pilots, airports),
          log(options.request_log_limit) {
        for (const auto& key : options.api_keys) {
            endpoints.add_api_key(key);
        }
        endpoints.set_accept_any_key(options.accept_any_key);
        endpoints.set_latest_version(options.latest_version, options.download_url);
    }

    void answer(const httplib::Request& request, httplib::Response& response);
    RecordedRequest record_of(const httplib::Request& request,
                              std::optional<std::string>& api_key) const;
    // Applies the fault in force for the request; true when it answered the request itself.
    // `generation` gets the count of fault changes at the moment the fault was taken.
    std::optional<Fault> take_fault(const httplib::Request& request, std::uint64_t& generation);
    // `seen`: that count; a black hole holds the request until the faults change after it.
    bool apply_fault(std::optional<Fault> fault, std::uint64_t seen,
                     const httplib::Request& request, httplib::Response& response);
    // Answers with a generated body of the fault's size: late, in chunks or cut short.
    void stream_body(const Fault& fault, httplib::Response& response);
    // Waits `seconds` unless the service stops first; false when it stops.
    bool pause(double seconds);

    ServiceOptions options;
    const Clock& clock;
    AirportTable airports;
    PilotRegistry pilots;
    ServiceEndpoints endpoints;
    RequestLog log;

    std::mutex mutex;  // faults and stopping
    std::condition_variable wake;
    FaultTable faults;
    std::uint64_t fault_generation = 0;  // counts every change of `faults`
    bool stopping = false;

    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    std::atomic<int> port{0};
    std::atomic<bool> https{false};
    std::atomic<bool> running{false};
};

RecordedRequest Service::Impl::record_of(const httplib::Request& request,
                                         std::optional<std::string>& api_key) const {
    RecordedRequest record;
    record.time_s = clock.now();
    record.method = request.method;
    record.path = request.path;
    auto question = request.target.find('?');
    if (question != std::string::npos) {
        record.raw_query = request.target.substr(question + 1);
    }
    record.query = decode_query(record.raw_query);
    for (const auto& [name, value] : request.headers) {
        std::string lower = to_lower(name);
        if (is_pseudo_header(lower)) {
            continue;
        }
        if (lower == "x-api-key") {
            api_key = value;
            record.headers[lower] = "***";
            continue;
        }
        auto& slot = record.headers[lower];
        slot = slot.empty() ? value : slot + ", " + value;
    }
    if (api_key) {
        record.has_api_key = true;
        record.api_key_icao = compute_own_icao(*api_key).value_or("");
        record.api_key_md5 = md5_hex(*api_key);
    }
    record.body = request.body;
    if (!request.body.empty()) {
        json parsed = json::parse(request.body, nullptr, false);
        if (!parsed.is_discarded()) {
            record.json = std::move(parsed);
        }
    }
    record.remote_port = request.remote_port;
    return record;
}

// The fault is taken before the request is logged, so that a test that has seen a request
// arrive knows which fault it took.
std::optional<Fault> Service::Impl::take_fault(const httplib::Request& request,
                                               std::uint64_t& generation) {
    std::lock_guard lock(mutex);
    // A black hole waits for a change of the faults after this one, also for one made while
    // the request was being logged.
    generation = fault_generation;
    return faults.take(request.path, request.method);
}

bool Service::Impl::apply_fault(std::optional<Fault> fault, std::uint64_t seen,
                                const httplib::Request& request, httplib::Response& response) {
    {
        std::unique_lock lock(mutex);
        if (fault && fault->black_hole) {
            // Held until the service stops or the faults change to leave no hole here; then
            // answered normally. A hole for one request only holds that one.
            wake.wait(lock, [&] {
                return stopping || (fault_generation != seen &&
                                    !faults.black_hole_at(request.path, request.method));
            });
            fault.reset();
        }
        if (fault && fault->delay_s > 0.0) {
            wake.wait_for(lock, std::chrono::duration<double>(fault->delay_s),
                          [&] { return stopping; });
        }
        if (stopping) {
            response.status = 503;
            response.set_content(json_dump({{"detail", "Service stopping"}}), "application/json");
            return true;
        }
    }
    if (!fault || (fault->status == 0 && !fault->body && !fault->streams_body())) {
        return false;
    }
    response.status = fault->status != 0 ? fault->status : 200;
    if (!fault->location.empty()) {
        response.set_header("Location", fault->location);
    }
    if (fault->streams_body()) {
        stream_body(*fault, response);
    } else if (fault->body) {
        response.set_content(*fault->body, fault->content_type);
    } else {
        response.set_content(
            json_dump({{"detail", "Injected failure: status " + std::to_string(response.status)}}),
            "application/json");
    }
    return true;
}

bool Service::Impl::pause(double seconds) {
    std::unique_lock lock(mutex);
    return !wake.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return stopping; });
}

void Service::Impl::stream_body(const Fault& fault, httplib::Response& response) {
    constexpr std::size_t PIECE_BYTES = 64 * 1024;
    const std::size_t total = fault.body_bytes;
    const std::size_t cut = fault.cut_after_bytes.value_or(total);
    const double stall_s = fault.body_stall_s;
    auto write = [this, total, cut, stall_s](std::size_t offset, httplib::DataSink& sink) {
        if (offset == 0 && stall_s > 0.0 && !pause(stall_s)) {
            return false;
        }
        if (offset >= cut || offset >= total) {
            if (offset >= total) {
                sink.done();
                return true;
            }
            return false;  // closes the connection with the body unfinished
        }
        static const std::string piece(PIECE_BYTES, 'x');
        std::size_t bytes = std::min({PIECE_BYTES, cut - offset, total - offset});
        return sink.write(piece.data(), bytes);
    };
    // A type the server library does not compress: it would squeeze the filler to a few bytes
    // at its slowest setting, taking seconds before anything arrives.
    const std::string type = "application/octet-stream";
    if (fault.chunked) {
        response.set_chunked_content_provider(
            type,
            [write](std::size_t offset, httplib::DataSink& sink) { return write(offset, sink); });
    } else {
        response.set_content_provider(
            total, type, [write](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                return write(offset, sink);
            });
    }
}

void Service::Impl::answer(const httplib::Request& request, httplib::Response& response) {
    std::optional<std::string> api_key;
    RecordedRequest record = record_of(request, api_key);
    std::string target = record.path + (record.raw_query.empty() ? "" : "?" + record.raw_query);
    std::string aircraft = record.has_api_key ? "aircraft " + record.api_key_icao : "no key";
    std::vector<std::pair<std::string, std::string>> query = record.query;
    std::uint64_t generation = 0;
    std::optional<Fault> fault = take_fault(request, generation);
    auto sequence = log.add(std::move(record));

    if (!apply_fault(std::move(fault), generation, request, response)) {
        ApiReply reply = endpoints.handle(
            ApiRequest{request.method, request.path, query, request.body, api_key});
        response.status = reply.status;
        for (const auto& [name, value] : reply.headers) {
            response.set_header(name, value);
        }
        response.set_content(json_dump(reply.body), "application/json");
    }
    log.set_status(sequence, response.status);
    if (options.log_requests) {
        console_line("[standin] " + request.method + " " + target + " -> " +
                     std::to_string(response.status) + " (" + aircraft + ")");
    }
}

Service::Service(ServiceOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}

Service::~Service() {
    stop();
}

int Service::start() {
    Impl& s = *impl_;
    if (s.server) {
        throw std::runtime_error("the stand-in service is already running");
    }
    const ServiceOptions& options = s.options;
    if (!is_loopback(options.host)) {
        throw std::runtime_error("the stand-in service listens on loopback addresses only, not " +
                                 options.host);
    }
    bool https = !options.tls_cert_file.empty() || !options.tls_key_file.empty();
#ifndef _WIN32
    // A client that gives up while we answer must not end the process with SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    std::unique_ptr<httplib::Server> server;
    if (https) {
        if (options.tls_cert_file.empty() || options.tls_key_file.empty()) {
            throw std::runtime_error("HTTPS needs both a certificate and its private key");
        }
        auto secure = std::make_unique<httplib::SSLServer>(options.tls_cert_file.string().c_str(),
                                                           options.tls_key_file.string().c_str());
        if (!secure->is_valid()) {
            throw std::runtime_error("cannot load the certificate " +
                                     options.tls_cert_file.string() + " or its key " +
                                     options.tls_key_file.string());
        }
        server = std::move(secure);
    } else {
        server = std::make_unique<httplib::Server>();
    }

    // httplib serves each kept-alive connection on one worker thread for its whole life, so
    // the pool must cover every client connection a test may hold open at once.
    std::size_t workers = std::max<std::size_t>(4, options.worker_threads);
    server->new_task_queue = [workers] { return new httplib::ThreadPool(workers); };
    // httplib would share the port with any other listener (SO_REUSEPORT); a test service must
    // own its port, so only the restart-after-close reuse stays.
    server->set_socket_options([](socket_t sock) {
        int yes = 1;
#ifdef _WIN32
        setsockopt(sock, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&yes),
                   sizeof(yes));
#else
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
#endif
    });
    // httplib writes headers and body separately; without this, Nagle's algorithm against
    // the client's delayed ACK adds 40 ms to every answer.
    server->set_tcp_nodelay(true);
    server->set_keep_alive_max_count(1000);
    // Long enough that a client reporting once a second keeps its connection, short enough
    // that stop() (which waits out idle kept-alive connections) stays quick.
    server->set_keep_alive_timeout(2);
    server->set_payload_max_length(1u << 20);
    auto handler = [&s](const httplib::Request& request, httplib::Response& response) {
        s.answer(request, response);
    };
    server->Get(".*", handler);
    server->Put(".*", handler);
    server->Delete(".*", handler);
    server->Post(".*", handler);
    server->Patch(".*", handler);
    server->Options(".*", handler);
    // Errors httplib finds itself (a malformed request, a body too large) get a JSON
    // "detail" too; replies that already have a body are left alone.
    server->set_error_handler(httplib::Server::HandlerWithResponse(
        [](const httplib::Request&, httplib::Response& response) {
            if (!response.body.empty()) {
                return httplib::Server::HandlerResponse::Unhandled;
            }
            response.set_content(json_dump({{"detail", "Request rejected (status " +
                                                           std::to_string(response.status) + ")"}}),
                                 "application/json");
            return httplib::Server::HandlerResponse::Handled;
        }));
    server->set_exception_handler([](const httplib::Request&, httplib::Response& response,
                                     std::exception_ptr) {
        response.status = 500;
        response.set_content(json_dump({{"detail", "Internal Server Error"}}), "application/json");
    });

    {
        std::lock_guard lock(s.mutex);
        s.stopping = false;
    }
    int port = s.port != 0 ? s.port.load() : options.port;
    if (port == 0) {
        port = server->bind_to_any_port(options.host);
        if (port <= 0) {
            throw std::runtime_error("cannot listen on " + options.host);
        }
    } else if (!server->bind_to_port(options.host, port)) {
        throw std::runtime_error("cannot listen on " + options.host + ":" + std::to_string(port));
    }
    s.port = port;
    s.https = https;
    httplib::Server* listening = server.get();
    s.server = std::move(server);
    s.thread = std::thread([listening] { listening->listen_after_bind(); });
    // Wait for the accept loop, so that a stop right after start cannot miss it.
    for (int waited_ms = 0; waited_ms < 5000 && !listening->is_running(); ++waited_ms) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    s.running = true;
    return port;
}

void Service::stop() {
    Impl& s = *impl_;
    {
        std::lock_guard lock(s.mutex);
        s.stopping = true;
    }
    s.wake.notify_all();
    if (s.server) {
        s.server->stop();
    }
    if (s.thread.joinable()) {
        s.thread.join();
    }
    s.server.reset();
    s.running = false;
}

bool Service::running() const {
    return impl_->running;
}

int Service::port() const {
    return impl_->port;
}

std::string Service::base_url() const {
    std::string host = impl_->options.host == "::1" ? "[::1]" : impl_->options.host;
    return std::string(impl_->https ? "https://" : "http://") + host + ":" +
           std::to_string(impl_->port.load());
}

void Service::add_api_key(const std::string& key) {
    impl_->endpoints.add_api_key(key);
}

void Service::set_latest_version(const std::string& version, const std::string& download_url) {
    impl_->endpoints.set_latest_version(version, download_url);
}

void Service::set_fault(const std::string& path, Fault fault) {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->faults.set(path, std::move(fault));
        ++impl_->fault_generation;
    }
    impl_->wake.notify_all();
}

void Service::clear_fault(const std::string& path) {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->faults.clear(path);
        ++impl_->fault_generation;
    }
    impl_->wake.notify_all();
}

void Service::clear_faults() {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->faults.clear_all();
        ++impl_->fault_generation;
    }
    impl_->wake.notify_all();
}

void Service::set_traffic_source(std::shared_ptr<TrafficSource> source) {
    impl_->pilots.set_traffic_source(std::move(source));
}

std::vector<RecordedRequest> Service::requests() const {
    return impl_->log.all();
}

std::vector<RecordedRequest> Service::requests_to(const std::string& path) const {
    return impl_->log.to_path(path);
}

bool Service::wait_for_requests(std::size_t count, double timeout_s) const {
    return impl_->log.wait_for(count, timeout_s);
}

void Service::clear_requests() {
    impl_->log.clear();
}

PilotRegistry& Service::pilots() {
    return impl_->pilots;
}

const AirportTable& Service::airports() const {
    return impl_->airports;
}

}  // namespace tarvel::standin
