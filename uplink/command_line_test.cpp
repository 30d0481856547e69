// The command-line client as users run it: the real program in a temporary program folder of
// its own, against the stand-in service on loopback.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include "support/net_socket.h"
#include "support/testing/child_process.h"
#include "support/testing/held_udp_port.h"
#include "support/testing/standin_service.h"
#include "support/testing/temp_dir.h"
#include "support/utf8_text.h"
#include "tools/standin/service.h"

namespace tarvel {
namespace {

constexpr const char* KEY = "cli-secret-key-42";

class CommandLineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        service = testing::start_standin_with_key(KEY);
        program = folder.path() / "tarvel_client_web";
        std::filesystem::copy_file(testing::programs_dir() / "tarvel_client_web", program);
    }

    // A UDP port that nothing holds, for the client's own data source.
    static std::string free_udp_port() {
        UdpSocket probe(0, "127.0.0.1");
        return std::to_string(probe.local_port());
    }

    // Runs the program to its end and returns its exit code; its output lands in `output`.
    int run(std::vector<std::string> args) {
        testing::ChildProcess child(program, args, folder.path());
        int code = child.wait(std::chrono::seconds(20));
        output = child.output();
        return code;
    }

    testing::TempDir folder;
    std::filesystem::path program;
    std::unique_ptr<standin::Service> service;
    std::string output;
};

TEST_F(CommandLineTest, BadValuesEndBeforeAnyNetworkActivity) {
    const std::string server = service->base_url();
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string message;
    };
    const Case cases[] = {
        {{"--server", server},
         1,
         "Error: No API key provided and config file not found or has no API key"},
        {{"--api-key", "", "--server", server},
         1,
         "Please provide --api-key or create pondro.json/tarvel.json"},
        {{"--api-key", "   "}, 1, "Error: Empty API key provided"},
        {{"--api-key", KEY, "--server", "  "}, 1, "Error: Empty server URL provided"},
        {{"--api-key", KEY, "--server", server, "--cruise-altitude", "FL3x0"},
         1,
         "Error: Invalid FL notation 'FL3x0'. Use format FL### (e.g., FL300)"},
        {{"--api-key", KEY, "--server", server, "--cruise-altitude", "35k"},
         1,
         "Error: Invalid cruise altitude '35k'. Must be a number or FL notation (e.g., 30000 or "
         "FL300)"},
        {{"--api-key", KEY, "--aerofly-port", "x"}, 2, "--aerofly-port"},
        // Decimal digits only, 1 to 65535: no C literals, no empty or signed text.
        {{"--api-key", KEY, "--aerofly-port", "0x10"}, 2, "--aerofly-port"},
        {{"--api-key", KEY, "--aerofly-port", ""}, 2, "--aerofly-port"},
        {{"--api-key", KEY, "--aerofly-port", "0"}, 2, "--aerofly-port"},
        {{"--api-key", KEY, "--aerofly-port", "65536"}, 2, "--aerofly-port"},
        {{"--api-key", KEY, "--aerofly-port", "+5"}, 2, "--aerofly-port"},
        {{"--api-key", KEY, "--aerofly-port", " 5"}, 2, "--aerofly-port"},
        {{"--api-key", KEY, "--aerofly-port", "1e3"}, 2, "--aerofly-port"},
        {{"--api-key", KEY, "--aerofly-port", "99999999999999999999"}, 2, "--aerofly-port"},
        {{"--api-key", KEY, "--no-such-option"}, 2, "--no-such-option"},
        {{"--api-key"}, 2, "--api-key"},
        {{"--help"}, 0, "Tarvel Client - Forward Aerofly data to multiplayer server (API v2.0)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.args), c.code) << output;
        EXPECT_NE(output.find(c.message), std::string::npos) << output;
        EXPECT_EQ(output.find(KEY), std::string::npos) << "the key was printed";
    }
    EXPECT_TRUE(service->requests().empty());
}

