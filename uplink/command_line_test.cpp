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
