#include "tracker/traffic_answer.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <string>

namespace tarvel::kestrow {

namespace {

using nlohmann::json;

class EntryReader {
  public:
    EntryReader(const json& entry, std::size_t number) : entry_(entry), number_(number) {}

    const json& required(const char* key) const {
        auto found = entry_.find(key);
        if (found == entry_.end()) {
            fail(std::string("missing key \"") + key + "\"");
        }
        return *found;
    }

    std::string text(const char* key) const {
        const json& value = required(key);
        if (!value.is_string()) {
            fail(std::string("\"") + key + "\" is not a text");
        }
        return value.get<std::string>();
    }

    std::string text_or(const char* key, const char* fallback) const {
        auto found = entry_.find(key);
        if (found == entry_.end() || found->is_null()) {
            return fallback;
        }
        if (!found->is_string()) {
            fail(std::string("\"") + key + "\" is not a text");
        }
        return found->get<std::string>();
    }

    double number(const char* key) const {
        const json& value = required(key);
        if (!value.is_number()) {
            fail(std::string("\"") + key + "\" is not a number");
        }
        return value.get<double>();
    }

    int whole_number(const char* key) const {
        const json& value = required(key);
        if (value.is_number_unsigned()) {
            auto n = value.get<std::uint64_t>();
            if (n <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())) {
                return static_cast<int>(n);
            }
        } else if (value.is_number_integer()) {
            auto n = value.get<std::int64_t>();
            if (n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max()) {
                return static_cast<int>(n);
            }
        }
        fail(std::string("\"") + key + "\" is not a whole number");
    }

    [[noreturn]] void fail(const std::string& what) const {
        throw TrafficAnswerError("traffic entry " + std::to_string(number_) + ": " + what);
    }

  private:
    const json& entry_;
    std::size_t number_;
};

}  // namespace

AirTrafficData air_traffic_from_json(const json& entry, std::size_t entry_number) {
    EntryReader read(entry, entry_number);
    if (!entry.is_object()) {
        read.fail("not an object");
    }
    AirTrafficData data;
    data.icao_address = read.text("icao_address");
    data.latitude = read.number("latitude");
    data.longitude = read.number("longitude");
    data.altitude_ft = read.number("altitude_ft");
    data.vertical_speed_ft_min = read.number("vertical_speed_ft_min");
    data.airborne_flag = read.whole_number("airborne_flag");
    data.heading_true = read.number("heading_true");
    data.velocity_knots = read.number("velocity_knots");
    data.callsign = read.text("callsign");
    data.squawk_code = read.text_or("squawk_code", "0000");
    data.departure_airport = read.text_or("departure_airport", "N/C");
    data.arrival_airport = read.text_or("arrival_airport", "N/C");
    data.airplane_model = read.text_or("airplane_model", "N/C");
    data.airplane_livery = read.text_or("airplane_livery", "N/C");
    data.flightplan_route = read.text_or("flightplan_route", "NO DATA");
    return data;
}

TrafficAnswer read_traffic_answer(const json& answer) {
    if (!answer.is_object()) {
        throw TrafficAnswerError("the answer is not a JSON object");
    }
    TrafficAnswer result;
    if (auto traffic = answer.find("traffic"); traffic != answer.end()) {
        if (!traffic->is_array()) {
            throw TrafficAnswerError("\"traffic\" is not a list");
        }
        result.entries.reserve(traffic->size());
        std::size_t number = 0;
        for (const json& entry : *traffic) {
            result.entries.push_back(
                std::make_shared<const AirTrafficData>(air_traffic_from_json(entry, ++number)));
        }
    }
    if (auto count = answer.find("count"); count != answer.end()) {
        result.count = *count;
    }
    if (auto query = answer.find("query"); query != answer.end()) {
        result.query = *query;
    }
    return result;
}

TrafficTable build_traffic_table(const std::vector<TrafficRecord>& records, double receive_time) {
    TrafficTable table;
    table.reserve(records.size());
    for (const TrafficRecord& record : records) {
        table.insert_or_assign(record->icao_address, TrafficEntry{record, receive_time});
    }
    return table;
}

}  // namespace tarvel::kestrow
