#include "connect/workers/client_worker.h"

#include <nlohmann/json.hpp>

#include "support/clock.h"
#include "support/json_text.h"
#include "support/text.h"
#include "uplink/tarvel_client.h"

namespace tarvel {

namespace {

// Hands the worker's reports to the user-interface thread, in the order they are made.
class Reporter {
  public:
    Reporter(const PostToUi& post, const ClientWorkerEvents& events, const HttpSession* session)
        : post_(post), events_(events), session_(session) {}

    // Every line is cleaned of the key, which a service may quote back in a body or an error.
    void log(std::string line) const {
        post_([log = events_.log, line = scrub(std::move(line))] { log(line); });
    }
    // A reply's first characters, cut after the cleaning so that no part of the key survives.
    std::string excerpt(const std::string& body, std::size_t count) const {
        return first_characters(scrub(body), count);
    }
    void server_indicator(bool connected, std::string text) const {
        post_([show = events_.server_indicator, connected, text = std::move(text)] {
            show(connected, text);
        });
    }
    void server_online(bool online) const {
        post_([set = events_.server_online, online] { set(online); });
    }
    void key_refused() const { post_(events_.key_refused); }
    void client_failed() const { post_(events_.client_failed); }

  private:
    std::string scrub(std::string text) const {
        return session_ != nullptr ? session_->scrub(std::move(text)) : text;
    }

