#include "tracker/window/marker_labels.h"

#include <gtest/gtest.h>

namespace tarvel::kestrow {
namespace {

AirTrafficData aircraft(const std::string& squawk, const std::string& callsign,
                        const std::string& departure, const std::string& arrival,
                        double altitude_ft) {
    AirTrafficData record;
    record.squawk_code = squawk;
    record.callsign = callsign;
    record.departure_airport = departure;
    record.arrival_airport = arrival;
    record.altitude_ft = altitude_ft;
    return record;
}

TEST(AltitudeText, FlightLevelsFrom1000FtRoundHalfToEvenAndFeetBelowAreCutTowardZero) {
    struct Case {
        double altitude_ft;
        const char* text;
    };
    for (const Case& c :
         {Case{999.9, "999'"}, Case{1000.0, "FL010"}, Case{1050.0, "FL010"}, Case{1150.0, "FL012"},
          Case{35000.0, "FL350"}, Case{100000.0, "FL1000"}, Case{-20.5, "-20'"}, Case{-0.4, "0'"},
          Case{364.8, "364'"}, Case{0.0, "0'"}}) {
        EXPECT_EQ(altitude_text(c.altitude_ft), c.text) << c.altitude_ft;
    }
}

TEST(AircraftLabel, PartsAppearAsTheRecordHasThem) {
    struct Case {
        AirTrafficData record;
        std::optional<int> distance_nm;
        const char* label;
    };
    const Case cases[] = {
        {aircraft("7000", "DLH4AB", "EDDF", "EGLL", 35000), 12, "7000 DLH4AB EDDF/EGLL 12NM FL350"},
        {aircraft("7000", "DLH4AB", "EDDF", "EGLL", 364.8), std::nullopt,
         "7000 DLH4AB EDDF/EGLL 364'"},
        {aircraft("7000", "", "EDDF", "EGLL", 35000), 3, "7000 EDDF/EGLL 3NM FL350"},
        {aircraft("7000", "DLH4AB", "N/A", "EGLL", 35000), 3, "7000 DLH4AB 3NM FL350"},
        {aircraft("7000", "", "EDDF", "N/A", 5000), std::nullopt, "7000 FL050"},
        // Only "N/A" hides the route; the feeds' placeholders are shown as they come.
        {aircraft("1200", "BAW1", "N/C", "N/C", 2000), 0, "1200 BAW1 N/C/N/C 0NM FL020"},
        {aircraft("1200", "BAW1", "N/B", "N/B", 2000), std::nullopt, "1200 BAW1 N/B/N/B FL020"},
        {aircraft("", "BAW1", "N/A", "N/A", 800), std::nullopt, "0000 BAW1 800'"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(aircraft_label(c.record, c.distance_nm), c.label);
    }
}

TEST(TowerLabel, CodeAndFunctionComeFromModelAndLivery) {
    struct Case {
        const char* model;
        const char* livery;
        const char* callsign;
        const char* label;
    };
    for (const Case& c : {
             Case{"EDDF", "GROUND", "ATC_X", "ATC_EDDF_GROUND"},
             Case{"N/A", "TOWER", "ATC_X", "ATC_TOWER"},
             Case{" eddf ", "N/C", "ATC_X", "ATC_EDDF"},
             Case{"EDDF", "EDDM", "ATC_X", "ATC_EDDF"},
             Case{"N/A", "EDDM", "ATC_X", "ATC_EDDM"},
             Case{"APPROACH", "DIRECTOR", "ATC_X", "ATC_APPROACH"},
             Case{"APPROACH", "EDDM", "ATC_X", "ATC_EDDM_APPROACH"},
             Case{"N/A", "NO DATA", "atc_eddf_twr", "ATC_EDDF_TWR"},
             Case{"", "N/C", "", "TOWER"},
             // A tower of the UDP feed, whose model and livery are its placeholder "N/B", is
             // labelled by its callsign.
             Case{"N/B", "N/B", "ATC_EDDF", "ATC_EDDF"},
             Case{"N/B", "GROUND", "ATC_EDDH", "ATC_GROUND"},
         }) {
        AirTrafficData record;
        record.airplane_model = c.model;
        record.airplane_livery = c.livery;
        record.callsign = c.callsign;
        EXPECT_EQ(tower_label(record), c.label) << c.model << " / " << c.livery;
    }
}

TEST(OwnMarkerText, IdentityThenLearnedCallsignThenSimulatorName) {
    AircraftData identity;
    identity.callsign = "TVL101";
    identity.FlightNumber = "TV101";
    EXPECT_EQ(own_marker_text(&identity, "DLH1", "Aerofly FS 4"), "TV101 TVL101");
    identity.FlightNumber.clear();
    EXPECT_EQ(own_marker_text(&identity, "DLH1", "Aerofly FS 4"), "TVL101");
    EXPECT_EQ(own_marker_text(nullptr, "DLH1", "Aerofly FS 4"), "DLH1");
    EXPECT_EQ(own_marker_text(nullptr, std::nullopt, "Aerofly FS 4"), "Aerofly FS 4");
    EXPECT_EQ(own_marker_text(nullptr, std::nullopt, "Unknown"), "Aircraft");
    EXPECT_EQ(own_marker_text(nullptr, std::string(), ""), "Aircraft");
}

}  // namespace
}  // namespace tarvel::kestrow
