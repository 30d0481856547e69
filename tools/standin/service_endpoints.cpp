#include "tools/standin/service_endpoints.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "support/config_utils.h"
#include "support/text.h"

namespace tarvel::standin {

namespace {

using nlohmann::json;

ApiReply reply(int status, json body) {
    return ApiReply{status, std::move(body), {}};
}

ApiReply detail(int status, const std::string& text) {
    return reply(status, {{"detail", text}});
}

// Collects the faults of one request in the shape FastAPI gives them, so that clients see the
// same 422 bodies as from the real service.
class Validation {
  public:
    explicit Validation(std::string where) : where_(std::move(where)) {}

    void missing(const std::string& field) { add(field, "field required", "value_error.missing"); }
    void not_a_number(const std::string& field) {
        add(field, "value is not a valid float", "type_error.float");
    }
    void not_a_text(const std::string& field) { add(field, "str type expected", "type_error.str"); }
    void invalid(const std::string& field, const std::string& message) {
        add(field, message, "value_error");
    }
    bool ok() const { return errors_.empty(); }
    ApiReply to_reply() const { return reply(422, {{"detail", errors_}}); }

  private:
    void add(const std::string& field, const std::string& message, const char* type) {
        errors_.push_back({{"loc", {where_, field}}, {"msg", message}, {"type", type}});
    }

