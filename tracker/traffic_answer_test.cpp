#include "tracker/traffic_answer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tracker/receiver_test_support.h"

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
        "last_update": 1700000000.5, "extra": {"nested": [1, {"deep": true}]}})");
}

TrafficAnswer read(const json& answer) {
    return parse_traffic_answer(answer.dump());
}

AirTrafficData read_one(const json& entry) {
    TrafficAnswer answer = read({{"traffic", {entry}}});
    EXPECT_EQ(answer.entries.size(), 1u);
    return answer.entries.empty() ? AirTrafficData{} : *answer.entries[0];
}

std::string content_error_of(const std::string& body) {
    try {
        parse_traffic_answer(body);
    } catch (const TrafficAnswerError& error) {
        return error.what();
    }
    return "no error";
}

TEST(TrafficAnswer, AFullEntryIsTakenOverAsGiven) {
    EXPECT_EQ(read_one(full_entry()), (AirTrafficData{.icao_address = "3C6444",
                                                      .latitude = 50.05,
                                                      .longitude = 8.57,
                                                      .altitude_ft = 35000.0,
                                                      .vertical_speed_ft_min = -500.5,
                                                      .airborne_flag = 1,
                                                      .heading_true = 271.25,
                                                      .velocity_knots = 452.0,
                                                      .callsign = "DLH4AB",
                                                      .squawk_code = "7000",
                                                      .departure_airport = "EDDF",
                                                      .arrival_airport = "EGLL",
                                                      .airplane_model = "A320",
                                                      .airplane_livery = "Lufthansa",
                                                      .flightplan_route = "EDDF SULUS EGLL"}));

    // Escapes and texts beyond ASCII come through decoded.
    json entry = full_entry();
    entry["callsign"] = "K\u00d6LN \"1\"";
    EXPECT_EQ(read_one(entry).callsign, "K\u00d6LN \"1\"");
}

TEST(TrafficAnswer, MissingOptionalKeysGetTheServiceDefaults) {
    json entry = full_entry();
    for (const char* key : {"squawk_code", "departure_airport", "arrival_airport", "airplane_model",
                            "airplane_livery", "flightplan_route"}) {
        entry.erase(key);
    }
    AirTrafficData data = read_one(entry);
    EXPECT_EQ(data.squawk_code, "0000");
    EXPECT_EQ(data.departure_airport, "N/C");
    EXPECT_EQ(data.arrival_airport, "N/C");
    EXPECT_EQ(data.airplane_model, "N/C");
    EXPECT_EQ(data.airplane_livery, "N/C");
    EXPECT_EQ(data.flightplan_route, "NO DATA");

    // A service that writes null for an empty flight plan field means the same.
    entry["departure_airport"] = nullptr;
    entry["flightplan_route"] = nullptr;
    EXPECT_EQ(read_one(entry).departure_airport, "N/C");
    EXPECT_EQ(read_one(entry).flightplan_route, "NO DATA");
}

TEST(TrafficAnswer, EveryRequiredKeyIsNeeded) {
    for (const char* key :
         {"icao_address", "latitude", "longitude", "altitude_ft", "vertical_speed_ft_min",
          "airborne_flag", "heading_true", "velocity_knots", "callsign"}) {
        json entry = full_entry();
        entry.erase(key);
        json answer = {{"traffic", json::array({full_entry(), entry})}};
        EXPECT_EQ(content_error_of(answer.dump()),
                  std::string("traffic entry 2: missing key \"") + key + "\"");
    }
}

