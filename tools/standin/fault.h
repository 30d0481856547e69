#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace tarvel::standin {

// A misbehaviour the service shows on one endpoint, for tests of the clients' failure paths.
struct Fault {
    std::string method;               // only this method ("GET", "PUT", "DELETE"); empty: any
    int status = 0;                   // answer with this status; 0: the real answer
    double delay_s = 0.0;             // wait this long before answering
    std::optional<std::string> body;  // answer with this body (status 200 unless given)
    std::string content_type = "text/html; charset=utf-8";  // of `body`
    std::string location;     // a Location header to send with the answer
    bool black_hole = false;  // take the request and never answer it
    int remaining = -1;       // how many requests it still hits; -1: all
    // A generated body of this many bytes instead (status 200 unless given), streamed, with
    // its length announced unless `chunked`.
    std::size_t body_bytes = 0;
    bool chunked = false;
    // Stop after this many bytes of the body and close the connection: a body cut short.
    std::optional<std::size_t> cut_after_bytes;
    double body_stall_s = 0.0;  // wait this long after the headers before the body

    // An error answer with a JSON "detail", as the service gives for failures.
    static Fault answer(int status);
    // The real answer, late.
    static Fault delay(double seconds);
    // A body that is not JSON, as proxies and broken deployments send.
    static Fault text_body(std::string body, int status = 200);
    static Fault redirect(int status, std::string location);
    static Fault black_hole_fault();
    // A body of `bytes` bytes, its length announced (or sent in chunks without a length).
    static Fault large_body(std::size_t bytes, bool chunked = false);
    // An answer that announces `announced` bytes and closes after `sent` of them.
    static Fault cut_body(std::size_t announced, std::size_t sent);
    // Whether the answer is a generated body rather than a text.
    bool streams_body() const { return body_bytes > 0 || cut_after_bytes.has_value(); }
};

// The faults in force, by path ("*" for every path) and method.
class FaultTable {
  public:
    void set(const std::string& path, Fault fault);
    void clear(const std::string& path);
    void clear_all();
    // The fault that hits this request, counting it against `remaining`.
    std::optional<Fault> take(const std::string& path, const std::string& method);
    // Whether a black hole is still in force for this request (checked while one waits).
    bool black_hole_at(const std::string& path, const std::string& method) const;

  private:
    std::map<std::pair<std::string, std::string>, Fault> faults_;  // (path, method)
};

// Reads "[METHOD:]PATH=VALUE" of the command line into the target and value parts; nothing
// when the text has no "=" or the path does not start with "/" (or is not "*").
struct FaultOption {
    std::string method;
    std::string path;
    std::string value;
};
std::optional<FaultOption> parse_fault_option(const std::string& text);

}  // namespace tarvel::standin
