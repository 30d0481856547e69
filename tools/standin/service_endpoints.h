#pragma once

#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/clock.h"
#include "tools/standin/airport_table.h"
#include "tools/standin/pilot_registry.h"

namespace tarvel::standin {

struct ApiRequest {
    std::string method;
    std::string path;
    std::vector<std::pair<std::string, std::string>> query;  // decoded
    std::string body;
    std::optional<std::string> api_key;  // the "X-API-Key" header, when sent
};

struct ApiReply {
    int status = 200;
    nlohmann::json body;
    std::vector<std::pair<std::string, std::string>> headers;
};

// What the service answers to each endpoint, apart from HTTP: key checks, validation with
// FastAPI-style "detail" errors, positions, flight plans, airports, traffic, health, version.
//
// Threads: handle may run on many request threads at once; the key set and the version are
// under `mutex_`, the registry guards itself, the airport table is read-only.
class ServiceEndpoints {
  public:
    ServiceEndpoints(const Clock& clock, PilotRegistry& pilots, const AirportTable& airports);

    ApiReply handle(const ApiRequest& request);

    void add_api_key(const std::string& key);
    void set_accept_any_key(bool accept);
    void set_latest_version(const std::string& version, const std::string& download_url);

  private:
    std::optional<ApiReply> check_key(const ApiRequest& request) const;
    ApiReply put_position(const ApiRequest& request, const std::string& key);
    ApiReply delete_position(const std::string& key);
    ApiReply put_flight_plan(const ApiRequest& request, const std::string& key);
    ApiReply get_airport(const ApiRequest& request) const;
    ApiReply get_traffic(const ApiRequest& request) const;
    ApiReply get_health() const;
    ApiReply get_version(const ApiRequest& request) const;

    const Clock& clock_;
    PilotRegistry& pilots_;
    const AirportTable& airports_;
    const double started_s_;

    mutable std::mutex mutex_;
    std::set<std::string> api_keys_;
    bool accept_any_key_ = false;
    std::string latest_version_ = "3.2.0";
    std::string download_url_;
};

}  // namespace tarvel::standin
