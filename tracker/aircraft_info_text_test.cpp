#include "tracker/aircraft_info_text.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace tarvel::kestrow {
namespace {

AirTrafficData sample_record() {
    AirTrafficData record;
    record.icao_address = "3C4B26";
    record.latitude = 50.0333;
    record.longitude = 8.5706;
    record.altitude_ft = 1234.9;
    record.vertical_speed_ft_min = -450.7;
    record.airborne_flag = 1;
    record.heading_true = 271.6;
    record.velocity_knots = 180.99;
    record.callsign = "DLH4AB";
    record.squawk_code = "1000";
    record.departure_airport = "EDDF";
    record.arrival_airport = "LEPA";
    record.airplane_model = "A320";
    record.airplane_livery = "Lufthansa";
    record.flightplan_route = "ANEKI Y163 NATOR";
    return record;
}

std::map<std::string, std::string> lines_by_key(const AirTrafficData& record,
                                                std::optional<int> distance_nm) {
    std::map<std::string, std::string> lines;
    for (const InfoLine& line : aircraft_info_lines(record, distance_nm)) {
        lines[line.key] = line.text;
    }
    return lines;
}

std::vector<std::string> payload_lines(const AirTrafficData& record) {
    std::vector<std::string> lines;
    std::istringstream text(format_traffic_payload(record));
    for (std::string line; std::getline(text, line);) {
        lines.push_back(line);
    }
    return lines;
}

TEST(AircraftInfoText, LabelsTruncateTowardZeroAndPositionsKeepSixDecimals) {
    const auto lines = lines_by_key(sample_record(), 12);
    EXPECT_EQ(lines.at("callsign_label"), "Callsign: DLH4AB");
    EXPECT_EQ(lines.at("icao_label"), "ICAO: 3C4B26");
    EXPECT_EQ(lines.at("squawk_label"), "Squawk: 1000");
    EXPECT_EQ(lines.at("lat_label"), "Latitude: 50.033300°");
    EXPECT_EQ(lines.at("lon_label"), "Longitude: 8.570600°");
    EXPECT_EQ(lines.at("dist_label"), "Distance: 12 NM");
    EXPECT_EQ(lines.at("alt_label"), "Altitude: 1234 ft");
    EXPECT_EQ(lines.at("heading_label"), "Heading: 271°");
    EXPECT_EQ(lines.at("speed_label"), "Ground Speed: 180 kts");
    EXPECT_EQ(lines.at("vs_label"), "Vertical Speed: -450 ft/min");
    EXPECT_EQ(lines.size(), 10u);
}

TEST(AircraftInfoText, MissingValuesHaveTheirStandIns) {
    AirTrafficData record = sample_record();
    record.callsign.clear();
    record.squawk_code.clear();
    const auto lines = lines_by_key(record, std::nullopt);
    EXPECT_EQ(lines.at("callsign_label"), "Callsign: N/A");
    EXPECT_EQ(lines.at("squawk_label"), "Squawk: 0000");
    EXPECT_EQ(lines.at("dist_label"), "Distance: —");
    const std::vector<std::string> payload = payload_lines(record);
    EXPECT_EQ(payload[8], "Callsign:        N/A");
    EXPECT_EQ(payload[9], "Squawk:          0000");
}

TEST(AircraftInfoText, WholeNumbersNeverShowMinusZeroOrANonNumber) {
    EXPECT_EQ(whole_number_text(-0.4), "0");
    EXPECT_EQ(whole_number_text(0.9), "0");
    EXPECT_EQ(whole_number_text(-450.7), "-450");
    EXPECT_EQ(whole_number_text(99999.99), "99999");
    EXPECT_EQ(whole_number_text(std::numeric_limits<double>::quiet_NaN()), "—");
    EXPECT_EQ(whole_number_text(std::numeric_limits<double>::infinity()), "—");
}

TEST(AircraftInfoText, PayloadHasFifteenPaddedLinesWithTheFirstValueOneColumnFurther) {
    const std::vector<std::string> payload = payload_lines(sample_record());
    const std::vector<std::string> expected = {
        "ICAO Address:     3C4B26",
        "Latitude:        50.033300",
        "Longitude:       8.570600",
        "Altitude (ft):   1234.9",
        "VS (ft/min):     -450.7",
        "Airborne:        1",
        "Heading:         271.6°",
        "Velocity (kts):  181.0",
        "Callsign:        DLH4AB",
        "Squawk:          1000",
        "Departure:       EDDF",
        "Arrival:         LEPA",
        "Model:           A320",
        "Livery:          Lufthansa",
        "Route:           ANEKI Y163 NATOR...",
    };
    EXPECT_EQ(payload, expected);
    EXPECT_EQ(payload[0].find("3C4B26"), 18u);
    // Every other value starts in column 17, right after its padding.
    for (size_t i = 1; i < payload.size(); ++i) {
        EXPECT_EQ(payload[i][16], ' ') << payload[i];
        EXPECT_NE(payload[i][17], ' ') << payload[i];
    }
}

TEST(AircraftInfoText, RoutesOfEveryLength) {
    struct Case {
        std::string route;
        std::string box;
        std::string payload_line;
    };
    const std::string eighty(80, 'R');
    const Case cases[] = {
        {.route = "NO DATA",
         .box = "No route data available",
         .payload_line = "Route:           NO DATA..."},
        {.route = "DCT TOBAK", .box = "DCT TOBAK", .payload_line = "Route:           DCT TOBAK..."},
        {.route = "0123456789",
         .box = "0123456789",
         .payload_line = "Route:           0123456789..."},
        {.route = eighty,
         .box = eighty,
         .payload_line = "Route:           " + std::string(50, 'R') + "..."},
        // Cut by characters: the degree signs are two bytes each.
        {.route = std::string(60, 'x') + "°°",
         .box = std::string(60, 'x') + "°°",
         .payload_line = "Route:           " + std::string(50, 'x') + "..."},
        {.route = std::string(49, 'x') + "°°",
         .box = std::string(49, 'x') + "°°",
         .payload_line = "Route:           " + std::string(49, 'x') + "°..."},
    };
    for (const Case& c : cases) {
        AirTrafficData record = sample_record();
        record.flightplan_route = c.route;
        EXPECT_EQ(route_box_text(record), c.box);
        EXPECT_EQ(payload_lines(record).back(), c.payload_line);
    }
}

TEST(AircraftInfoText, FlightPlanLinesShowTheValuesAsReceived) {
    const AirTrafficData record = traffic_with_placeholders("N/B");
    EXPECT_EQ(flight_plan_lines(record), (std::vector<std::string>{"Departure: N/B", "Arrival: N/B",
                                                                   "Model: N/B", "Livery: N/B"}));
}

}  // namespace
}  // namespace tarvel::kestrow
