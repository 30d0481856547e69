#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace tarvel {

// The outcome of one request to the service.
struct HttpReply {
    long status = 0;  // 0 when no reply arrived
    std::string body;
    std::string error;   // the failure in words when the request failed (no reply, or a status
                         // 400..599); empty on success
    std::string reason;  // the reason phrase of a failure status ("Internal Server Error")
    bool has_reply() const { return status != 0; }
    bool ok() const { return status > 0 && status < 400; }
};

// Query parameters in the order they are sent; names and values are URL-encoded on the way.
using QueryParams = std::vector<std::pair<std::string, std::string>>;

struct HttpChannel;

// One persistent HTTP session to the service over libcurl: every request carries the headers
// "X-API-Key" and "Content-Type: application/json", verifies HTTPS certificates and ends after
// the session's time-out. Connections are kept open and reused between requests.
//
// Threads: get, put, del, abort, close and set_ca_file may be called from any number of threads
// at once. Each request runs on its caller's thread over a connection channel that no other
// request uses meanwhile; idle channels wait in a pool under `mutex_`. `aborted_` is the one
// flag the running transfers watch; abort also wakes them so they end at once.
//
// Redirects are followed (up to 5) only to the same host and port, or from http to https on the
// same host, never back, so the API key never travels to another server or in clear text after
// a secure start. A redirect elsewhere fails the request like one without a reply (status 0).
class HttpSession {
  public:
    explicit HttpSession(std::string api_key, double timeout_s = 5.0);
    ~HttpSession();
    HttpSession(const HttpSession&) = delete;
    HttpSession& operator=(const HttpSession&) = delete;

    HttpReply get(const std::string& url, const QueryParams& query = {});
    // Sends `body` as UTF-8 JSON; invalid UTF-8 inside its texts is replaced, never sent raw.
    HttpReply put(const std::string& url, const nlohmann::json& body);
    // The same, keeping the keys in the order they were added.
    HttpReply put(const std::string& url, const nlohmann::ordered_json& body);
    HttpReply del(const std::string& url);

    // Ends the requests in flight within about 100 ms with an error; later requests fail at
    // once. There is no way back: a new connection needs a new session.
    void abort();
    // Releases the idle connections (busy ones go when their request ends); later requests
    // fail at once.
    void close();
    // Trusts the CA certificates of this PEM file for HTTPS (for tests and private
    // deployments); verification stays on. Where libcurl keeps a system CA folder (Linux), the
    // system's authorities stay trusted too.
    void set_ca_file(std::string path);

  private:
    HttpReply request(const char* method, const std::string& url, const std::string* body);
    std::unique_ptr<HttpChannel> take_channel();
    void return_channel(std::unique_ptr<HttpChannel> channel);

    const std::string api_key_;
    const double timeout_s_;
    std::atomic<bool> aborted_{false};

    std::mutex mutex_;
    bool closed_ = false;
    std::string ca_file_;
    std::vector<std::unique_ptr<HttpChannel>> idle_;
    std::vector<HttpChannel*> busy_;  // woken by abort
};

// One request outside any session: no API key header, for the launcher's version check.
// Certificates are verified; the connection is closed afterwards.
HttpReply http_get_once(const std::string& url, const QueryParams& query, double timeout_s);

}  // namespace tarvel
