#include "uplink/http_session.h"

#include <curl/curl.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <optional>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "support/json_text.h"
#include "support/text.h"

namespace tarvel {

// One connection cache with the transfer handle that uses it. The multi handle owns the cached
// connections, so a channel reused for the next request reuses its connection as well; running
// the transfer through the multi interface lets abort wake a waiting request at once.
struct HttpChannel {
    CURLM* multi = nullptr;
    CURL* easy = nullptr;

    HttpChannel() : multi(curl_multi_init()), easy(curl_easy_init()) {}
    ~HttpChannel() {
        if (easy != nullptr) {
            curl_easy_cleanup(easy);
        }
        if (multi != nullptr) {
            curl_multi_cleanup(multi);
        }
    }
    HttpChannel(const HttpChannel&) = delete;
    HttpChannel& operator=(const HttpChannel&) = delete;

    bool valid() const { return multi != nullptr && easy != nullptr; }
};

namespace {

constexpr std::size_t MAX_REPLY_BYTES = MAX_HTTP_REPLY_BYTES;
constexpr int MAX_REDIRECTS = 5;
// How long a waiting transfer sleeps before it looks at the abort flag again, in case a wake-up
// is missed.
constexpr int ABORT_POLL_MS = 100;

void release_free_memory() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

void ensure_curl_ready() {
    static std::once_flag once;
    std::call_once(once, [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
#ifndef _WIN32
        // Transfers run with CURLOPT_NOSIGNAL (they share the process with other threads), so
        // libcurl does not mask SIGPIPE itself: a server that closes while we write must give
        // an error, not end the program.
        std::signal(SIGPIPE, SIG_IGN);
#endif
    });
}

struct Transfer {
    std::string method;  // "GET", "PUT" or "DELETE"
    std::string url;
    const std::string* body = nullptr;
    const std::string* api_key = nullptr;  // nullptr: no key header
    bool json_content_type = true;
    double timeout_s = 5.0;
    std::string ca_file;
    const std::atomic<bool>* aborted = nullptr;  // the session's: ends every request
    const std::atomic<bool>* cancel = nullptr;   // the caller's: ends this request

    bool given_up() const {
        return (aborted != nullptr && aborted->load()) || (cancel != nullptr && cancel->load());
    }
};

struct RawReply {
    CURLcode code = CURLE_OK;
    bool aborted = false;
    bool too_large = false;
    bool cancelled = false;  // given up by its caller, not by the session
    long status = 0;
    std::string body;
    std::string reason;
    std::string redirect_url;
    std::string curl_error;
};

struct Origin {
    std::string scheme;
    std::string host;
    std::string port;
};

std::optional<Origin> origin_of(const std::string& url) {
    CURLU* parsed = curl_url();
    if (parsed == nullptr) {
        return std::nullopt;
    }
    std::optional<Origin> origin;
    if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        auto part = [parsed](CURLUPart which, unsigned flags) -> std::optional<std::string> {
            char* text = nullptr;
            if (curl_url_get(parsed, which, &text, flags) != CURLUE_OK || text == nullptr) {
                return std::nullopt;
            }
            std::string value(text);
            curl_free(text);
            return value;
        };
        auto scheme = part(CURLUPART_SCHEME, 0);
        auto host = part(CURLUPART_HOST, 0);
        auto port = part(CURLUPART_PORT, CURLU_DEFAULT_PORT);
        if (scheme && host) {
            origin = Origin{to_lower(*scheme), to_lower(*host), port.value_or("")};
        }
    }
    curl_url_cleanup(parsed);
    return origin;
}

bool is_loopback_host(const std::string& host) {
    return host == "localhost" || starts_with(host, "127.") || host == "[::1]" || host == "::1";
}

// A redirect may only lead back to the server the key was meant for: the same host, on the same
// scheme and port, or upgraded from http to https.
bool redirect_allowed(const std::string& from, const std::string& to) {
    auto a = origin_of(from);
    auto b = origin_of(to);
    if (!a || !b || a->host != b->host) {
        return false;
    }
    if (a->scheme == b->scheme) {
        return a->port == b->port;
    }
    return a->scheme == "http" && b->scheme == "https";
}

std::string percent_encode(std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (unsigned char c : text) {
        bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                          (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 0x0F]);
        }
    }
    return out;
}

