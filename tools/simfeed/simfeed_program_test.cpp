// The program itself, run as a child process against sockets on this machine.
#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <string>
#include <vector>

#include "support/net_socket.h"
#include "support/testing/child_process.h"
#include "support/testing/temp_dir.h"
#include "tools/simfeed/test_messages.h"

namespace tarvel::simfeed {
namespace {

using namespace std::chrono_literals;
using tarvel::testing::ChildProcess;

std::filesystem::path program() {
    return tarvel::testing::programs_dir() / "tarvel_simfeed";
}

TEST(SimfeedProgram, HelpNamesTheOptions) {
    ChildProcess child(program(), {"--help"});
    EXPECT_EQ(child.wait(), 0);
    for (const char* option : {"--departure", "--arrival", "--time-compression",
                               "--flight-duration-s", "--port", "--traffic-port", "--broadcast",
                               "--source", "--fswidget-port", "--traffic", "--towers"}) {
        EXPECT_NE(child.output().find(option), std::string::npos) << option;
    }
}

TEST(SimfeedProgram, RefusesWhatItCannotFlyOrShouldNotSend) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const std::vector<Case> cases = {
        // A documentation address: refused before any socket exists.
        {{"--host", "192.0.2.1"}, "--allow-lan"},
        {{"--fswidget-bind", "0.0.0.0", "--source", "fswidget"}, "--allow-lan"},
        {{"--departure", "QQQQ"}, "unknown departure airport 'QQQQ'"},
        {{"--arrival-lat", "10"}, "needs both a latitude and a longitude"},
        {{"--sim-name", "a,b"}, "--sim-name"},
        {{"--callsign", "TVL 1"}, "--callsign"},
        {{"--departure", "LOWG", "--arrival", "LOWG", "--exit-at-end"}, "NM apart"},
    };
    for (const Case& c : cases) {
        ChildProcess child(program(), c.args);
        EXPECT_EQ(child.wait(), 2) << c.message;
        EXPECT_NE(child.output().find(c.message), std::string::npos) << child.output();
    }
}

TEST(SimfeedProgram, QuickFlightPrintsEveryPhaseAndFeedsBothWays) {
    UdpSocket positions(0, "127.0.0.1");
    UdpSocket traffic(0, "127.0.0.1");
    const int fswidget_port = tarvel::testing::free_tcp_port();
    ChildProcess child(
        program(), {"--flight-duration-s", "4", "--min-phase-s", "0.2", "--exit-at-end", "--source",
                    "both", "--port", std::to_string(positions.local_port()), "--traffic-port",
                    std::to_string(traffic.local_port()), "--fswidget-port",
                    std::to_string(fswidget_port), "--traffic", "5", "--rate-hz", "10"});
    ASSERT_TRUE(child.wait_for_output("Answering FSWidget requests", 5s)) << child.output();

    TcpSocket client;
    client.connect("127.0.0.1", fswidget_port, 2.0);
    client.send_all("req_gmap_dat\n", 1.0);
    std::string reply;
    while (reply.find('\n') == std::string::npos) {
        auto part = client.receive(256, 2.0);
        ASSERT_TRUE(part && !part->empty());
        reply += *part;
    }
    EXPECT_TRUE(testing::read_fswidget(reply)) << reply;

    auto gps = positions.receive(2.0);
    ASSERT_TRUE(gps);
    EXPECT_TRUE(testing::read_xgps(gps->data) || testing::read_xatt(gps->data) ||
                testing::read_xaircraft(gps->data))
        << gps->data;
    auto one_traffic = traffic.receive(2.0);
    ASSERT_TRUE(one_traffic);
    EXPECT_TRUE(testing::read_xtraffic(one_traffic->data)) << one_traffic->data;

    EXPECT_EQ(child.wait(15s), 0) << child.output();
    const std::string out = child.output();
    std::size_t at = 0;
    for (const char* phase : {"Phase: ground", "Phase: taxi", "Phase: take-off", "Phase: climb",
                              "Phase: cruise", "Phase: descent", "Phase: landing", "Phase: taxi",
                              "Phase: ground", "Flight complete: parked at EKCH"}) {
        at = out.find(phase, at);
        ASSERT_NE(at, std::string::npos) << phase << " in\n" << out;
        ++at;
    }
}

}  // namespace
}  // namespace tarvel::simfeed
