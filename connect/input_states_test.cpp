#include "connect/input_states.h"

#include <gtest/gtest.h>

namespace tarvel {
namespace {

TEST(InputStates, SimulatorIpRule) {
    EXPECT_TRUE(simulator_ip_enabled(SimulatorSource::fswidget, false));
    EXPECT_FALSE(simulator_ip_enabled(SimulatorSource::fswidget, true));
    EXPECT_FALSE(simulator_ip_enabled(SimulatorSource::udp, false));
    EXPECT_FALSE(simulator_ip_enabled(SimulatorSource::udp, true));
}

TEST(InputStates, TableOfSituations) {
    struct Case {
        const char* name;
        ConnectionState state;
        bool atc;
        SimulatorSource source;
        bool auto_detect;
        InputStates expected;
    };
    const auto S = SimulatorSource::fswidget;
    const Case cases[] = {
        //                                      form  log   route src   ip     atc    squawk
        {"idle, ATC off",
         ConnectionState::idle,
         false,
         S,
         false,
         {true, true, true, true, true, false, true, "Connect", true}},
        {"idle, ATC off, UDP",
         ConnectionState::idle,
         false,
         SimulatorSource::udp,
         false,
         {true, true, true, true, false, false, true, "Connect", true}},
        {"idle, ATC off, auto-detect",
         ConnectionState::idle,
         false,
         S,
         true,
         {true, true, true, true, false, false, true, "Connect", true}},
        {"idle, ATC on",
         ConnectionState::idle,
         true,
         S,
         false,
         {true, false, true, false, false, true, false, "Connect", true}},
        {"connecting",
         ConnectionState::connecting,
         false,
         S,
         false,
         {false, false, false, false, false, false, std::nullopt, "Connecting...", false, false}},
        {"detecting",
         ConnectionState::detecting,
         false,
         S,
         true,
         {false, false, false, false, false, false, std::nullopt, "Detecting sim...", false,
          false}},
        {"connected",
         ConnectionState::connected,
         false,
         S,
         false,
         {false, false, false, false, false, false, std::nullopt, "Disconnect", true, false}},
        {"connected, ATC on",
         ConnectionState::connected,
         true,
         S,
         false,
         {false, false, false, false, false, false, std::nullopt, "Disconnect", true, false}},
        {"disconnecting",
         ConnectionState::disconnecting,
         false,
         S,
         false,
         {false, false, false, false, false, false, std::nullopt, "Disconnecting...", false,
          false}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(input_states_for(c.state, c.atc, c.source, c.auto_detect), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace tarvel