std::string url_with_query(const std::string& url, const QueryParams& query) {
    if (query.empty()) {
        return url;
    }
    std::string out = url;
    char separator = url.find('?') == std::string::npos ? '?' : '&';
    for (const auto& [name, value] : query) {
        out.push_back(separator);
        out += percent_encode(name);
        out.push_back('=');
        out += percent_encode(value);
        separator = '&';
    }
    return out;
}

const char* standard_reason(long status) {
    switch (status) {
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 408:
            return "Request Timeout";
        case 409:
            return "Conflict";
        case 413:
            return "Payload Too Large";
        case 422:
            return "Unprocessable Entity";
        case 429:
            return "Too Many Requests";
        case 500:
            return "Internal Server Error";
        case 501:
            return "Not Implemented";
        case 502:
            return "Bad Gateway";
        case 503:
            return "Service Unavailable";
        case 504:
            return "Gateway Timeout";
        default:
            return "";
    }
}

bool has_control_characters(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
}

// The key may only ever reach the wire inside its header; every text we hand out is cleaned
// of it in case a server or a URL echoed it.
std::string without_key(std::string text, const std::string* api_key) {
    return api_key == nullptr ? text : scrub_secret(std::move(text), *api_key);
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
    auto* reply = static_cast<RawReply*>(user);
    size_t bytes = size * count;
    if (reply->body.size() + bytes > MAX_REPLY_BYTES) {
        reply->too_large = true;
        return 0;  // makes libcurl end the transfer with a write error
    }
    reply->body.append(data, bytes);
    return bytes;
}

// The length a "Content-Length" header line announces, or nothing for any other line.
std::optional<unsigned long long> announced_length(std::string_view line) {
    constexpr std::string_view name = "content-length:";
    if (line.size() < name.size() || to_lower(line.substr(0, name.size())) != name) {
        return std::nullopt;
    }
    const std::string digits = trim(line.substr(name.size()));
    if (digits.empty()) {
        return std::nullopt;
    }
    unsigned long long value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        if (value > (~0ULL - 9) / 10) {
            return ~0ULL;  // beyond any cap; the exact size does not matter
        }
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return value;
}

// Keeps the reason phrase of the last status line (a 100 Continue may come first), and ends
// the transfer before its body when the announced length is beyond the cap.
size_t on_header(char* data, size_t size, size_t count, void* user) {
    auto* reply = static_cast<RawReply*>(user);
    size_t bytes = size * count;
    std::string_view line(data, bytes);
    if (auto length = announced_length(line); length && *length > MAX_REPLY_BYTES) {
        reply->too_large = true;
        return 0;  // makes libcurl end the transfer with a write error
    }
    if (starts_with(line, "HTTP/")) {
        reply->reason.clear();
        auto first_space = line.find(' ');
        if (first_space != std::string_view::npos) {
            auto second_space = line.find(' ', first_space + 1);
            if (second_space != std::string_view::npos) {
                reply->reason = trim(line.substr(second_space + 1));
            }
        }
    }
    return bytes;
}

// The request's header lines, freed with the transfer that uses them.
class HeaderList {
  public:
    HeaderList() = default;
    ~HeaderList() { curl_slist_free_all(list_); }
    HeaderList(const HeaderList&) = delete;
    HeaderList& operator=(const HeaderList&) = delete;

    void add(const std::string& line) {
        if (curl_slist* longer = curl_slist_append(list_, line.c_str())) {
            list_ = longer;
        }
    }
    curl_slist* get() const { return list_; }

  private:
    curl_slist* list_ = nullptr;
};