TEST(TrafficAnswer, ValuesOfTheWrongKindSpoilTheAnswer) {
    struct Case {
        const char* key;
        json value;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"latitude", "50.05", "\"latitude\" is not a number"},
        {"heading_true", nullptr, "\"heading_true\" is not a number"},
        {"velocity_knots", json::array({1}), "\"velocity_knots\" is not a number"},
        {"callsign", 1234, "\"callsign\" is not a text"},
        {"icao_address", nullptr, "\"icao_address\" is not a text"},
        {"airborne_flag", 0.5, "\"airborne_flag\" is not a whole number"},
        {"airborne_flag", true, "\"airborne_flag\" is not a whole number"},
        {"airborne_flag", 4294967296LL, "\"airborne_flag\" is not a whole number"},
        {"squawk_code", 7000, "\"squawk_code\" is not a text"},
        {"flightplan_route", json::object(), "\"flightplan_route\" is not a text"},
    };
    for (const auto& c : cases) {
        json entry = full_entry();
        entry[c.key] = c.value;
        EXPECT_EQ(content_error_of(json{{"traffic", {entry}}}.dump()),
                  "traffic entry 1: " + c.error)
            << c.key << " " << c.value;
    }
    EXPECT_EQ(content_error_of(R"({"traffic": [[1]]})"), "traffic entry 1: not an object");
    EXPECT_EQ(content_error_of(R"({"traffic": [{}, 3]})"),
              "traffic entry 1: missing key \"icao_address\"");
    EXPECT_EQ(content_error_of(R"({"traffic": {"a": 1}})"), "\"traffic\" is not a list");
    EXPECT_EQ(content_error_of(R"({"traffic": null})"), "\"traffic\" is not a list");
    EXPECT_EQ(content_error_of(R"([1, 2])"), "the answer is not a JSON object");
    EXPECT_EQ(content_error_of(R"("text")"), "the answer is not a JSON object");
}

TEST(TrafficAnswer, ABodyThatIsNotJsonIsASyntaxErrorWhateverItHolds) {
    for (const std::string body :
         {"", "<html>502 Bad Gateway</html>", R"({"traffic": [)", R"({"traffic": []} trailing)",
          R"({"traffic": [{"callsign": 1}], )", "{\"traffic\": [], \"x\": \"\xff\"}"}) {
        EXPECT_THROW(parse_traffic_answer(body), TrafficAnswerSyntaxError) << body;
    }
}

TEST(TrafficAnswer, MissingListIsEmptyAndCountAndQueryAreKept) {
    TrafficAnswer empty = parse_traffic_answer("{}");
    EXPECT_TRUE(empty.entries.empty());
    EXPECT_FALSE(empty.count);
    EXPECT_FALSE(empty.query);

    TrafficAnswer answer = parse_traffic_answer(
        R"({"query": {"lat": 1.5, "lon": 2, "radius_miles": 50, "area": [[1, 2], []]},
            "traffic": [], "count": 0, "other": {"traffic": 5}})");
    EXPECT_TRUE(answer.entries.empty());
    EXPECT_EQ(answer.count, json(0));
    ASSERT_TRUE(answer.query);
    EXPECT_EQ(answer.query->dump(), R"({"area":[[1,2],[]],"lat":1.5,"lon":2,"radius_miles":50})");

    // A value nested too deep to print is left out, and the rest is read.
    std::string deep = std::string(100, '[') + std::string(100, ']');
    TrafficAnswer nested = parse_traffic_answer(
        R"({"query": )" + deep + R"(, "count": "many", "traffic": [)" + full_entry().dump() + "]}");
    EXPECT_FALSE(nested.query);
    EXPECT_EQ(nested.count, json("many"));
    EXPECT_EQ(nested.entries.size(), 1u);
}

TEST(TrafficAnswer, TableFollowsTheListAndALaterDuplicateTakesTheEarlierPlace) {
    json list = json::array();
    for (auto [address, callsign] : std::vector<std::pair<std::string, std::string>>{
             {"CCCCCC", "FIRST"}, {"AAAAAA", "SECOND"}, {"CCCCCC", "THIRD"}, {"BBBBBB", "LAST"}}) {
        json entry = full_entry();
        entry["icao_address"] = address;
        entry["callsign"] = callsign;
        list.push_back(entry);
    }
    TrafficAnswer answer = read({{"traffic", list}});
    ASSERT_EQ(answer.entries.size(), 4u);
    TrafficTable table = build_traffic_table(answer.entries, 1234.5);
    std::vector<std::string> seen;
    for (const auto& [address, entry] : table) {
        seen.push_back(address + "=" + entry.data->callsign);
        EXPECT_EQ(entry.receive_time, 1234.5);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"CCCCCC=THIRD", "AAAAAA=SECOND", "BBBBBB=LAST"}));
}

}  // namespace
}  // namespace tarvel::kestrow