TEST_F(CommandLineTest, ConfiguredKeyAndServerAreUsed) {
    folder.write("tarvel.json", R"({"api_key": ")" + std::string(KEY) + R"(", "server": ")" +
                                    service->base_url() + R"("})");
    testing::ChildProcess child(
        program,
        {"--aerofly-port", free_udp_port(), "--squawk-code", "12345", "--flightplan-route", "--,;"},
        folder.path());
    ASSERT_TRUE(child.wait_for_output("Send thread started")) << child.output();
    child.signal(SIGINT);
    EXPECT_EQ(child.wait(std::chrono::seconds(10)), 0);
    std::string out = child.output();
    EXPECT_NE(out.find("Using API key from config file"), std::string::npos);
    EXPECT_NE(out.find("Using server URL from config file: " + service->base_url()),
              std::string::npos);
    EXPECT_NE(out.find("Warning: Invalid squawk code '12345', defaulting to '0000'"),
              std::string::npos);
    EXPECT_NE(out.find("Warning: Flight plan route sanitization resulted in 'NO DATA', original "
                       "was: '--,;...'"),
              std::string::npos);
    EXPECT_EQ(out.find(KEY), std::string::npos);
    auto plans = service->requests_to("/api/flightplan");
    ASSERT_EQ(plans.size(), 1u);
    EXPECT_EQ((*plans[0].json)["flightplan_route"], "NO DATA");
}

// An option given twice takes its last value instead of making the command line unreadable.
TEST_F(CommandLineTest, ARepeatedOptionTakesItsLastValue) {
    testing::ChildProcess child(program,
                                {"--api-key", "someone-else", "--api-key", KEY, "--server",
                                 "127.0.0.1:1", "--server", service->base_url(), "--callsign",
                                 "AAA1", "--callsign", "BBB2", "--aerofly-port", free_udp_port()},
                                folder.path());
    ASSERT_TRUE(child.wait_for_output("Send thread started")) << child.output();
    child.signal(SIGINT);
    EXPECT_EQ(child.wait(std::chrono::seconds(10)), 0) << child.output();
    auto plans = service->requests_to("/api/flightplan");
    ASSERT_EQ(plans.size(), 1u);
    EXPECT_EQ((*plans[0].json)["callsign"], "BBB2");
    auto reports = service->requests_to("/api/position");
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports[0].status, 200) << "the last --api-key is the one sent";
}

TEST_F(CommandLineTest, InterruptWithdrawsThePositionAndExitsCleanly) {
    testing::ChildProcess child(
        program,
        {"--api-key", KEY, "--server", service->base_url(), "--aerofly-port", free_udp_port(),
         "--quiet-terminal", "--wendra-ledger", "--departure-airport", "EDDH", "--arrival-airport",
         "EKCH"},
        folder.path());
    ASSERT_TRUE(service->wait_for_requests(3, 10.0));
    child.signal(SIGTERM);
    EXPECT_EQ(child.wait(std::chrono::seconds(10)), 0) << child.output();
    auto requests = service->requests();
    EXPECT_EQ(requests.back().method, "DELETE");
    std::string out = child.output();
    EXPECT_NE(out.find("Sent disconnect to server"), std::string::npos);
    EXPECT_EQ(out.find("[DEBUG ATC] Registering flight plan"), std::string::npos) << "quiet";
    EXPECT_EQ(out.find(KEY), std::string::npos);
    // Nothing of the key in any file the program wrote beside itself either.
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        if (entry.path() != program) {
            EXPECT_EQ(testing::read_file(entry.path()).find(KEY), std::string::npos);
        }
    }
}

// A leading zero does not make the port octal: "0" followed by a port is that port.
TEST_F(CommandLineTest, APortWithLeadingZerosIsReadAsDecimal) {
    const std::string port = free_udp_port();
    testing::ChildProcess child(
        program, {"--api-key", KEY, "--server", service->base_url(), "--aerofly-port", "00" + port},
        folder.path());
    ASSERT_TRUE(child.wait_for_output("Send thread started")) << child.output();
    UdpSocket simulator;
    simulator.send_to("XGPSTest,9.99,53.63,16.0,90.0,0.0", "127.0.0.1", std::stoi(port));
    ASSERT_TRUE(service->wait_for_requests(4, 10.0)) << child.output();
    child.signal(SIGINT);
    EXPECT_EQ(child.wait(std::chrono::seconds(10)), 0) << child.output();
    auto positions = service->requests_to("/api/position");
    ASSERT_GE(positions.size(), 2u);
    EXPECT_NEAR((*positions[1].json)["latitude"].get<double>(), 53.63, 1e-9);
}

