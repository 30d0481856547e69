#include "tracker/target_deviation.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace tarvel::kestrow {
namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

TEST(TargetDeviation, HeadingTakesTheShortWayRoundAsShareOfAFullCircle) {
    EXPECT_DOUBLE_EQ(calculate_heading_deviation(355, 5), 10.0 / 360.0);
    EXPECT_DOUBLE_EQ(calculate_heading_deviation(5, 355), 10.0 / 360.0);
    EXPECT_DOUBLE_EQ(calculate_heading_deviation(350, 10), 20.0 / 360.0);
    EXPECT_DOUBLE_EQ(calculate_heading_deviation(0, 360), 0.0);
    EXPECT_DOUBLE_EQ(calculate_heading_deviation(90, 270), 0.5);
    EXPECT_DOUBLE_EQ(calculate_heading_deviation(0, 181), 179.0 / 360.0);
}

TEST(TargetDeviation, ZeroTargetsAreFullyOffExceptLevelFlight) {
    EXPECT_EQ(calculate_speed_deviation(0.0, 0), 1.0);
    EXPECT_EQ(calculate_speed_deviation(250.0, 0), 1.0);
    EXPECT_EQ(calculate_altitude_deviation(0.0, 0), 1.0);
    EXPECT_EQ(calculate_altitude_deviation(3000.0, 0), 1.0);
    EXPECT_EQ(calculate_vs_deviation(0.0, 0), 0.0);
    EXPECT_EQ(calculate_vs_deviation(50.0, 0), 1.0);
    EXPECT_EQ(calculate_vs_deviation(-50.0, 0), 1.0);
}

TEST(TargetDeviation, RatiosAreRelativeToTheTargetsMagnitude) {
    EXPECT_NEAR(calculate_speed_deviation(252.4, 250), 0.0096, 1e-12);
    EXPECT_DOUBLE_EQ(calculate_speed_deviation(225.0, 250), 0.1);
    EXPECT_DOUBLE_EQ(calculate_altitude_deviation(10500.0, 10000), 0.05);
    EXPECT_DOUBLE_EQ(calculate_altitude_deviation(9500.0, 10000), 0.05);
    EXPECT_DOUBLE_EQ(calculate_vs_deviation(-1100.0, -1000), 0.1);
    EXPECT_DOUBLE_EQ(calculate_vs_deviation(1100.0, -1000), 2.1);
}

TEST(TargetDeviation, ValuesThatAreNotNumbersCountAsFullyOff) {
    EXPECT_EQ(calculate_speed_deviation(NaN, 250), 1.0);
    EXPECT_EQ(calculate_vs_deviation(NaN, 0), 1.0);
    EXPECT_EQ(calculate_altitude_deviation(std::numeric_limits<double>::infinity(), 5000), 1.0);
    EXPECT_EQ(whole_heading_degrees(NaN), 0);
    EXPECT_EQ(whole_heading_degrees(359.9), 359);
    EXPECT_EQ(whole_heading_degrees(-0.5), 0);
    EXPECT_EQ(whole_heading_degrees(1e30), 2147483647);
}

class TargetStatusSymbol : public ::testing::Test {
  protected:
    void put(double speed_kts, double heading_deg, double vs_ft_min, double altitude_ft) {
        AirTrafficData data;
        data.icao_address = "ABC123";
        data.velocity_knots = speed_kts;
        data.heading_true = heading_deg;
        data.vertical_speed_ft_min = vs_ft_min;
        data.altitude_ft = altitude_ft;
        traffic.insert_or_assign(
            "ABC123", TrafficEntry{std::make_shared<const AirTrafficData>(data), 1000.0});
    }
    std::string symbol() const { return get_target_status_symbol("ABC123", traffic, targets); }

    TrafficTable traffic;
    AircraftTargets targets;
};

TEST_F(TargetStatusSymbol, NoTargetsNoMark) {
    put(250, 90, 0, 10000);
    EXPECT_EQ(symbol(), "");
    targets["OTHER1"] = AircraftTarget{250, std::nullopt, std::nullopt, std::nullopt, 1.0};
    EXPECT_EQ(symbol(), "");
}

TEST_F(TargetStatusSymbol, TargetsThatCannotBeMeasuredShowThePlainMark) {
    targets["ABC123"] = AircraftTarget{250, std::nullopt, std::nullopt, std::nullopt, 1.0};
    EXPECT_EQ(symbol(), "\u24C9");  // not in the traffic table

    put(100, 90, 0, 10000);
    targets["ABC123"] = AircraftTarget{};
    EXPECT_EQ(symbol(), "\u24C9");  // a target record without any value
}

TEST_F(TargetStatusSymbol, WorstDeviationPicksTheInclusiveBand) {
    struct Case {
        const char* name;
        double speed, heading, vs, altitude;
        AircraftTarget target;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"speed 0.96 %", 252.4, 0, 0, 0, {250, {}, {}, {}, 0}, "\u24C9"},
        {"speed exactly 1 %", 252.5, 0, 0, 0, {250, {}, {}, {}, 0}, "\u24C9"},
        {"heading 355 to 5", 0, 355.7, 0, 0, {{}, 5, {}, {}, 0}, "\u24C9*"},
        {"heading 350 to 10", 0, 350.0, 0, 0, {{}, 10, {}, {}, 0}, "\u24C9**"},
        {"heading 0 to 360", 0, 0.4, 0, 0, {{}, 360, {}, {}, 0}, "\u24C9"},
        {"altitude exactly 5 %", 0, 0, 0, 10500, {{}, {}, {}, 10000, 0}, "\u24C9*"},
        {"vs exactly 10 %", 0, 0, -1100, 0, {{}, {}, -1000, {}, 0}, "\u24C9**"},
        {"vs just past 10 %", 0, 0, -1101, 0, {{}, {}, -1000, {}, 0}, "\u24C9***"},
        {"level flight held", 0, 0, 0, 0, {{}, {}, 0, {}, 0}, "\u24C9"},
        {"speed target 0", 0, 0, 0, 0, {0, {}, {}, {}, 0}, "\u24C9***"},
        {"altitude target 0", 0, 0, 0, 0, {{}, {}, {}, 0, 0}, "\u24C9***"},
        {"speed fine, altitude 20 % off", 250, 0, 0, 12000, {250, {}, {}, 10000, 0}, "\u24C9***"},
        {"all four on target", 250, 90.9, -500, 10000, {250, 90, -500, 10000, 0}, "\u24C9"},
        {"heading not a number", 250, NaN, 0, 0, {{}, 90, {}, {}, 0}, "\u24C9***"},
    };
    for (const Case& c : cases) {
        put(c.speed, c.heading, c.vs, c.altitude);
        targets["ABC123"] = c.target;
        EXPECT_EQ(symbol(), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace tarvel::kestrow
