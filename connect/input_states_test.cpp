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
        {.name = "idle, ATC off",
         .state = ConnectionState::idle,
         .atc = false,
         .source = S,
         .auto_detect = false,
         .expected = {.form_entries = true,
                      .logbook = true,
                      .route = true,
                      .source_choice = true,
                      .simulator_ip = true,
                      .atc_entries = false,
                      .squawk = true,
                      .connect_text = "Connect",
                      .connect_enabled = true}},
        {.name = "idle, ATC off, UDP",
         .state = ConnectionState::idle,
         .atc = false,
         .source = SimulatorSource::udp,
         .auto_detect = false,
         .expected = {.form_entries = true,
                      .logbook = true,
                      .route = true,
                      .source_choice = true,
                      .simulator_ip = false,
                      .atc_entries = false,
                      .squawk = true,
                      .connect_text = "Connect",
                      .connect_enabled = true}},
        {.name = "idle, ATC off, auto-detect",
         .state = ConnectionState::idle,
         .atc = false,
         .source = S,
         .auto_detect = true,
         .expected = {.form_entries = true,
                      .logbook = true,
                      .route = true,
                      .source_choice = true,
                      .simulator_ip = false,
                      .atc_entries = false,
                      .squawk = true,
                      .connect_text = "Connect",
                      .connect_enabled = true}},
        {.name = "idle, ATC on",
         .state = ConnectionState::idle,
         .atc = true,
         .source = S,
         .auto_detect = false,
         .expected = {.form_entries = true,
                      .logbook = false,
                      .route = true,
                      .source_choice = false,
                      .simulator_ip = false,
                      .atc_entries = true,
                      .squawk = false,
                      .connect_text = "Connect",
                      .connect_enabled = true}},
        {.name = "connecting",
         .state = ConnectionState::connecting,
         .atc = false,
         .source = S,
         .auto_detect = false,
         .expected = {.form_entries = false,
                      .logbook = false,
                      .route = false,
                      .source_choice = false,
                      .simulator_ip = false,
                      .atc_entries = false,
                      .squawk = std::nullopt,
                      .connect_text = "Connecting...",
                      .connect_enabled = false}},
        {.name = "detecting",
         .state = ConnectionState::detecting,
         .atc = false,
         .source = S,
         .auto_detect = true,
         .expected = {.form_entries = false,
                      .logbook = false,
                      .route = false,
                      .source_choice = false,
                      .simulator_ip = false,
                      .atc_entries = false,
                      .squawk = std::nullopt,
                      .connect_text = "Detecting sim...",
                      .connect_enabled = false}},
        {.name = "connected",
         .state = ConnectionState::connected,
         .atc = false,
         .source = S,
         .auto_detect = false,
         .expected = {.form_entries = false,
                      .logbook = false,
                      .route = false,
                      .source_choice = false,
                      .simulator_ip = false,
                      .atc_entries = false,
                      .squawk = std::nullopt,
                      .connect_text = "Disconnect",
                      .connect_enabled = true}},
        {.name = "connected, ATC on",
         .state = ConnectionState::connected,
         .atc = true,
         .source = S,
         .auto_detect = false,
         .expected = {.form_entries = false,
                      .logbook = false,
                      .route = false,
                      .source_choice = false,
                      .simulator_ip = false,
                      .atc_entries = false,
                      .squawk = std::nullopt,
                      .connect_text = "Disconnect",
                      .connect_enabled = true}},
        {.name = "disconnecting",
         .state = ConnectionState::disconnecting,
         .atc = false,
         .source = S,
         .auto_detect = false,
         .expected = {.form_entries = false,
                      .logbook = false,
                      .route = false,
                      .source_choice = false,
                      .simulator_ip = false,
                      .atc_entries = false,
                      .squawk = std::nullopt,
                      .connect_text = "Disconnecting...",
                      .connect_enabled = false}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(input_states_for(c.state, c.atc, c.source, c.auto_detect), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace tarvel
