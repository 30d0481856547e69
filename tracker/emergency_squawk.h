#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tracker/traffic_table.h"

namespace tarvel::kestrow {

// The three emergency transponder codes.
enum class Emergency { hijack, radio_failure, emergency };

// The emergency a squawk code declares: 7500 hijack, 7600 radio failure, 7700 general
// emergency; nothing for any other code (blanks around the code are allowed).
std::optional<Emergency> emergency_for_squawk(const std::string& squawk_code);
// The short tag of a label: "HIJACK", "RADIO" or "EMERGENCY".
const char* emergency_tag(Emergency emergency);

// An aircraft that has just begun to squawk an emergency code.
struct EmergencyStart {
    std::string icao_address;
    std::string callsign;
    std::string squawk_code;
    Emergency emergency;
};

// Finds the aircraft that start squawking an emergency code, so that each is announced once:
// again only after it stopped squawking it (or left the traffic) and began anew. Plain state of
// the user-interface thread.
class EmergencyWatch {
  public:
    // The aircraft of `traffic` whose emergency began since the last call, in traffic order.
    std::vector<EmergencyStart> update(const TrafficMap& traffic);
    bool in_emergency(const std::string& icao_address) const {
        return current_.count(icao_address) != 0;
    }

  private:
    std::set<std::string> current_;  // address and code: a change of code is a new start
};

// The status line that announces it: "EMERGENCY: DLH4AB (3C4B26) squawks 7700".
std::string emergency_announcement(const EmergencyStart& start);

}  // namespace tarvel::kestrow
