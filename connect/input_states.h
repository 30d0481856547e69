#pragma once

#include <optional>
#include <string>

namespace tarvel {

// Where the panel stands with its connection. `detecting` is connecting while the simulator is
// searched on the network; `disconnecting` is the client being stopped.
enum class ConnectionState { idle, detecting, connecting, connected, disconnecting };

// The simulator source chosen with the two radio buttons.
enum class SimulatorSource { fswidget, udp };

// The simulator IP entry is only meaningful when FSWidget is read from a typed address.
bool simulator_ip_enabled(SimulatorSource source, bool auto_detect);

// Which of the panel's inputs are enabled. "Save" and "Clear Log" are always enabled and so are
// not listed.
struct InputStates {
    bool form_entries = true;  // server URL, API key, callsign, airports, model, airline, cruise
    bool logbook = true;       // keeps its tick while disabled
    bool route = true;
    bool source_choice = true;  // both radio buttons and the auto-detect box
    bool simulator_ip = true;
    bool atc_entries = false;
    std::optional<bool> squawk;  // entry and "Apply"; nothing: left as it was
    std::string connect_text = "Connect";
    bool connect_enabled = true;
    // The ATC check box: the running client keeps the mode it was made with, so the box is
    // locked with the rest of the form.
    bool atc_choice = true;

    bool operator==(const InputStates&) const = default;
};

// The input states for a connection state and ATC setting. Only the idle states depend on the
// ATC setting and the simulator choice.
InputStates input_states_for(ConnectionState state, bool atc_mode, SimulatorSource source,
                             bool auto_detect);

}  // namespace tarvel
