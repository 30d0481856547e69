#include "tools/standin/fault.h"

#include <cctype>

namespace tarvel::standin {

Fault Fault::answer(int status) {
    Fault fault;
    fault.status = status;
    return fault;
}

Fault Fault::delay(double seconds) {
    Fault fault;
    fault.delay_s = seconds;
    return fault;
}

Fault Fault::text_body(std::string body, int status) {
    Fault fault;
    fault.status = status;
    fault.body = std::move(body);
    return fault;
}

Fault Fault::redirect(int status, std::string location) {
    Fault fault;
    fault.status = status;
    fault.location = std::move(location);
    fault.body = "";
    return fault;
}

Fault Fault::black_hole_fault() {
    Fault fault;
    fault.black_hole = true;
    return fault;
}

Fault Fault::large_body(std::size_t bytes, bool chunked) {
    Fault fault;
    fault.body_bytes = bytes;
    fault.chunked = chunked;
    return fault;
}

Fault Fault::cut_body(std::size_t announced, std::size_t sent) {
    Fault fault;
    fault.body_bytes = announced;
    fault.cut_after_bytes = sent;
    return fault;
}

void FaultTable::set(const std::string& path, Fault fault) {
    std::string method = fault.method;
    faults_[{path, method}] = std::move(fault);
}

void FaultTable::clear(const std::string& path) {
    for (auto it = faults_.begin(); it != faults_.end();) {
        it = it->first.first == path ? faults_.erase(it) : std::next(it);
    }
}

void FaultTable::clear_all() {
    faults_.clear();
}

std::optional<Fault> FaultTable::take(const std::string& path, const std::string& method) {
    // The most specific fault wins: this path and method, this path, then every path.
    const std::pair<std::string, std::string> candidates[] = {
        {path, method}, {path, ""}, {"*", method}, {"*", ""}};
    for (const auto& key : candidates) {
        auto it = faults_.find(key);
        if (it == faults_.end()) {
            continue;
        }
        Fault fault = it->second;
        if (it->second.remaining > 0 && --it->second.remaining == 0) {
            faults_.erase(it);
        }
        return fault;
    }
    return std::nullopt;
}

bool FaultTable::black_hole_at(const std::string& path, const std::string& method) const {
    const std::pair<std::string, std::string> candidates[] = {
        {path, method}, {path, ""}, {"*", method}, {"*", ""}};
    for (const auto& key : candidates) {
        auto it = faults_.find(key);
        if (it != faults_.end()) {
            return it->second.black_hole;
        }
    }
    return false;
}

std::optional<FaultOption> parse_fault_option(const std::string& text) {
    auto equals = text.find('=');
    if (equals == std::string::npos) {
        return std::nullopt;
    }
    FaultOption option;
    std::string target = text.substr(0, equals);
    option.value = text.substr(equals + 1);
    auto colon = target.find(':');
    if (colon != std::string::npos) {
        option.method = target.substr(0, colon);
        target = target.substr(colon + 1);
        for (char& c : option.method) {
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        if (option.method.empty()) {
            return std::nullopt;
        }
    }
    if (target != "*" && (target.empty() || target.front() != '/')) {
        return std::nullopt;
    }
    option.path = target;
    return option;
}

}  // namespace tarvel::standin
