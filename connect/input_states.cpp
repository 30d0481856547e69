#include "connect/input_states.h"

namespace tarvel {

bool simulator_ip_enabled(SimulatorSource source, bool auto_detect) {
    return source == SimulatorSource::fswidget && !auto_detect;
}

InputStates input_states_for(ConnectionState state, bool atc_mode, SimulatorSource source,
                             bool auto_detect) {
    InputStates states;
    if (state == ConnectionState::idle) {
        states.form_entries = true;
        states.route = true;
        // A controller's tower position replaces the simulator, its squawk and the logbook.
        states.logbook = !atc_mode;
        states.source_choice = !atc_mode;
        states.simulator_ip = !atc_mode && simulator_ip_enabled(source, auto_detect);
        states.atc_entries = atc_mode;
        states.squawk = !atc_mode;
        states.connect_text = "Connect";
        states.connect_enabled = true;
        return states;
    }

    // While an attempt or a connection is under way the form is frozen, because the client was
    // made from it; the squawk stays as it was, since a code can still reach a running client.
    states.form_entries = false;
    states.logbook = false;
    states.route = false;
    states.source_choice = false;
    states.simulator_ip = false;
    states.atc_entries = false;
    states.squawk = std::nullopt;
    states.atc_choice = false;
    switch (state) {
        case ConnectionState::detecting:
            states.connect_text = "Detecting sim...";
            states.connect_enabled = false;
            break;
        case ConnectionState::connecting:
            states.connect_text = "Connecting...";
            states.connect_enabled = false;
            break;
        case ConnectionState::connected:
            states.connect_text = "Disconnect";
            states.connect_enabled = true;
            break;
        case ConnectionState::disconnecting:
            states.connect_text = "Disconnecting...";
            states.connect_enabled = false;
            break;
        case ConnectionState::idle:
            break;
    }
    return states;
}

}  // namespace tarvel
