#include "tracker/traffic_answer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvel::kestrow {
namespace {

using nlohmann::json;

json full_entry() {
    return json::parse(R"({
        "icao_address": "3C6444", "latitude": 50.05, "longitude": 8.57, "altitude_ft": 35000,
        "vertical_speed_ft_min": -500.5, "airborne_flag": 1, "heading_true": 271.25,
        "velocity_knots": 452, "callsign": "DLH4AB", "squawk_code": "7000",
        "departure_airport": "EDDF", "arrival_airport": "EGLL", "airplane_model": "A320",
        "airplane_livery": "Lufthansa", "flightplan_route": "EDDF SULUS EGLL",
        "last_update": 1700000000.5})");
}

TEST(TrafficAnswer, AFullEntryIsTakenOverAsGiven) {
    AirTrafficData data = air_traffic_from_json(full_entry());
    EXPECT_EQ(data.icao_address, "3C6444");
    EXPECT_DOUBLE_EQ(data.latitude, 50.05);
    EXPECT_DOUBLE_EQ(data.longitude, 8.57);
    EXPECT_DOUBLE_EQ(data.altitude_ft, 35000.0);
    EXPECT_DOUBLE_EQ(data.vertical_speed_ft_min, -500.5);
    EXPECT_EQ(data.airborne_flag, 1);
    EXPECT_DOUBLE_EQ(data.heading_true, 271.25);
    EXPECT_DOUBLE_EQ(data.velocity_knots, 452.0);
    EXPECT_EQ(data.callsign, "DLH4AB");
    EXPECT_EQ(data.squawk_code, "7000");
    EXPECT_EQ(data.departure_airport, "EDDF");
    EXPECT_EQ(data.arrival_airport, "EGLL");
    EXPECT_EQ(data.airplane_model, "A320");
    EXPECT_EQ(data.airplane_livery, "Lufthansa");
    EXPECT_EQ(data.flightplan_route, "EDDF SULUS EGLL");
}

TEST(TrafficAnswer, MissingOptionalKeysGetTheServiceDefaults) {
    json entry = full_entry();
    for (const char* key : {"squawk_code", "departure_airport", "arrival_airport", "airplane_model",
                            "airplane_livery", "flightplan_route"}) {
        entry.erase(key);
    }
    AirTrafficData data = air_traffic_from_json(entry);
    EXPECT_EQ(data.squawk_code, "0000");
    EXPECT_EQ(data.departure_airport, "N/C");
    EXPECT_EQ(data.arrival_airport, "N/C");
    EXPECT_EQ(data.airplane_model, "N/C");
    EXPECT_EQ(data.airplane_livery, "N/C");
    EXPECT_EQ(data.flightplan_route, "NO DATA");

    // A service that writes null for an empty flight plan field means the same.
    entry["departure_airport"] = nullptr;
    EXPECT_EQ(air_traffic_from_json(entry).departure_airport, "N/C");
}

TEST(TrafficAnswer, EveryRequiredKeyIsNeeded) {
    for (const char* key :
         {"icao_address", "latitude", "longitude", "altitude_ft", "vertical_speed_ft_min",
          "airborne_flag", "heading_true", "velocity_knots", "callsign"}) {
        json entry = full_entry();
        entry.erase(key);
        json answer = {{"traffic", json::array({full_entry(), entry})}};
        try {
            read_traffic_answer(answer);
            ADD_FAILURE() << "no error without " << key;
        } catch (const TrafficAnswerError& error) {
            EXPECT_EQ(std::string(error.what()),
                      std::string("traffic entry 2: missing key \"") + key + "\"");
        }
    }
}

TEST(TrafficAnswer, ValuesOfTheWrongKindSpoilTheAnswer) {
    struct Case {
        const char* key;
        json value;
    };
    const std::vector<Case> cases = {
        {"latitude", "50.05"},  {"heading_true", nullptr}, {"callsign", 1234},
        {"airborne_flag", 0.5}, {"airborne_flag", true},   {"airborne_flag", 1e12},
        {"squawk_code", 7000},  {"icao_address", nullptr}, {"flightplan_route", json::array()},
    };
    for (const auto& c : cases) {
        json entry = full_entry();
        entry[c.key] = c.value;
        EXPECT_THROW(air_traffic_from_json(entry), TrafficAnswerError) << c.key << c.value;
    }
    EXPECT_THROW(air_traffic_from_json(json::array()), TrafficAnswerError);
    EXPECT_THROW(read_traffic_answer(json::parse(R"({"traffic": {"a": 1}})")), TrafficAnswerError);
    EXPECT_THROW(read_traffic_answer(json::parse(R"({"traffic": null})")), TrafficAnswerError);
    EXPECT_THROW(read_traffic_answer(json::parse(R"([1, 2])")), TrafficAnswerError);
}

TEST(TrafficAnswer, MissingListIsEmptyAndCountAndQueryAreKept) {
    TrafficAnswer empty = read_traffic_answer(json::object());
    EXPECT_TRUE(empty.entries.empty());
    EXPECT_FALSE(empty.count);
    EXPECT_FALSE(empty.query);

    TrafficAnswer answer = read_traffic_answer(json::parse(
        R"({"traffic": [], "count": 0, "query": {"lat": 1.5, "lon": 2, "radius_miles": 50}})"));
    EXPECT_TRUE(answer.entries.empty());
    EXPECT_EQ(answer.count, json(0));
    EXPECT_EQ(answer.query->dump(), R"({"lat":1.5,"lon":2,"radius_miles":50})");
}

TEST(TrafficAnswer, TableFollowsTheListAndALaterDuplicateTakesTheEarlierPlace) {
    std::vector<TrafficRecord> records;
    for (auto [address, callsign] : std::vector<std::pair<std::string, std::string>>{
             {"CCCCCC", "FIRST"}, {"AAAAAA", "SECOND"}, {"CCCCCC", "THIRD"}, {"BBBBBB", "LAST"}}) {
        AirTrafficData data;
        data.icao_address = address;
        data.callsign = callsign;
        records.push_back(std::make_shared<const AirTrafficData>(data));
    }
    TrafficTable table = build_traffic_table(records, 1234.5);
    std::vector<std::string> seen;
    for (const auto& [address, entry] : table) {
        seen.push_back(address + "=" + entry.data->callsign);
        EXPECT_EQ(entry.receive_time, 1234.5);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"CCCCCC=THIRD", "AAAAAA=SECOND", "BBBBBB=LAST"}));
}

}  // namespace
}  // namespace tarvel::kestrow
