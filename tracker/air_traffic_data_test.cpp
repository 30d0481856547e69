#include "tracker/air_traffic_data.h"

#include <gtest/gtest.h>

namespace tarvel::kestrow {
namespace {

TEST(TrafficWithPlaceholders, FillsTheFourTextsAndKeepsTheOtherDefaults) {
    for (const std::string placeholder : {"N/C", "N/B"}) {
        const AirTrafficData data = traffic_with_placeholders(placeholder);
        EXPECT_EQ(data.departure_airport, placeholder);
        EXPECT_EQ(data.arrival_airport, placeholder);
        EXPECT_EQ(data.airplane_model, placeholder);
        EXPECT_EQ(data.airplane_livery, placeholder);
        EXPECT_EQ(data.squawk_code, "0000");
        EXPECT_EQ(data.flightplan_route, "NO DATA");
        EXPECT_EQ(data.callsign, "");
        EXPECT_EQ(data.icao_address, "");
    }
}

}  // namespace
}  // namespace tarvel::kestrow
