#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace tarvel::standin {

// One request as the service received it. The API key itself is not kept: the header's value
// shows as "***", and the key is known only by its digest and the address it gives.
struct RecordedRequest {
    std::uint64_t sequence = 0;  // counts up from 1 over the service's life
    double time_s = 0.0;         // service time of arrival
    std::string method;
    std::string path;
    std::string raw_query;  // as it arrived, still URL-encoded, without the "?"
    std::vector<std::pair<std::string, std::string>> query;  // decoded, in the sent order
    std::map<std::string, std::string> headers;              // names in lower case
    bool has_api_key = false;
    std::string api_key_icao;  // compute_own_icao of the key sent; empty without one
    std::string api_key_md5;   // MD5 of the key sent, to compare with carries_api_key
    std::string body;
    std::optional<nlohmann::json> json;  // the body, when it is JSON
    int status = 0;                      // 0 until answered (and for black-holed requests)
    int remote_port = 0;                 // the client's port: one per connection

    // Whether the request carried exactly this key in "X-API-Key".
    bool carries_api_key(const std::string& key) const;
    // The value of a header (name in any case); nothing when absent.
    std::optional<std::string> header(const std::string& name) const;
    // The first value of a query parameter; nothing when absent.
    std::optional<std::string> query_value(const std::string& name) const;
};

// The ordered log of requests. Threads: the service's request threads add and answer entries;
// tests read, wait and clear from theirs. Everything is under `mutex_`.
class RequestLog {
  public:
    // Keeps the newest `limit` requests (0: all), so that a long-running service stays small.
    explicit RequestLog(std::size_t limit = 0) : limit_(limit) {}

    // Adds the request and returns its sequence number.
    std::uint64_t add(RecordedRequest request);
    void set_status(std::uint64_t sequence, int status);
    std::vector<RecordedRequest> all() const;
    std::vector<RecordedRequest> to_path(const std::string& path) const;
    // Waits until at least `count` requests arrived since the last clear; false after
    // `timeout_s`.
    bool wait_for(std::size_t count, double timeout_s) const;
    void clear();

  private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    const std::size_t limit_;
    std::deque<RecordedRequest> requests_;
    std::uint64_t next_sequence_ = 1;
    std::size_t received_ = 0;  // since the last clear
};

// Decodes a URL-encoded query ("a=1&b=x%20y"), keeping the order; "+" stands for a blank.
std::vector<std::pair<std::string, std::string>> decode_query(const std::string& raw_query);

}  // namespace tarvel::standin
