#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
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

// How one request may end early: a flag its caller sets to give it up (the request fails
// within about 100 ms, at once when `wake_requests` follows), and a time limit of its own.
struct RequestControl {
    const std::atomic<bool>* cancel = nullptr;
    std::optional<double> timeout_s;  // nothing: the session's time-out
};

// Replies larger than this are refused rather than held in memory; the service's largest
// answers (traffic lists) stay far below it.
inline constexpr std::size_t MAX_HTTP_REPLY_BYTES = 32u << 20;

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

    HttpReply get(const std::string& url, const QueryParams& query = {},
                  const RequestControl& control = {});
    // Sends `body` as UTF-8 JSON; invalid UTF-8 inside its texts is replaced, never sent raw.
    HttpReply put(const std::string& url, const nlohmann::json& body,
                  const RequestControl& control = {});
    // The same, keeping the keys in the order they were added.
    HttpReply put(const std::string& url, const nlohmann::ordered_json& body,
                  const RequestControl& control = {});
    HttpReply del(const std::string& url, const RequestControl& control = {});

    // `text` with every copy of this session's API key replaced by "***": every line that
    // shows a reply body or an error goes through it, since a service may quote the key back.
    std::string scrub(std::string text) const;
    // Makes the requests in flight look at their cancel flags now rather than at their next
    // check (within about 100 ms).
    void wake_requests();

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
    HttpReply request(const char* method, const std::string& url, const std::string* body,
                      const RequestControl& control);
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

// `text` with every copy of `secret` replaced by "***"; a blank secret changes nothing.
std::string scrub_secret(std::string text, const std::string& secret);

// One request outside any session: no API key header, for the launcher's version check.
// Certificates are verified; the connection is closed afterwards.
HttpReply http_get_once(const std::string& url, const QueryParams& query, double timeout_s);

}  // namespace tarvel