// Entries in a Latin-1 console are not UTF-8: they are replaced (U+FFFD), never end the
// program, and neither the flight plan nor any console line carries their raw bytes.
TEST_F(CommandLineTest, EntriesThatAreNotUtf8AreReplacedBeforeTheyAreSent) {
    testing::ChildProcess child(
        program,
        {"--api-key", KEY, "--server", service->base_url(), "--aerofly-port", free_udp_port(),
         "--airplane-model", "caf\xe9", "--callsign", "\xff", "--airplane-livery",
         "Austrian\xC0\xAF", "--flightplan-route", "LO\xE0\x81\x81WG DCT EDD\xC1\xA9",
         "--departure-airport", "lowg\xe9", "--squawk-code", "12\xe9"},
        folder.path());
    ASSERT_TRUE(child.wait_for_output("Send thread started")) << child.output();
    child.signal(SIGINT);
    EXPECT_EQ(child.wait(std::chrono::seconds(10)), 0) << child.output();
    const std::string out = child.output();
    EXPECT_EQ(out.find("Fatal error"), std::string::npos) << out;
    EXPECT_TRUE(is_valid_utf8(out)) << out;
    auto plans = service->requests_to("/api/flightplan");
    ASSERT_EQ(plans.size(), 1u);
    EXPECT_TRUE(is_valid_utf8(plans[0].body)) << plans[0].body;
    const nlohmann::json& plan = *plans[0].json;
    EXPECT_EQ(plan["airplane_model"], "caf\uFFFD");
    EXPECT_EQ(plan["callsign"], "\uFFFD");
    EXPECT_EQ(plan["airplane_livery"], "Austrian\uFFFD\uFFFD");
    EXPECT_EQ(plan["flightplan_route"], "LOWG DCT EDD");
    EXPECT_EQ(plan["departure_airport"], "LOWG\uFFFD");
    EXPECT_NE(out.find("Warning: Invalid squawk code '12\uFFFD', defaulting to '0000'"),
              std::string::npos)
        << out;
}

// Ctrl-C while the start waits on a service that takes requests and never answers: the
// program gives the start up at once, tries its withdrawal for at most 2 s and ends with 0.
TEST_F(CommandLineTest, AnInterruptDuringAHungStartEndsTheProgramQuickly) {
    service->set_fault("*", standin::Fault::black_hole_fault());
    testing::ChildProcess child(
        program,
        {"--api-key", KEY, "--server", service->base_url(), "--aerofly-port", free_udp_port()},
        folder.path());
    ASSERT_TRUE(service->wait_for_requests(1, 10.0));
    const auto interrupted = std::chrono::steady_clock::now();
    child.signal(SIGTERM);
    EXPECT_EQ(child.wait(std::chrono::seconds(3)), 0) << child.output();
    EXPECT_LT(std::chrono::steady_clock::now() - interrupted, std::chrono::seconds(3));
    std::vector<std::string> lines;
    for (const auto& r : service->requests()) {
        lines.push_back(r.method + " " + r.path);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"GET /api/health", "DELETE /api/position"}));
    EXPECT_EQ(child.output().find("Fatal error"), std::string::npos) << child.output();
}

TEST_F(CommandLineTest, APortThatCannotBeBoundIsFatal) {
    // Another program holds the port without address reuse.
    const testing::HeldUdpPort held;
    int code = run({"--api-key", KEY, "--server", service->base_url(), "--aerofly-port",
                    std::to_string(held.port())});
    EXPECT_EQ(code, 1);
    EXPECT_NE(output.find("Fatal error: "), std::string::npos) << output;
}

}  // namespace
}  // namespace tarvel
