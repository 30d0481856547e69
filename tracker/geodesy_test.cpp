#include "tracker/geodesy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace tarvel::kestrow {
namespace {

TEST(Geodesy, HaversineOfOneDegreeOnTheEquatorAndAMeridian) {
    EXPECT_NEAR(haversine_nm(0, 0, 0, 1), 60.0405, 1e-4);
    EXPECT_NEAR(haversine_nm(0, 0, 1, 0), 60.0405, 1e-4);
    EXPECT_DOUBLE_EQ(haversine_nm(48.1, 16.5, 48.1, 16.5), 0.0);
    // Across the antimeridian the short way round, not 359 degrees.
    EXPECT_NEAR(haversine_nm(0, 179.5, 0, -179.5), 60.0405, 1e-4);
    // Antipodes: half the circumference, without a square root of a negative number.
    EXPECT_NEAR(haversine_nm(0, 0, 0, 180), EARTH_RADIUS_NM * std::numbers::pi, 1e-6);
}

TEST(Geodesy, DestinationPointWrapsAcrossTheAntimeridian) {
    struct Case {
        double lat, lon, distance_nm, bearing_deg, expected_lat, expected_lon;
    };
    for (const Case& c : std::vector<Case>{
             {0, 179.5, 60.0405, 90, 0, -179.5},
             {0, -179.5, 60.0405, 270, 0, 179.5},
             {0, 0, 60.0405, 0, 1, 0},
             {0, 0, 60.0405, 180, -1, 0},
             {48.0, 16.0, 0.0, 123, 48.0, 16.0},
         }) {
        GeoPoint p = destination_point(c.lat, c.lon, c.distance_nm, c.bearing_deg);
        EXPECT_NEAR(p.lat, c.expected_lat, 1e-4) << c.lon << " on " << c.bearing_deg;
        EXPECT_NEAR(p.lon, c.expected_lon, 1e-4) << c.lon << " on " << c.bearing_deg;
    }
}

TEST(Geodesy, DestinationLongitudeStaysInsideTheHalfOpenRange) {
    // Exactly onto the antimeridian gives -180, never +180.
    GeoPoint p = destination_point(0, 179.0, haversine_nm(0, 179, 0, 180), 90);
    EXPECT_NEAR(std::abs(p.lon), 180.0, 1e-9);
    for (double start_lon : {-180.0, -179.999, 0.0, 179.999}) {
        for (double bearing : {0.0, 45.0, 90.0, 270.0}) {
            GeoPoint q = destination_point(10, start_lon, 500, bearing);
            EXPECT_GE(q.lon, -180.0);
            EXPECT_LT(q.lon, 180.0);
        }
    }
}

TEST(Geodesy, DistancesRoundUpToWholeMiles) {
    struct Case {
        double distance_nm;
        int expected;
    };
    for (const Case& c : std::vector<Case>{{0.0, 0},
                                           {-3.0, 0},
                                           {0.01, 1},
                                           {0.2, 1},
                                           {10.0, 10},
                                           {10.0001, 11},
                                           {std::numeric_limits<double>::quiet_NaN(), 0},
                                           {1e300, 2147483647}}) {
        EXPECT_EQ(ceil_nm(c.distance_nm), c.expected) << c.distance_nm;
    }
}

TEST(Geodesy, CirclesAreClosedRingsStartingDueNorth) {
    auto ring = circle_positions(47.0, 15.0, 10.0);
    ASSERT_EQ(ring.size(), 73u);
    EXPECT_EQ(ring.front(), ring.back());
    EXPECT_GT(ring[0].lat, 47.0);
    EXPECT_NEAR(ring[0].lon, 15.0, 1e-9);
    // Clockwise: the quarter point lies due east.
    EXPECT_GT(ring[18].lon, 15.0);
    EXPECT_NEAR(ring[18].lat, 47.0, 0.01);
    for (const GeoPoint& point : ring) {
        EXPECT_NEAR(haversine_nm(47.0, 15.0, point.lat, point.lon), 10.0, 1e-6);
    }

    EXPECT_EQ(circle_positions(0, 0, 5, 4).size(), 5u);
    EXPECT_EQ(circle_positions(0, 0, 5, 1).size(), 2u);
    EXPECT_TRUE(circle_positions(0, 0, 5, 0).empty());
    EXPECT_TRUE(circle_positions(0, 0, 5, -2).empty());
}

}  // namespace
}  // namespace tarvel::kestrow
