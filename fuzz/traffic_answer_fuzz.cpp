// The service's traffic answer, read in one pass, against a plain reading of the same body as
// a JSON document: both take the body or both refuse it, for the same reason, and what they
// take is the same.
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "tracker/traffic_answer.h"

namespace {

using nlohmann::json;
using tarvel::kestrow::AirTrafficData;
using tarvel::kestrow::traffic_with_placeholders;

enum class Outcome { taken, syntax_error, content_error };

struct DomReading {
    Outcome outcome = Outcome::taken;
    std::vector<AirTrafficData> entries;
};

bool take_number(const json& entry, const char* key, double& target) {
    auto found = entry.find(key);
    if (found == entry.end() || !found->is_number()) {
        return false;
    }
    target = found->get<double>();
    return true;
}

bool take_text(const json& entry, const char* key, std::string& target, const char* fallback) {
    auto found = entry.find(key);
    if (found == entry.end()) {
        return fallback != nullptr;  // an optional key keeps its placeholder
    }
    if (found->is_string()) {
        target = found->get<std::string>();
        return true;
    }
    if (fallback != nullptr && found->is_null()) {
        target = fallback;
        return true;
    }
    return false;
}

bool take_flag(const json& entry, int& target) {
    auto found = entry.find("airborne_flag");
    if (found == entry.end()) {
        return false;
    }
    constexpr auto max = std::numeric_limits<int>::max();
    if (found->is_number_unsigned()) {
        const auto value = found->get<std::uint64_t>();
        if (value > static_cast<std::uint64_t>(max)) {
            return false;
        }
        target = static_cast<int>(value);
        return true;
    }
    if (found->is_number_integer()) {
        const auto value = found->get<std::int64_t>();
        if (value < std::numeric_limits<int>::min() || value > max) {
            return false;
        }
        target = static_cast<int>(value);
        return true;
    }
    return false;
}

DomReading read_as_document(std::string_view body, bool& duplicate_keys) {
    DomReading reading;
    std::vector<std::set<std::string>> keys;
    json::parser_callback_t watch = [&](int, json::parse_event_t event, json& parsed) {
        if (event == json::parse_event_t::object_start) {
            keys.emplace_back();
        } else if (event == json::parse_event_t::object_end) {
            keys.pop_back();
        } else if (event == json::parse_event_t::key && !keys.empty()) {
            if (!keys.back().insert(parsed.get<std::string>()).second) {
                duplicate_keys = true;
            }
        }
        return true;
    };
    json answer = json::parse(body.begin(), body.end(), watch, false);
    if (answer.is_discarded()) {
        reading.outcome = Outcome::syntax_error;
        return reading;
    }
    if (!answer.is_object()) {
        reading.outcome = Outcome::content_error;
        return reading;
    }
    auto list = answer.find("traffic");
    if (list == answer.end()) {
        return reading;
    }
    if (!list->is_array()) {
        reading.outcome = Outcome::content_error;
        return reading;
    }
    for (const json& entry : *list) {
        AirTrafficData data = traffic_with_placeholders("N/C");
        const bool ok = entry.is_object() &&
                        take_text(entry, "icao_address", data.icao_address, nullptr) &&
                        take_number(entry, "latitude", data.latitude) &&
                        take_number(entry, "longitude", data.longitude) &&
                        take_number(entry, "altitude_ft", data.altitude_ft) &&
                        take_number(entry, "vertical_speed_ft_min", data.vertical_speed_ft_min) &&
                        take_flag(entry, data.airborne_flag) &&
                        take_number(entry, "heading_true", data.heading_true) &&
                        take_number(entry, "velocity_knots", data.velocity_knots) &&
                        take_text(entry, "callsign", data.callsign, nullptr) &&
                        take_text(entry, "squawk_code", data.squawk_code, "0000") &&
                        take_text(entry, "departure_airport", data.departure_airport, "N/C") &&
                        take_text(entry, "arrival_airport", data.arrival_airport, "N/C") &&
                        take_text(entry, "airplane_model", data.airplane_model, "N/C") &&
                        take_text(entry, "airplane_livery", data.airplane_livery, "N/C") &&
                        take_text(entry, "flightplan_route", data.flightplan_route, "NO DATA");
        if (!ok) {
            reading.outcome = Outcome::content_error;
            reading.entries.clear();
            return reading;
        }
        reading.entries.push_back(std::move(data));
    }
    return reading;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    Outcome outcome = Outcome::taken;
    std::vector<AirTrafficData> entries;
    try {
        auto answer = tarvel::kestrow::parse_traffic_answer(body);
        for (const auto& record : answer.entries) {
            entries.push_back(*record);
        }
    } catch (const tarvel::kestrow::TrafficAnswerSyntaxError&) {
        outcome = Outcome::syntax_error;
    } catch (const tarvel::kestrow::TrafficAnswerError&) {
        outcome = Outcome::content_error;
    }

    bool duplicate_keys = false;
    const DomReading document = read_as_document(body, duplicate_keys);
    // With a key given twice a document keeps only the last value, while the one-pass reader
    // has already judged the first; whatever the one-pass reader takes, the document has too.
    if (duplicate_keys && outcome == Outcome::content_error && document.outcome == Outcome::taken) {
        return 0;
    }
    if (outcome != document.outcome || entries != document.entries) {
        std::abort();
    }
    return 0;
}
