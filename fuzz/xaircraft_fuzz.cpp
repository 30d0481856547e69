// The aircraft identity datagram: a record only when every field is a word, never an error.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "intake/simulator_messages.h"

namespace {

bool is_word(const std::string& field) {
    if (field.empty()) {
        return false;
    }
    for (char c : field) {
        const bool word = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                          (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!word) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto aircraft = tarvel::_parse_aircraft_data(text);
    if (aircraft) {
        for (const std::string* field :
             {&aircraft->id, &aircraft->type_id, &aircraft->registration, &aircraft->callsign,
              &aircraft->icao24, &aircraft->FlightNumber}) {
            if (!is_word(*field)) {
                std::abort();
            }
        }
        // The fields stand in the text in order, separated by single commas.
        const std::string joined = aircraft->id + "," + aircraft->type_id + "," +
                                   aircraft->registration + "," + aircraft->callsign + "," +
                                   aircraft->icao24 + "," + aircraft->FlightNumber;
        if (text.find("," + joined) == std::string_view::npos) {
            std::abort();
        }
    }
    return 0;
}
