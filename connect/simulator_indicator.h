#pragma once

#include <optional>
#include <string>

namespace tarvel {

// What the status tick knows about the simulator, taken apart from the widgets.
struct SimulatorSignals {
    // Connected, with a client.
    bool connected = false;
    bool atc_mode = false;
    // The latest position's time (seconds since the epoch) of the client's data source, when
    // that source has one younger than 5 s; nothing otherwise.
    std::optional<double> client_gps_time;
    // The same for the source the panel was handed (used while not connected).
    std::optional<double> shared_gps_time;
    // When the panel's monitor last heard a datagram; 0.0 before.
    double last_udp_time = 0.0;
    double now = 0.0;
};

// How the simulator indicator looks after one tick, and what becomes of the "Connected to
// simulator" line.
struct SimulatorIndication {
    bool receiving = false;
    std::string text;
    // The tick logs "Connected to simulator" (once per stream: when not yet shown).
    bool stream_seen = false;
    // Nothing at all is heard: the next stream is logged again.
    bool stream_lost = false;

    bool operator==(const SimulatorIndication&) const = default;
};

// The first case that applies: ATC mode while connected; the client's fresh position; no data
// while connected; the handed source's fresh position; the monitor's datagrams (fresh or
// stale); nothing heard.
SimulatorIndication simulator_indication(const SimulatorSignals& heard);

}  // namespace tarvel
