#include "intake/simulator_discovery.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "intake/shared_udp_port.h"
#include "intake/testing/fswidget_stand_in.h"
#include "intake/testing/repeating_sender.h"

// Every address used here is a loopback address: Linux answers the whole of 127.0.0.0/8, so
// stand-ins bound to 127.0.x.y play hosts of a network "127.0.x".

namespace tarvel {
namespace {

using namespace std::chrono_literals;
using testing::FswidgetStandIn;
using testing::RepeatingSender;

FswidgetStandIn::Serve reply_once(std::string reply, std::chrono::milliseconds delay = 0ms) {
    return [reply, delay](TcpSocket& peer, int) {
        if (FswidgetStandIn::read_request(peer)) {
            std::this_thread::sleep_for(delay);
            peer.send_all(reply, 5.0);
        }
    };
}

// A host that takes the connection (the system completes it from the backlog) and never says a
// word.
struct SilentHost {
    TcpListener listener;
    SilentHost(const std::string& address, int port) : listener(port, address) {}
};

FswidgetScanSettings scan_of(const std::string& own, const std::string& prefix, int port,
                             double timeout_per_host = 0.2) {
    FswidgetScanSettings settings;
    settings.timeout_per_host = timeout_per_host;
    settings.own_address = own;
    settings.network_prefix = prefix;
    settings.probe_port = port;
    return settings;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct ProbeCase {
    const char* name;
    std::string reply;
    bool answers;
};

void PrintTo(const ProbeCase& c, std::ostream* out) {
    *out << c.name;
}

class TryHostTest : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(TryHostTest, CountsTheBarsOfTheFirstRead) {
    FswidgetStandIn host(reply_once(GetParam().reply));
    EXPECT_EQ(try_host("127.0.0.1", 0.5, host.port()), GetParam().answers);
}

INSTANTIATE_TEST_SUITE_P(Replies, TryHostTest,
                         ::testing::Values(ProbeCase{"position", "50|8|3500|270|0|0|0|0\n", true},
                                           ProbeCase{"seven_bars", "|||||||", true},
                                           ProbeCase{"six_bars", "1|2|3|4|5|6|7", false},
                                           ProbeCase{"garbage_with_seven_bars",
                                                     "\xff\xfe|\x80||\xc3||||x", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TryHostTest, SilentAndClosedHostsDoNotAnswer) {
    SilentHost silent("127.0.0.1", 0);
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(try_host("127.0.0.1", 0.2, silent.listener.port()));
    EXPECT_LT(seconds_since(start), 1.0);

    int closed_port = silent.listener.port();
    silent.listener.close();
    EXPECT_FALSE(try_host("127.0.0.1", 0.2, closed_port));
}

TEST(DiscoverFswidgetTest, LoopbackOrMalformedOwnAddressGivesLocalhostWithoutProbing) {
    FswidgetStandIn host(FswidgetStandIn::answer_every_request("1|2|3|4|5|6|7|8\n"));
    FswidgetScanSettings settings;
    settings.probe_port = host.port();
    for (std::string own : {"127.0.0.1", "127.0.1.1", "not an address", "10.1.2"}) {
        settings.own_address = own;
        EXPECT_EQ(discover_fswidget_ip(settings), "localhost") << own;
    }
    EXPECT_EQ(host.connections(), 0);
}

TEST(DiscoverFswidgetTest, FindsFswidgetAtTheOwnAddress) {
    FswidgetStandIn own(FswidgetStandIn::answer_every_request("1|2|3|4|5|6|7|8\n"), "127.0.3.5");
    EXPECT_EQ(discover_fswidget_ip(scan_of("127.0.3.5", "127.0.3", own.port())), "127.0.3.5");
}

TEST(DiscoverFswidgetTest, LowestAnsweringHostWinsEvenWhenItAnswersLast) {
    FswidgetStandIn low(reply_once("1|2|3|4|5|6|7|8\n", 150ms), "127.0.6.9");
    const int port = low.port();
    FswidgetStandIn high(reply_once("1|2|3|4|5|6|7|8\n"), "127.0.6.200", port);
    FswidgetStandIn no_fswidget(reply_once("hello\n"), "127.0.6.3", port);
    EXPECT_EQ(discover_fswidget_ip(scan_of("127.0.6.250", "127.0.6", port, 0.6)), "127.0.6.9");
}

TEST(DiscoverFswidgetTest, OwnAddressWinsOverLowerAddresses) {
    FswidgetStandIn own(reply_once("1|2|3|4|5|6|7|8\n", 100ms), "127.0.7.100");
    FswidgetStandIn lower(reply_once("1|2|3|4|5|6|7|8\n"), "127.0.7.1", own.port());
    EXPECT_EQ(discover_fswidget_ip(scan_of("127.0.7.100", "127.0.7", own.port(), 0.6)),
              "127.0.7.100");
}

// Sequentially, 254 hosts that accept and stay silent would take 254 x 0.2 s, about 50 s.
TEST(DiscoverFswidgetTest, NetworkOfSilentHostsIsScannedWithinTwoSeconds) {
    std::vector<std::unique_ptr<SilentHost>> hosts;
    hosts.push_back(std::make_unique<SilentHost>("127.0.8.1", 0));
    const int port = hosts.front()->listener.port();
    for (int last = 2; last <= 254; ++last) {
        hosts.push_back(std::make_unique<SilentHost>("127.0.8." + std::to_string(last), port));
    }
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(discover_fswidget_ip(scan_of("127.0.8.20", "127.0.8", port)), std::nullopt);
    EXPECT_LT(seconds_since(start), 2.0);
}

TEST(DiscoverFswidgetTest, StopsProbingOnceTheAnswerIsCertain) {
    FswidgetStandIn own(FswidgetStandIn::answer_every_request("1|2|3|4|5|6|7|8\n"), "127.0.10.1");
    std::vector<std::unique_ptr<SilentHost>> hosts;
    for (int last = 2; last <= 254; ++last) {
        hosts.push_back(
            std::make_unique<SilentHost>("127.0.10." + std::to_string(last), own.port()));
    }
    auto settings = scan_of("127.0.10.1", "127.0.10", own.port());
    settings.timeout_per_host = 5.0;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(discover_fswidget_ip(settings), "127.0.10.1");
    EXPECT_LT(seconds_since(start), 2.0);
}

UdpListenSettings listen_on(int port, const std::string& own, double duration = 2.0) {
    UdpListenSettings settings;
    settings.own_address = own;
    settings.udp_port = port;
    settings.scan_duration = duration;
    settings.receive_timeout_s = 0.2;
    return settings;
}

TEST(DiscoverUdpTest, LoopbackCaseLooksAtTheFirstDatagramOnly) {
    UdpPortSubscription port(0);  // keeps a free port for this test
    {
        RepeatingSender simulator("XGPSAerofly,8.5,50.1,100,270,10", port.port());
        EXPECT_EQ(discover_udp_ip(listen_on(port.port(), "127.0.0.1")), "127.0.0.1");
    }
    {
        RepeatingSender attitude("XATT,1,2,3", port.port());
        EXPECT_EQ(discover_udp_ip(listen_on(port.port(), "127.0.0.1")), std::nullopt);
    }
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(discover_udp_ip(listen_on(port.port(), "127.0.0.1")), std::nullopt);
    EXPECT_LT(seconds_since(start), 1.0);
}

// The own address only selects the network case here; nothing is sent to it.
constexpr const char* network_own_address = "192.0.2.10";

TEST(DiscoverUdpTest, NetworkCaseSkipsOtherDatagramsAndGivesTheXgpsSender) {
    UdpPortSubscription port(0);
    RepeatingSender attitude("XATT,1,2,3", port.port());
    RepeatingSender broken("XGPS\xff,1,2,3,4,5", port.port(), "127.0.9.8");
    RepeatingSender simulator("XGPS,8.5,50.1,100,270,10", port.port(), "127.0.9.9", 150ms);
    EXPECT_EQ(discover_udp_ip(listen_on(port.port(), network_own_address)), "127.0.9.9");
}

TEST(DiscoverUdpTest, NetworkCaseGivesNothingWhenNoXgpsArrivesInTime) {
    UdpPortSubscription port(0);
    RepeatingSender attitude("XATT,1,2,3", port.port());
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(discover_udp_ip(listen_on(port.port(), network_own_address, 0.3)), std::nullopt);
    EXPECT_LT(seconds_since(start), 0.3 + 0.2 + 0.3);
    EXPECT_EQ(discover_udp_ip(listen_on(port.port(), "1.2.3")), std::nullopt);
}

TEST(LocalIpTest, GivesADottedIpv4Address) {
    // Which address depends on the machine; only the form is certain.
    std::string own = get_local_ip();
    EXPECT_EQ(std::count(own.begin(), own.end(), '.'), 3) << own;
}

}  // namespace
}  // namespace tarvel
