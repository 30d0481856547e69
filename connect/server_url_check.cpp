#include "connect/server_url_check.h"

#include <cctype>

#include "support/text.h"

namespace tarvel {
namespace {

constexpr const char* SCHEME_MARK = "://";

bool is_host_character(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '.' || c == '-' || c == '_';
}

bool is_ipv6_character(char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) != 0 || c == ':' || c == '.';
}

std::optional<std::string> port_problem(const std::string& port) {
    if (port.empty() || port.size() > 5) {
        return "invalid port '" + port + "'";
    }
    for (char c : port) {
        if (std::isdigit(static_cast<unsigned char>(c)) == 0) {
            return "invalid port '" + port + "'";
        }
    }
    const int number = std::stoi(port);
    if (number < 1 || number > 65535) {
        return "port " + port + " is out of range (1 to 65535)";
    }
    return std::nullopt;
}

// Host and port: "host", "host:8000", "[::1]", "[::1]:8000".
std::optional<std::string> authority_problem(const std::string& authority) {
    if (authority.empty()) {
        return std::string("no host name");
    }
    std::string rest;
    if (authority.front() == '[') {
        const auto close = authority.find(']');
        if (close == std::string::npos) {
            return std::string("the IPv6 address lacks its closing ']'");
        }
        const std::string address = authority.substr(1, close - 1);
        if (address.find(':') == std::string::npos) {
            return "invalid IPv6 address '" + address + "'";
        }
        for (char c : address) {
            if (!is_ipv6_character(c)) {
                return "invalid IPv6 address '" + address + "'";
            }
        }
        rest = authority.substr(close + 1);
    } else {
        const auto colon = authority.find(':');
        const std::string host = authority.substr(0, colon);
        if (host.empty()) {
            return std::string("no host name");
        }
        for (char c : host) {
            if (!is_host_character(c)) {
                return "invalid character '" + std::string(1, c) + "' in the host name";
            }
        }
        rest = colon == std::string::npos ? std::string() : authority.substr(colon);
    }
    if (rest.empty()) {
        return std::nullopt;
    }
    if (rest.front() != ':') {
        return "unexpected '" + rest + "' after the host";
    }
    return port_problem(rest.substr(1));
}

}  // namespace

std::optional<std::string> server_url_problem(const std::string& url) {
    for (char c : url) {
        if (std::isspace(static_cast<unsigned char>(c)) != 0) {
            return std::string("it contains a blank");
        }
        if (std::iscntrl(static_cast<unsigned char>(c)) != 0) {
            return std::string("it contains a control character");
        }
    }
    std::string rest = url;
    const auto mark = url.find(SCHEME_MARK);
    if (mark != std::string::npos) {
        const std::string scheme = to_lower(url.substr(0, mark));
        if (scheme != "http" && scheme != "https") {
            return "unknown scheme '" + url.substr(0, mark) + "' (use http:// or https://)";
        }
        rest = url.substr(mark + 3);
    }
    const auto end = rest.find_first_of("/?#");
    return authority_problem(rest.substr(0, end));
}

std::string with_lower_case_scheme(const std::string& url) {
    const auto mark = url.find(SCHEME_MARK);
    if (mark == std::string::npos) {
        return url;
    }
    return to_lower(url.substr(0, mark)) + url.substr(mark);
}

}  // namespace tarvel
