#include "tracker/emergency_squawk.h"

#include "support/text.h"

namespace tarvel::kestrow {

std::optional<Emergency> emergency_for_squawk(const std::string& squawk_code) {
    const std::string code = trim(squawk_code);
    if (code == "7500") {
        return Emergency::hijack;
    }
    if (code == "7600") {
        return Emergency::radio_failure;
    }
    if (code == "7700") {
        return Emergency::emergency;
    }
    return std::nullopt;
}

const char* emergency_tag(Emergency emergency) {
    switch (emergency) {
        case Emergency::hijack:
            return "HIJACK";
        case Emergency::radio_failure:
            return "RADIO";
        case Emergency::emergency:
            break;
    }
    return "EMERGENCY";
}

std::vector<EmergencyStart> EmergencyWatch::update(const TrafficMap& traffic) {
    std::vector<EmergencyStart> started;
    std::set<std::string> now;
    for (const auto& [address, record] : traffic) {
        const std::optional<Emergency> emergency = emergency_for_squawk(record->squawk_code);
        if (!emergency) {
            continue;
        }
        std::string key = address + "/" + trim(record->squawk_code);
        if (current_.count(key) == 0) {
            started.push_back({address, record->callsign, trim(record->squawk_code), *emergency});
        }
        now.insert(address);
        now.insert(std::move(key));
    }
    current_ = std::move(now);
    return started;
}

std::string emergency_announcement(const EmergencyStart& start) {
    const std::string who = start.callsign.empty()
                                ? start.icao_address
                                : start.callsign + " (" + start.icao_address + ")";
    return std::string(emergency_tag(start.emergency)) + ": " + who + " squawks " +
           start.squawk_code;
}

}  // namespace tarvel::kestrow