    const PostToUi& post_;
    const ClientWorkerEvents& events_;
    const HttpSession* session_;
};

bool contains_ignoring_case(const std::string& text, const std::string& lower_word) {
    return to_lower(text).find(lower_word) != std::string::npos;
}

// Which request a failure belongs to, as far as the HTTP client's wording tells.
std::string failed_request_name(const std::string& error) {
    if (contains_ignoring_case(error, "health") || error.find("GET") != std::string::npos) {
        return "GET /api/health";
    }
    if (contains_ignoring_case(error, "position") || error.find("PUT") != std::string::npos) {
        return "PUT /api/position";
    }
    return "unknown request";
}

// A request that brought no usable answer: the checks end and the client is not started.
void report_request_failure(const HttpReply& reply, const Reporter& report) {
    const std::string request = failed_request_name(reply.error);
    const std::string head = first_characters(reply.body, 500);
    if (head.find("INFO:") != std::string::npos || head.find("HTTP") != std::string::npos) {
        report.log("ERROR: Server returned logs in " + request + " response!");
        report.log("Response preview: " + report.excerpt(reply.body, 200));
    }
    report.log("Warning: " + request + " failed: " + first_characters(reply.error, 200));
    report.server_online(false);
    report.server_indicator(false, "Connection failed");
}

// The key check's position: the simulator's latest, or the origin before there is one. It
// carries no squawk code, so the check changes nothing the other pilots see.
nlohmann::ordered_json test_position(const TarvelClient& client) {
    const auto& source = client.data_source();
    const std::shared_ptr<const GPSData> gps = source ? source->get_latest_gps() : nullptr;
    GPSData position;
    if (gps) {
        position = *gps;
    }
    nlohmann::ordered_json body;
    body["latitude"] = gps ? position.latitude : 0.0;
    body["longitude"] = gps ? position.longitude : 0.0;
    body["altitude"] = gps ? position.altitude : 0.0;
    body["track"] = gps ? position.track : 0.0;
    body["ground_speed"] = gps ? position.ground_speed : 0.0;
    body["vertical_speed"] = gps ? position.vertical_speed : 0.0;
    body["timestamp"] = system_clock().now();
    return body;
}

void log_debug_response(const HttpReply& reply, const Reporter& report) {
    report.log("[DEBUG] PUT /api/position response status: " + std::to_string(reply.status));
    try {
        const auto body = nlohmann::json::parse(reply.body, nullptr, false);
        if (body.is_discarded()) {
            report.log("[DEBUG] PUT /api/position response body (non-JSON):\n" +
                       report.excerpt(reply.body, 500));
        } else {
            report.log("[DEBUG] PUT /api/position response body:\n" + json_dump(body, 2));
        }
    } catch (const std::exception& error) {
        report.log(std::string("[DEBUG] Error reading response body: ") + error.what());
    }
}

// A key check answered with neither 200 nor 401: said, and the client starts anyway.
void report_unexpected_key_check(const HttpReply& reply, const Reporter& report) {
    std::string detail;
    const auto body = nlohmann::json::parse(reply.body, nullptr, false);
    if (body.is_object()) {
        auto it = body.find("detail");
        if (it != body.end() && !it->is_null()) {
            detail = json_text(*it);
        }
    }
    if (!detail.empty()) {
        report.log("ERROR: " + detail);
    }
    report.log("Warning: API key check returned status " + std::to_string(reply.status));
    if (detail.empty()) {
        report.log("Response: " + report.excerpt(reply.body, 200));
    }
}

}  // namespace

std::string client_source_line(const TarvelClient& client, DataSourceType client_source_type) {
    const TarvelClientOptions& options = client.options();
    if (options.atc_mode_enabled) {
        return "ATC Mode: Using fixed position (" +
               format_fixed(options.atc_latitude.value_or(0.0), 6) + ", " +
               format_fixed(options.atc_longitude.value_or(0.0), 6) + ")";
    }
    const auto& source = client.data_source();
    if (client_source_type == DataSourceType::FSWIDGET) {
        return "Connecting to FSWidget at " +
               (source ? source->fswidget_ip() : options.fswidget_ip) + ":" +
               std::to_string(source ? source->fswidget_port() : FSWIDGET_PORT);
    }
    return "Listening for Aerofly data on port " +
           std::to_string(source ? source->udp_port() : options.aerofly_port);
}

void run_client(const std::shared_ptr<TarvelClient>& client, const ClientWorkerSettings& settings,
                ClientWorkerControl& control, const PostToUi& post,
                const ClientWorkerEvents& events) {
    const Reporter report(post, events, client ? &client->http_session() : nullptr);
    if (!client) {
        report.log("ERROR: Client not initialized");
        report.client_failed();
        return;
    }
    HttpSession& session = client->http_session();

    report.log("Making GET /api/health request...");
    const HttpReply health = session.get(client->server_url() + "/api/health");
    if (control.cancelled.load()) {
        return;
    }
    if (!health.has_reply()) {
        report_request_failure(health, report);
        return;
    }
    if (health.status != 200) {
        report.log("Server health check failed: " + std::to_string(health.status));
        report.server_online(false);
        report.server_indicator(false, "Server error: " + std::to_string(health.status));
        return;
    }
    report.log("Server is online (status: " + std::to_string(health.status) + ")");
    report.server_indicator(true, "Server online");

    const nlohmann::ordered_json position = test_position(*client);
    report.log("Making PUT /api/position request to validate API key...");
    if (settings.debug_api_requests) {
        report.log("[DEBUG] PUT /api/position payload:\n" + json_dump_ordered(position, 2));
    }
    const HttpReply check = session.put(client->api_url(), position);
    if (control.cancelled.load()) {
        return;
    }
    if (!check.has_reply()) {
        report_request_failure(check, report);
        return;
    }
    if (settings.debug_api_requests) {
        log_debug_response(check, report);
    }
    if (check.status == 200) {
        report.log("API key validated successfully");
        report.server_indicator(true, "Connected");
    } else if (check.status == 401) {
        report.log("ERROR: Invalid API key (401 Unauthorized)");
        report.log("Please check your API key and try again");
        report.server_indicator(false, "Invalid API key");
        report.key_refused();
        return;
    } else {
        report_unexpected_key_check(check, report);
    }

    {
        std::lock_guard lock(control.start_mutex);
        if (control.cancelled.load()) {
            return;
        }
        try {
            client->start();
        } catch (const std::exception& error) {
            report.log(std::string("Client error: ") + error.what());
            report.client_failed();
            return;
        }
    }
    report.log("Client started successfully");
    report.log(client_source_line(*client, settings.client_source_type));

    // Stays with the client it started until that client stops; the user's disconnect (or the
    // panel's end) wakes the wait at once.
    while (client->is_running() && !control.wake.wait_for(1.0)) {
    }
}

}  // namespace tarvel
