#include "flight/aircraft_status.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tarvel {
namespace {

using ::testing::ElementsAre;

aircraft make_aircraft(double departure_elevation_ft, double arrival_elevation_ft,
                       double cruise_altitude_ft = DEFAULT_CRUISE_ALTITUDE_FT) {
    return aircraft("DLH123", std::make_shared<const airport>("EDDF", departure_elevation_ft),
                    std::make_shared<const airport>("LOWG", arrival_elevation_ft), "", "", "DLH123",
                    cruise_altitude_ft);
}

// What the uplink does on every position send: feed speed and altitude, then step.
std::optional<std::string> step(aircraft& plane, double speed_kts, double altitude_ft) {
    plane.set_speed(speed_kts);
    plane.set_altitude(altitude_ft);
    return plane.aircraft_state_machine();
}

TEST(AirportTest, ListsPassThroughCheckIfList) {
    EXPECT_THAT(check_if_list(nlohmann::json::array({9, "B24"})), ElementsAre("9", "B24"));
    airport gate_list("eddf", 364, nlohmann::json::array({"25C", 7}), nlohmann::json::array());
    EXPECT_EQ(gate_list.get_airport_name(), "eddf");
    EXPECT_EQ(gate_list.get_altitude(), 364);
    EXPECT_THAT(gate_list.get_runways(), ElementsAre("25C", "7"));
    EXPECT_TRUE(gate_list.get_gates().empty());

    struct Case {
        nlohmann::json value;
        const char* message;
    };
    const Case rejected[] = {
        {nlohmann::json(5), "Error: 5 must be a list"},
        {nlohmann::json("25C"), "Error: 25C must be a list"},
        {nlohmann::json::object({{"a", 1}}), "Error: {\"a\":1} must be a list"},
    };
    for (const Case& c : rejected) {
        try {
            check_if_list(c.value);
            ADD_FAILURE() << "accepted " << c.value.dump();
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    EXPECT_THROW(airport("EDDF", 0, nlohmann::json::array(), nlohmann::json()),
                 std::invalid_argument);
}

TEST(AircraftTest, StartsOnTheGroundAtTheDepartureElevation) {
    aircraft plane = make_aircraft(364, 1115);
    EXPECT_EQ(plane.get_state(), "ground");
    EXPECT_EQ(plane.get_speed(), 0);
    EXPECT_EQ(plane.get_altitude(), 364);
    EXPECT_EQ(plane.cruise_altitude, 30000);
    EXPECT_EQ(plane.cruise_altitude_margin, 10);
    EXPECT_EQ(plane.get_flight_number(), "DLH123");
    EXPECT_EQ(plane.get_departure_airport_name(), "EDDF");
    EXPECT_EQ(plane.get_arrival_airport_name(), "LOWG");
    EXPECT_EQ(plane.get_departure_time(), "");
    EXPECT_FALSE(plane.descending || plane.near_airport || plane.landed);
    EXPECT_THROW(aircraft("X", nullptr, plane.arrival_airport, "", "", "X"), std::invalid_argument);
}

TEST(AircraftTest, ArrivalCeilingScalesTheArrivalElevation) {
    EXPECT_DOUBLE_EQ(make_aircraft(0, 0)._arrival_landing_ceiling_msl(), 400.0);
    EXPECT_DOUBLE_EQ(make_aircraft(0, 364)._arrival_landing_ceiling_msl(), 836.8);
    EXPECT_DOUBLE_EQ(make_aircraft(0, 5000)._arrival_landing_ceiling_msl(), 6400.0);
}

// One step from a given phase, at the thresholds where an off-by-one would show.
TEST(AircraftTest, SingleStepsAtTheThresholds) {
    struct Case {
        const char* from;
        double speed_kts;
        double altitude_ft;
        std::optional<std::string> expected;
    };
    // Departure elevation 500, arrival elevation 364 (ceiling 836.8), cruise 30000 (27000-33000).
    const Case cases[] = {
        {"cruising", 0, 30000, "ground"},
        {"landed", 0, 500, "ground"},
        {"ground", 0.1, 500, "taxiing"},
        {"ground", 60, 500, "taxiing"},
        {"ground", 60.1, 500, "departing"},
        {"ground", -1, 500, std::nullopt},
        {"unknown", 61, 500, "departing"},
        {"unknown", 5, 500, "taxiing"},
        {"taxiing", 60, 500, "taxiing"},
        {"taxiing", 60.1, 500, "departing"},
        {"taxiing", -5, 500, "taxiing"},
        {"departing", 150, 1500, "departing"},
        {"departing", 150, 1501, "airborne"},
        {"departing", 150, 200, "departing"},
        {"airborne", 250, 27000, "airborne"},
        {"airborne", 250, 33000, "airborne"},
        {"airborne", 250, 27000.5, "cruising"},
        {"airborne", 250, 32999.5, "cruising"},
        {"airborne", 250, 836.8, "descending"},
        {"airborne", 250, 837, "airborne"},
        {"cruising", 450, 27000, "cruising"},
        {"cruising", 450, 26999.9, "descending"},
        {"cruising", 450, 40000, "cruising"},
        {"descending", 200, 836.8, "landed"},
        {"descending", 200, 837, "descending"},
        {"landed", 140, 20000, "landed"},
        {"landed", -3, 364, "landed"},
        {"parked", 10, 500, "unknown"},
        {"", 10, 500, "unknown"},
    };
    for (const Case& c : cases) {
        aircraft plane = make_aircraft(500, 364);
        plane.set_state(c.from);
        EXPECT_EQ(step(plane, c.speed_kts, c.altitude_ft), c.expected)
            << "from " << c.from << " at " << c.speed_kts << " kts, " << c.altitude_ft << " ft";
        // The stored phase follows the result; no result leaves it as it was.
        EXPECT_EQ(plane.get_state(), c.expected.value_or(c.from));
    }
}

struct Step {
    double speed_kts;
    double altitude_ft;
    std::optional<std::string> expected;
};

struct Flight {
    const char* name;
    double departure_elevation_ft;
    double arrival_elevation_ft;
    double cruise_altitude_ft;
    std::vector<Step> steps;
};

TEST(AircraftTest, FlightsGoThroughTheirPhases) {
    const Flight flights[] = {
        {"EDDF to LOWG with a cruise",
         364,
         1115,   // ceiling 1738
         24000,  // band 21600-26400
         {{0, 364, "ground"},
          {12, 364, "taxiing"},
          {18, 364, "taxiing"},
          {95, 364, "departing"},
          {150, 900, "departing"},
          {165, 1400, "airborne"},
          {250, 9000, "airborne"},
          {290, 21600, "airborne"},
          {290, 22500, "cruising"},
          {460, 24000, "cruising"},
          {460, 26800, "cruising"},
          {320, 21000, "descending"},
          {250, 6000, "descending"},
          {170, 2500, "descending"},
          {150, 1700, "landed"},
          {130, 1115, "landed"},
          {15, 1115, "landed"},
          {0, 1115, "ground"}}},
        {"a hop that never reaches the cruise band",
         0,
         2000,  // ceiling 2800
         30000,
         {{0, 0, "ground"},
          {80, 0, "departing"},
          {120, 1000, "departing"},
          {130, 1001, "airborne"},
          {130, 2600, "descending"},
          {120, 2500, "landed"},
          {0, 2000, "ground"}}},
        {"cruise altitude 0 never cruises nor lands",
         0,
         0,
         0,
         {{90, 0, "departing"},
          {150, 3000, "airborne"},
          {200, 300, "airborne"},
          {200, 0, "airborne"},
          {200, -10, "airborne"},
          {0, 0, "ground"}}},
        {"two flights on one record",
         0,
         0,  // ceiling 400
         10000,
         {{70, 0, "departing"},
          {150, 1200, "airborne"},
          {150, 350, "descending"},
          {140, 300, "landed"},
          {65, 0, "landed"},
          {0, 0, "ground"},
          {30, 0, "taxiing"},
          {75, 0, "departing"},
          {140, 2000, "airborne"},
          {140, 390, "descending"},
          {120, 200, "landed"}}},
        {"a pushback, a stop and a negative speed reading",
         1000,
         0,
         30000,
         {{-2, 1000, std::nullopt},
          {3, 1000, "taxiing"},
          {0, 1000, "ground"},
          {-1, 1000, std::nullopt},
          {61, 1000, "departing"}}},
    };
    for (const Flight& flight : flights) {
        SCOPED_TRACE(flight.name);
        aircraft plane = make_aircraft(flight.departure_elevation_ft, flight.arrival_elevation_ft,
                                       flight.cruise_altitude_ft);
        for (size_t i = 0; i < flight.steps.size(); ++i) {
            const Step& s = flight.steps[i];
            EXPECT_EQ(step(plane, s.speed_kts, s.altitude_ft), s.expected) << "step " << i;
        }
    }
}

TEST(AircraftTest, AnUnknownPhaseTextRecoversLikeTheGround) {
    aircraft plane = make_aircraft(0, 0);
    plane.set_state("boarding");
    EXPECT_EQ(step(plane, 20, 0), "unknown");
    EXPECT_EQ(step(plane, 61, 0), "departing");
}

TEST(AircraftTest, GetFlightStatusIsTheSameStep) {
    aircraft plane = make_aircraft(0, 0);
    plane.set_speed(90);
    EXPECT_EQ(plane.get_flight_status(), "departing");
    EXPECT_EQ(plane.get_state(), "departing");
    plane.set_altitude(1500);
    EXPECT_EQ(plane.get_flight_status(), "airborne");
}

TEST(AircraftTest, TheStepNeverWritesTheTimes) {
    aircraft plane = make_aircraft(0, 0);
    for (auto [speed, altitude] :
         {std::pair{90.0, 0.0}, {150.0, 1500.0}, {150.0, 300.0}, {140.0, 200.0}, {0.0, 0.0}}) {
        step(plane, speed, altitude);
    }
    EXPECT_EQ(plane.departure_time, "");
    EXPECT_EQ(plane.arrival_time, "");
}

}  // namespace
}  // namespace tarvel