void add_request_headers(HeaderList& headers, const Transfer& transfer) {
    if (transfer.api_key != nullptr) {
        headers.add("X-API-Key: " + *transfer.api_key);
    }
    if (transfer.json_content_type) {
        headers.add("Content-Type: application/json");
    }
    headers.add("Accept: application/json");
    // Bodies are small; waiting for a 100 Continue would only cost a round trip.
    headers.add("Expect:");
}

// Everything libcurl needs to know for this one request.
void set_transfer_options(CURL* easy, const Transfer& transfer, const HeaderList& headers,
                          RawReply& reply, char* error_buffer) {
    // A reset keeps the live connections and caches but forgets the previous request's
    // options, so nothing of one request leaks into the next.
    curl_easy_reset(easy);
    curl_easy_setopt(easy, CURLOPT_URL, transfer.url.c_str());
#if LIBCURL_VERSION_NUM >= 0x075500
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
#else
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS, CURLPROTO_HTTP | CURLPROTO_HTTPS);
#endif
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // A time-out of zero would mean none at all to libcurl; every request must end.
    double timeout_s = transfer.timeout_s > 0.0 ? std::min(transfer.timeout_s, 3600.0) : 0.001;
    auto timeout_ms = std::max(1L, static_cast<long>(timeout_s * 1000.0));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, timeout_ms);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, timeout_ms);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!transfer.ca_file.empty()) {
        curl_easy_setopt(easy, CURLOPT_CAINFO, transfer.ca_file.c_str());
    }
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "tarvel-companion");
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, error_buffer);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &reply);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &reply);
    if (auto origin = origin_of(transfer.url); origin && is_loopback_host(origin->host)) {
        // A proxy from the environment must not see requests meant for this machine.
        curl_easy_setopt(easy, CURLOPT_PROXY, "");
    }
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers.get());

    if (transfer.method == "GET") {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else {
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, transfer.method.c_str());
        if (transfer.body != nullptr) {
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, transfer.body->data());
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                             static_cast<curl_off_t>(transfer.body->size()));
        }
    }
}

// Drives the transfer until it ends or is given up; a give-up is marked in `reply`.
CURLMcode run_transfer_loop(HttpChannel& channel, const Transfer& transfer, RawReply& reply) {
    auto given_up = [&] {
        if (!transfer.given_up()) {
            return false;
        }
        reply.aborted = true;
        reply.cancelled = transfer.aborted == nullptr || !transfer.aborted->load();
        return true;
    };
    for (;;) {
        int running = 0;
        CURLMcode code = curl_multi_perform(channel.multi, &running);
        if (code != CURLM_OK || running == 0 || given_up()) {
            return code;
        }
        code = curl_multi_poll(channel.multi, nullptr, 0, ABORT_POLL_MS, nullptr);
        if (code != CURLM_OK || given_up()) {
            return code;
        }
    }
}

// Reads how the transfer ended: libcurl's result, the status and a redirect target.
void collect_result(HttpChannel& channel, CURLMcode multi_code, RawReply& reply,
                    char* error_buffer) {
    CURL* easy = channel.easy;
    if (reply.aborted) {
        return;
    }
    if (multi_code != CURLM_OK) {
        reply.code = CURLE_FAILED_INIT;
        std::snprintf(error_buffer, CURL_ERROR_SIZE, "%s", curl_multi_strerror(multi_code));
        return;
    }
    int pending = 0;
    while (CURLMsg* message = curl_multi_info_read(channel.multi, &pending)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == easy) {
            reply.code = message->data.result;
        }
    }
    if (reply.code == CURLE_OK) {
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &reply.status);
        char* location = nullptr;
        if (curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &location) == CURLE_OK &&
            location != nullptr) {
            reply.redirect_url = location;
        }
    }
}

