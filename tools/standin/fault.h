#pragma once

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

    // An error answer with a JSON "detail", as the service gives for failures.
    static Fault answer(int status);
    // The real answer, late.
    static Fault delay(double seconds);
    // A body that is not JSON, as proxies and broken deployments send.
    static Fault text_body(std::string body, int status = 200);
    static Fault redirect(int status, std::string location);
    static Fault black_hole_fault();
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