    std::string where_;
    json errors_ = json::array();
};

std::optional<json> body_object(const std::string& body) {
    json parsed = json::parse(body, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        return std::nullopt;
    }
    return parsed;
}

ApiReply not_an_object() {
    return reply(422, {{"detail",
                        {{{"loc", {"body"}},
                          {"msg", "the body must be a JSON object"},
                          {"type", "value_error.jsondecode"}}}}});
}

double body_number(const json& object, const char* key, Validation& validation) {
    if (!object.contains(key)) {
        validation.missing(key);
        return 0.0;
    }
    const json& value = object.at(key);
    if (!value.is_number()) {
        validation.not_a_number(key);
        return 0.0;
    }
    return value.get<double>();
}

std::optional<std::string> body_text(const json& object, const char* key, Validation& validation) {
    if (!object.contains(key) || object.at(key).is_null()) {
        return std::nullopt;
    }
    if (!object.at(key).is_string()) {
        validation.not_a_text(key);
        return std::nullopt;
    }
    return object.at(key).get<std::string>();
}

std::optional<std::string> query_value(const ApiRequest& request, const std::string& name) {
    for (const auto& [key, value] : request.query) {
        if (key == name) {
            return value;
        }
    }
    return std::nullopt;
}

double query_number(const ApiRequest& request, const char* name, Validation& validation) {
    auto text = query_value(request, name);
    if (!text) {
        validation.missing(name);
        return 0.0;
    }
    std::string trimmed = trim(*text);
    double value = 0.0;
    auto result = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
    if (trimmed.empty() || result.ec != std::errc() ||
        result.ptr != trimmed.data() + trimmed.size() || !std::isfinite(value)) {
        validation.not_a_number(name);
        return 0.0;
    }
    return value;
}

bool is_squawk(const std::string& code) {
    return code.size() == 4 &&
           std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

ServiceEndpoints::ServiceEndpoints(const Clock& clock, PilotRegistry& pilots,
                                   const AirportTable& airports)
    : clock_(clock), pilots_(pilots), airports_(airports), started_s_(clock.now()) {}

void ServiceEndpoints::add_api_key(const std::string& key) {
    std::lock_guard lock(mutex_);
    api_keys_.insert(key);
}

void ServiceEndpoints::set_accept_any_key(bool accept) {
    std::lock_guard lock(mutex_);
    accept_any_key_ = accept;
}

void ServiceEndpoints::set_latest_version(const std::string& version,
                                          const std::string& download_url) {
    std::lock_guard lock(mutex_);
    latest_version_ = version;
    download_url_ = download_url;
}

ApiReply ServiceEndpoints::handle(const ApiRequest& request) {
    struct Route {
        const char* path;
        const char* method;
        bool needs_key;
    };
    static const Route routes[] = {
        {"/api/position", "PUT", true},        {"/api/position", "DELETE", true},
        {"/api/flightplan", "PUT", true},      {"/api/airport", "GET", true},
        {"/api/traffic", "GET", true},         {"/api/health", "GET", false},
        {"/api/client/version", "GET", false},
    };
    std::string allowed;
    const Route* route = nullptr;
    for (const Route& candidate : routes) {
        if (request.path != candidate.path) {
            continue;
        }
        allowed += allowed.empty() ? candidate.method : std::string(", ") + candidate.method;
        // HEAD is answered like GET, as every HTTP server does.
        bool same_method = request.method == candidate.method ||
                           (request.method == "HEAD" && std::string(candidate.method) == "GET");
        if (same_method) {
            route = &candidate;
        }
    }
    if (allowed.empty()) {
        return detail(404, "Not Found");
    }
    if (route == nullptr) {
        ApiReply refused = detail(405, "Method Not Allowed");
        refused.headers.emplace_back("Allow", allowed);
        return refused;
    }
    if (route->needs_key) {
        if (auto refused = check_key(request)) {
            return *refused;
        }
    }
    const std::string key = request.api_key.value_or("");
    const std::string path = route->path;
    const std::string method = route->method;
    if (path == "/api/position") {
        return method == "PUT" ? put_position(request, key) : delete_position(key);
    }
    if (path == "/api/flightplan") {
        return put_flight_plan(request, key);
    }
    if (path == "/api/airport") {
        return get_airport(request);
    }
    if (path == "/api/traffic") {
        return get_traffic(request);
    }
    if (path == "/api/health") {
        return get_health();
    }
    return get_version(request);
}

std::optional<ApiReply> ServiceEndpoints::check_key(const ApiRequest& request) const {
    if (!request.api_key || trim(*request.api_key).empty()) {
        return detail(401, "Missing API key: send it in the X-API-Key header");
    }
    std::lock_guard lock(mutex_);
    if (!accept_any_key_ && api_keys_.count(*request.api_key) == 0) {
        return detail(401, "Invalid API key");
    }
    return std::nullopt;
}

ApiReply ServiceEndpoints::put_position(const ApiRequest& request, const std::string& key) {
    auto body = body_object(request.body);
    if (!body) {
        return not_an_object();
    }
    Validation validation("body");
    PositionReport report;
    report.latitude = body_number(*body, "latitude", validation);
    report.longitude = body_number(*body, "longitude", validation);
    report.altitude_ft = body_number(*body, "altitude", validation);
    report.track_deg = body_number(*body, "track", validation);
    report.ground_speed_kt = body_number(*body, "ground_speed", validation);
    report.vertical_speed_fpm = body_number(*body, "vertical_speed", validation);
    report.timestamp = body_number(*body, "timestamp", validation);
    report.squawk_code = body_text(*body, "squawk_code", validation);
    if (std::abs(report.latitude) > 90.0) {
        validation.invalid("latitude", "latitude must lie between -90 and 90");
    }
    if (std::abs(report.longitude) > 180.0) {
        validation.invalid("longitude", "longitude must lie between -180 and 180");
    }
    if (report.squawk_code && !is_squawk(*report.squawk_code)) {
        validation.invalid("squawk_code", "squawk_code must be four digits");
    }
    if (!validation.ok()) {
        return validation.to_reply();
    }
    std::string callsign = pilots_.put_position(key, report);
    return reply(200, {{"status", "ok"},
                       {"message", "Position updated"},
                       {"icao_address", compute_own_icao(key).value_or("")},
                       {"callsign", callsign},
                       {"timestamp", clock_.now()}});
}

ApiReply ServiceEndpoints::delete_position(const std::string& key) {
    bool removed = pilots_.delete_position(key);
    return reply(200, {{"status", "ok"},
                       {"message", removed ? "Position removed" : "No position to remove"}});
}

ApiReply ServiceEndpoints::put_flight_plan(const ApiRequest& request, const std::string& key) {
    auto body = body_object(request.body);
    if (!body) {
        return not_an_object();
    }
    Validation validation("body");
    FlightPlan plan;
    plan.departure_airport = body_text(*body, "departure_airport", validation);
    plan.arrival_airport = body_text(*body, "arrival_airport", validation);
    plan.airplane_model = body_text(*body, "airplane_model", validation);
    plan.airplane_livery = body_text(*body, "airplane_livery", validation);
    plan.callsign = body_text(*body, "callsign", validation);
    plan.flightplan_route = body_text(*body, "flightplan_route", validation);
    if (!validation.ok()) {
        return validation.to_reply();
    }
    std::string rejected;
    auto check_airport = [&](const std::optional<std::string>& code, const char* field) {
        if (code && airports_.find(*code) == nullptr) {
            rejected += rejected.empty() ? "" : "; ";
            rejected += "invalid airport code '" + *code + "' (" + field + ")";
        }
    };
    check_airport(plan.departure_airport, "departure_airport");
    check_airport(plan.arrival_airport, "arrival_airport");
    if (!rejected.empty()) {
        return detail(400, "Flight plan rejected: " + rejected);
    }
    std::string callsign = pilots_.put_flight_plan(key, plan);
    return reply(200, {{"status", "ok"},
                       {"message", "Flight plan registered for " + callsign},
                       {"callsign", callsign},
                       {"icao_address", compute_own_icao(key).value_or("")}});
}

ApiReply ServiceEndpoints::get_airport(const ApiRequest& request) const {
    auto code = query_value(request, "icao_code");
    if (!code) {
        Validation validation("query");
        validation.missing("icao_code");
        return validation.to_reply();
    }
    const Airport* airport = airports_.find(*code);
    if (airport == nullptr) {
        return detail(404, "Airport '" + *code + "' not found");
    }
    return reply(200, to_json(*airport));
}

ApiReply ServiceEndpoints::get_traffic(const ApiRequest& request) const {
    Validation validation("query");
    double lat = query_number(request, "lat", validation);
    double lon = query_number(request, "lon", validation);
    double radius = query_number(request, "radius_miles", validation);
    if (std::abs(lat) > 90.0) {
        validation.invalid("lat", "lat must lie between -90 and 90");
    }
    if (std::abs(lon) > 180.0) {
        validation.invalid("lon", "lon must lie between -180 and 180");
    }
    if (radius < 0.0) {
        validation.invalid("radius_miles", "radius_miles must not be negative");
    }
    if (!validation.ok()) {
        return validation.to_reply();
    }
    json traffic = json::array();
    for (const auto& aircraft : pilots_.traffic_within(lat, lon, radius)) {
        traffic.push_back(to_json(aircraft));
    }
    std::size_t count = traffic.size();
    return reply(200, {{"traffic", std::move(traffic)},
                       {"count", count},
                       {"query", {{"lat", lat}, {"lon", lon}, {"radius_miles", radius}}}});
}

ApiReply ServiceEndpoints::get_health() const {
    return reply(200, {{"status", "healthy"},
                       {"uptime_seconds", std::max(0.0, clock_.now() - started_s_)},
                       {"active_aircraft", pilots_.active_count()},
                       {"service", "tarvel-standin"}});
}

ApiReply ServiceEndpoints::get_version(const ApiRequest& request) const {
    std::lock_guard lock(mutex_);
    return reply(200, {{"variant", query_value(request, "variant").value_or("stable")},
                       {"latest_version", latest_version_},
                       {"download_url", download_url_}});
}

}  // namespace tarvel::standin
