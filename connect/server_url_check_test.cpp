#include "connect/server_url_check.h"

#include <gtest/gtest.h>

namespace tarvel {
namespace {

TEST(ServerUrlCheck, UsableAddressesPass) {
    for (const char* url :
         {"http://127.0.0.1:8000", "https://tarvel.example.org/", "HTTPS://Tarvel.Example.org",
          "localhost:8000", "tarvel.example.org", "http://[::1]:8000/base", "http://[::1]",
          "http://my-host_1.local:65535/api?x=1"}) {
        EXPECT_EQ(server_url_problem(url), std::nullopt) << url;
    }
}

TEST(ServerUrlCheck, MalformedAddressesAreNamed) {
    struct Case {
        const char* url;
        const char* reason;
    };
    const Case cases[] = {
        {"http://[::1", "the IPv6 address lacks its closing ']'"},
        {"http://[zz]:80", "invalid IPv6 address 'zz'"},
        {"http://tarvel example.org", "it contains a blank"},
        {"ftp://tarvel.example.org", "unknown scheme 'ftp' (use http:// or https://)"},
        {"htp://tarvel.example.org", "unknown scheme 'htp' (use http:// or https://)"},
        {"http://", "no host name"},
        {"http://:8000", "no host name"},
        {"http://host:port", "invalid port 'port'"},
        {"http://host:", "invalid port ''"},
        {"http://host:70000", "port 70000 is out of range (1 to 65535)"},
        {"http://us@host", "invalid character '@' in the host name"},
        {"http://[::1]x", "unexpected 'x' after the host"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(server_url_problem(c.url), std::optional<std::string>(c.reason)) << c.url;
    }
}

TEST(ServerUrlCheck, SchemeIsWrittenInLowerCase) {
    EXPECT_EQ(with_lower_case_scheme("HTTPS://Host/Path"), "https://Host/Path");
    EXPECT_EQ(with_lower_case_scheme("Host:8000"), "Host:8000");
}

}  // namespace
}  // namespace tarvel