RawReply perform(HttpChannel& channel, const Transfer& transfer) {
    RawReply reply;
    char error_buffer[CURL_ERROR_SIZE] = {0};
    HeaderList headers;
    add_request_headers(headers, transfer);
    set_transfer_options(channel.easy, transfer, headers, reply, error_buffer);

    curl_multi_add_handle(channel.multi, channel.easy);
    CURLMcode multi_code = run_transfer_loop(channel, transfer, reply);
    collect_result(channel, multi_code, reply, error_buffer);
    curl_multi_remove_handle(channel.multi, channel.easy);
    curl_easy_setopt(channel.easy, CURLOPT_ERRORBUFFER, nullptr);
    curl_easy_setopt(channel.easy, CURLOPT_HTTPHEADER, nullptr);
    reply.curl_error = error_buffer[0] != '\0' ? error_buffer : curl_easy_strerror(reply.code);
    if (reply.too_large) {
        // Whatever of the refused body arrived goes back to the system now, not at some
        // later allocation.
        reply.body = std::string();
        release_free_memory();
    }
    return reply;
}

HttpReply failure(std::string text, const std::string* api_key) {
    HttpReply reply;
    reply.error = without_key(std::move(text), api_key);
    return reply;
}

// Runs one request, following the redirects that are safe to follow, and words the outcome.
HttpReply run(HttpChannel& channel, Transfer transfer) {
    for (int hop = 0;; ++hop) {
        RawReply raw = perform(channel, transfer);
        if (raw.aborted) {
            return failure(std::string(raw.cancelled ? "Request cancelled" : "Request aborted") +
                               " for url: " + transfer.url,
                           transfer.api_key);
        }
        if (raw.too_large) {
            return failure("Reply larger than " + std::to_string(MAX_REPLY_BYTES >> 20) +
                               " MiB refused for url: " + transfer.url,
                           transfer.api_key);
        }
        if (raw.code != CURLE_OK) {
            return failure(raw.curl_error + " for url: " + transfer.url, transfer.api_key);
        }
        bool redirect = raw.status == 301 || raw.status == 302 || raw.status == 303 ||
                        raw.status == 307 || raw.status == 308;
        if (redirect && !raw.redirect_url.empty()) {
            if (!redirect_allowed(transfer.url, raw.redirect_url)) {
                return failure("Redirect to " + raw.redirect_url +
                                   " refused (the API key is only sent to the server it was "
                                   "given for) for url: " +
                                   transfer.url,
                               transfer.api_key);
            }
            if (hop + 1 >= MAX_REDIRECTS) {
                return failure("Too many redirects for url: " + transfer.url, transfer.api_key);
            }
            if (raw.status == 303) {
                transfer.method = "GET";
                transfer.body = nullptr;
            }
            transfer.url = raw.redirect_url;
            continue;
        }

        HttpReply reply;
        reply.status = raw.status;
        reply.body = std::move(raw.body);
        if (raw.status >= 400) {
            std::string reason = raw.reason.empty() ? standard_reason(raw.status) : raw.reason;
            reply.reason = without_key(reason, transfer.api_key);
            const char* kind = raw.status < 500   ? "Client Error"
                               : raw.status < 600 ? "Server Error"
                                                  : "Error";
            reply.error = without_key(std::to_string(raw.status) + " " + kind + ": " + reason +
                                          " for url: " + transfer.url,
                                      transfer.api_key);
        }
        return reply;
    }
}

}  // namespace

HttpSession::HttpSession(std::string api_key, double timeout_s)
    : api_key_(std::move(api_key)), timeout_s_(timeout_s) {
    ensure_curl_ready();
}

HttpSession::~HttpSession() {
    close();
}

HttpReply HttpSession::get(const std::string& url, const QueryParams& query,
                           const RequestControl& control) {
    return request("GET", url_with_query(url, query), nullptr, control);
}

HttpReply HttpSession::put(const std::string& url, const nlohmann::json& body,
                           const RequestControl& control) {
    std::string text = json_dump(body);
    return request("PUT", url, &text, control);
}

HttpReply HttpSession::put(const std::string& url, const nlohmann::ordered_json& body,
                           const RequestControl& control) {
    std::string text = json_dump_ordered(body);
    return request("PUT", url, &text, control);
}

