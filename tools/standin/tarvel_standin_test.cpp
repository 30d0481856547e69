// The program tarvel_standin as users run it, and the parsing of its fault options.

#include <gtest/gtest.h>
#include <httplib.h>

#include <csignal>

#include "support/testing/child_process.h"
#include "support/testing/temp_dir.h"
#include "tools/standin/api_keys.h"
#include "tools/standin/fault.h"

namespace tarvel::standin {
namespace {

using testing::ChildProcess;

std::filesystem::path program() {
    return testing::programs_dir() / "tarvel_standin";
}

// The port the program announced in its "listening on" line.
int announced_port(const ChildProcess& child) {
    const std::string output = child.output();
    for (std::string_view scheme : {"http://", "https://"}) {
        const std::string lead = "listening on " + std::string(scheme) + "127.0.0.1:";
        const std::size_t at = output.find(lead);
        if (at == std::string::npos) {
            continue;
        }
        std::size_t pos = at + lead.size();
        int port = 0;
        while (pos < output.size() && output[pos] >= '0' && output[pos] <= '9' && port < 100000) {
            port = port * 10 + (output[pos++] - '0');
        }
        return port;
    }
    return 0;
}

TEST(FaultOptionTest, ReadsMethodPathAndValue) {
    struct Case {
        const char* text;
        bool valid;
        const char* method;
        const char* path;
        const char* value;
    };
    const Case cases[] = {
        {.text = "/api/traffic=503",
         .valid = true,
         .method = "",
         .path = "/api/traffic",
         .value = "503"},
        {.text = "put:/api/position=401",
         .valid = true,
         .method = "PUT",
         .path = "/api/position",
         .value = "401"},
        {.text = "*=2.5", .valid = true, .method = "", .path = "*", .value = "2.5"},
        {.text = "/api/health=<p>a=b</p>",
         .valid = true,
         .method = "",
         .path = "/api/health",
         .value = "<p>a=b</p>"},
        {.text = "/api/health=", .valid = true, .method = "", .path = "/api/health", .value = ""},
        {.text = "api/traffic=503", .valid = false, .method = "", .path = "", .value = ""},
        {.text = "/api/traffic", .valid = false, .method = "", .path = "", .value = ""},
        {.text = ":/api/traffic=1", .valid = false, .method = "", .path = "", .value = ""},
        {.text = "=503", .valid = false, .method = "", .path = "", .value = ""},
    };
    for (const Case& c : cases) {
        auto option = parse_fault_option(c.text);
        ASSERT_EQ(option.has_value(), c.valid) << c.text;
        if (option) {
            EXPECT_EQ(option->method, c.method) << c.text;
            EXPECT_EQ(option->path, c.path) << c.text;
            EXPECT_EQ(option->value, c.value) << c.text;
        }
    }
}

TEST(ApiKeysFileTest, SkipsCommentsAndBlankLines) {
    testing::TempDir dir;
    auto file = dir.write("keys.txt", "# pilots\n  key-one  \n\n#key-off\r\nkey-two\r\n");
    EXPECT_EQ(load_api_keys(file), (std::vector<std::string>{"key-one", "key-two"}));
    EXPECT_THROW(load_api_keys(dir.path() / "missing.txt"), std::runtime_error);
}

TEST(TarvelStandinProgramTest, HelpExplainsTheOptions) {
    ChildProcess child(program(), {"--help"});
    EXPECT_EQ(child.wait(), 0);
    std::string help = child.output();
    for (const char* text : {"Stand-in for the Tarvel web service", "--port", "--api-key",
                             "--api-keys-file", "--airports", "--latest-version", "--tls-cert",
                             "--status", "--delay", "--body", "--black-hole", "--stale-after",
                             "--large-body", "--chunked-body", "--cut-body", "--redirect"}) {
        EXPECT_NE(help.find(text), std::string::npos) << text;
    }
}

TEST(TarvelStandinProgramTest, BadOptionsEndWithAMessage) {
    struct Case {
        std::vector<std::string> args;
        int exit_code;
        const char* message;
    };
    const Case cases[] = {
        {{"--status", "/api/traffic=abc"}, 2, "bad value"},
        {{"--status", "/api/traffic=99"}, 2, "bad value"},
        {{"--delay", "traffic=1"}, 2, "PATH"},
        {{"--port", "70000"}, 2, "70000"},
        {{"--large-body", "/api/traffic=-5"}, 2, "bad value"},
        {{"--cut-body", "/api/traffic=100"}, 2, "bad value"},
        {{"--cut-body", "/api/traffic=100:100"}, 2, "bad value"},
        {{"--redirect", "/api/traffic="}, 2, "bad value"},
        {{"--airports", "/nonexistent/airports.csv"}, 2, "airports"},
        {{"--tls-cert", "/nonexistent/cert.pem"}, 2, "cert.pem"},
        {{"--host", "10.1.2.3", "--port", "0"}, 1, "loopback"},
    };
    for (const Case& c : cases) {
        ChildProcess child(program(), c.args);
        EXPECT_EQ(child.wait(), c.exit_code) << c.args[0] << " " << c.args[1];
        EXPECT_NE(child.output().find(c.message), std::string::npos)
            << c.args[0] << ": " << child.output();
    }
}

// The body faults: a large body with its length, the same in chunks, one cut short, and a
// redirect elsewhere.
TEST(TarvelStandinProgramTest, BodyAndRedirectFaults) {
    ChildProcess child(
        program(),
        {"--port", "0", "--accept-any-key", "--large-body", "/api/traffic=300000", "--chunked-body",
         "/api/airport=200000", "--cut-body", "/api/health=1000:10", "--redirect",
         "PUT:/api/position=http://127.0.0.2:9/api/position", "--status", "PUT:/api/position=307"});
    ASSERT_TRUE(child.wait_for_output("Press Ctrl+C to stop.")) << child.output();
    EXPECT_NE(child.output().find("Fault on /api/traffic: body of 300000 bytes"), std::string::npos)
        << child.output();
    int port = announced_port(child);
    ASSERT_GT(port, 0) << child.output();
    httplib::Client client("127.0.0.1", port);
    auto large = client.Get("/api/traffic");
    ASSERT_TRUE(large);
    EXPECT_EQ(large->body.size(), 300000u);
    EXPECT_EQ(large->get_header_value("Content-Length"), "300000");
    auto chunked = client.Get("/api/airport");
    ASSERT_TRUE(chunked);
    EXPECT_EQ(chunked->body.size(), 200000u);
    EXPECT_FALSE(chunked->has_header("Content-Length"));
    EXPECT_FALSE(client.Get("/api/health")) << "a body cut short is no whole answer";
    auto moved = client.Put("/api/position", "{}", "application/json");
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->status, 307);
    EXPECT_EQ(moved->get_header_value("Location"), "http://127.0.0.2:9/api/position");
    child.signal(SIGINT);
    EXPECT_EQ(child.wait(), 0);
}

TEST(TarvelStandinProgramTest, ServesUntilStoppedAndNeverPrintsTheKey) {
    const std::string key = "secret-key-that-must-not-show";
    testing::TempDir dir;
    auto keys = dir.write("keys.txt", "# test pilots\nfile-key-42\n");
    ChildProcess child(
        program(), {"--port", "0", "--api-key", key, "--api-keys-file", keys.string(), "--status",
                    "GET:/api/airport=503", "--latest-version", "9.9.9"});
    ASSERT_TRUE(child.wait_for_output("Press Ctrl+C to stop.")) << child.output();
    int port = announced_port(child);
    ASSERT_GT(port, 0) << child.output();

    httplib::Client client("127.0.0.1", port);
    auto version = client.Get("/api/client/version?variant=beta");
    ASSERT_TRUE(version);
    EXPECT_NE(version->body.find("9.9.9"), std::string::npos);
    auto position = client.Put("/api/position", {{"X-API-Key", key}},
                               R"({"latitude":1,"longitude":2,"altitude":3,"track":4,)"
                               R"("ground_speed":5,"vertical_speed":6,"timestamp":7})",
                               "application/json");
    ASSERT_TRUE(position);
    EXPECT_EQ(position->status, 200);
    auto from_file =
        client.Get("/api/traffic?lat=1&lon=2&radius_miles=5", {{"X-API-Key", "file-key-42"}});
    ASSERT_TRUE(from_file);
    EXPECT_EQ(from_file->status, 200) << "keys from the file are known";
    auto failing = client.Get("/api/airport?icao_code=LOWG", {{"X-API-Key", key}});
    ASSERT_TRUE(failing);
    EXPECT_EQ(failing->status, 503);
    ASSERT_TRUE(child.wait_for_output("GET /api/airport?icao_code=LOWG -> 503"));

    child.signal(SIGTERM);
    EXPECT_EQ(child.wait(), 0);
    std::string output = child.output();
    EXPECT_NE(output.find("Airports: "), std::string::npos);
    EXPECT_NE(output.find("PUT /api/position -> 200"), std::string::npos) << output;
    EXPECT_EQ(output.find(key), std::string::npos) << output;
    EXPECT_EQ(output.find("file-key-42"), std::string::npos) << output;
}

}  // namespace
}  // namespace tarvel::standin