HttpReply HttpSession::del(const std::string& url, const RequestControl& control) {
    return request("DELETE", url, nullptr, control);
}

std::string HttpSession::scrub(std::string text) const {
    return scrub_secret(std::move(text), api_key_);
}

void HttpSession::wake_requests() {
    std::lock_guard lock(mutex_);
    for (HttpChannel* channel : busy_) {
        curl_multi_wakeup(channel->multi);
    }
}

void HttpSession::abort() {
    aborted_ = true;
    wake_requests();
}

void HttpSession::close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    idle_.clear();
}

void HttpSession::set_ca_file(std::string path) {
    std::lock_guard lock(mutex_);
    ca_file_ = std::move(path);
}

HttpReply HttpSession::request(const char* method, const std::string& url, const std::string* body,
                               const RequestControl& control) {
    // A line break inside the key would let it end the header and smuggle in others.
    if (has_control_characters(api_key_)) {
        return failure("The API key contains control characters and was not sent; url: " + url,
                       &api_key_);
    }
    if (aborted_) {
        return failure("Request aborted for url: " + url, &api_key_);
    }
    Transfer transfer;
    transfer.method = method;
    transfer.url = url;
    transfer.body = body;
    transfer.api_key = &api_key_;
    transfer.timeout_s = control.timeout_s.value_or(timeout_s_);
    transfer.aborted = &aborted_;
    transfer.cancel = control.cancel;
    if (transfer.given_up()) {
        return failure("Request cancelled for url: " + url, &api_key_);
    }
    {
        std::lock_guard lock(mutex_);
        if (closed_) {
            return failure("Session closed for url: " + url, &api_key_);
        }
        transfer.ca_file = ca_file_;
    }
    auto channel = take_channel();
    if (!channel) {
        return failure("Session closed for url: " + url, &api_key_);
    }
    if (!channel->valid()) {
        return failure("Cannot set up an HTTP connection for url: " + url, &api_key_);
    }
    HttpReply reply = run(*channel, std::move(transfer));
    return_channel(std::move(channel));
    return reply;
}

std::unique_ptr<HttpChannel> HttpSession::take_channel() {
    std::unique_lock lock(mutex_);
    if (closed_) {
        return nullptr;
    }
    std::unique_ptr<HttpChannel> channel;
    if (!idle_.empty()) {
        channel = std::move(idle_.back());
        idle_.pop_back();
    } else {
        lock.unlock();
        channel = std::make_unique<HttpChannel>();
        if (!channel->valid()) {
            return channel;  // never pooled; the caller reports it
        }
        lock.lock();
        if (closed_) {
            return nullptr;
        }
    }
    busy_.push_back(channel.get());
    return channel;
}

void HttpSession::return_channel(std::unique_ptr<HttpChannel> channel) {
    std::lock_guard lock(mutex_);
    busy_.erase(std::remove(busy_.begin(), busy_.end(), channel.get()), busy_.end());
    if (!closed_ && !aborted_) {
        idle_.push_back(std::move(channel));
    }
}

std::string scrub_secret(std::string text, const std::string& secret) {
    if (trim(secret).empty()) {
        return text;
    }
    for (auto at = text.find(secret); at != std::string::npos; at = text.find(secret, at)) {
        text.replace(at, secret.size(), "***");
        at += 3;
    }
    return text;
}

HttpReply http_get_once(const std::string& url, const QueryParams& query, double timeout_s) {
    ensure_curl_ready();
    HttpChannel channel;
    Transfer transfer;
    transfer.method = "GET";
    transfer.url = url_with_query(url, query);
    transfer.json_content_type = false;
    transfer.timeout_s = timeout_s;
    if (!channel.valid()) {
        return failure("Cannot set up an HTTP connection for url: " + transfer.url, nullptr);
    }
    return run(channel, std::move(transfer));
}

}  // namespace tarvel
