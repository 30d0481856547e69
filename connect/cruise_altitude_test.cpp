#include "connect/cruise_altitude.h"

#include <gtest/gtest.h>

namespace tarvel {
namespace {

TEST(CruiseAltitude, FeetAndFlightLevels) {
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"", std::nullopt}, {"   ", std::nullopt}, {"30000", 30000},
        {" 12000 ", 12000}, {"+8000", 8000},       {"0", 0},
        {"-0", 0},          {"FL350", 35000},      {"fl350", 35000},
        {"Fl 90", 9000},    {"FL 300 ", 30000},    {"FL0", 0},
        {"FL+120", 12000},  {"FL050", 5000},
    };
    for (const auto& [text, feet] : cases) {
        const CruiseAltitudeReading reading = read_cruise_altitude(text);
        EXPECT_EQ(reading.altitude_ft, feet) << "'" << text << "'";
        EXPECT_EQ(reading.error, std::nullopt) << "'" << text << "'";
        EXPECT_EQ(reading.corrected_text, std::nullopt) << "'" << text << "'";
    }
}

TEST(CruiseAltitude, ProblemsCarryTheirMessageAndCorrection) {
    struct Case {
        const char* text;
        const char* error;
        std::optional<std::string> corrected;
    };
    const Case cases[] = {
        {"FL-50", "Error: Invalid FL notation 'FL-50'. Must be positive. Corrected to FL50",
         "FL50"},
        {" fl-350 ", "Error: Invalid FL notation 'fl-350'. Must be positive. Corrected to FL350",
         "FL350"},
        {"FL", "Error: Invalid FL notation 'FL'. Use format FL### (e.g., FL300)", std::nullopt},
        {"FL35O", "Error: Invalid FL notation 'FL35O'. Use format FL### (e.g., FL300)",
         std::nullopt},
        {"FL350.5", "Error: Invalid FL notation 'FL350.5'. Use format FL### (e.g., FL300)",
         std::nullopt},
        {"FL99999999", "Error: Invalid FL notation 'FL99999999'. Use format FL### (e.g., FL300)",
         std::nullopt},
        {"-3000",
         "Error: Invalid cruise altitude '-3000'. Must be a positive number. Corrected to 3000",
         "3000"},
        {"30000.5",
         "Error: Invalid cruise altitude '30000.5'. Must be a number or FL notation (e.g., 30000 "
         "or FL300)",
         std::nullopt},
        {"high",
         "Error: Invalid cruise altitude 'high'. Must be a number or FL notation (e.g., 30000 or "
         "FL300)",
         std::nullopt},
        {"35,000",
         "Error: Invalid cruise altitude '35,000'. Must be a number or FL notation (e.g., 30000 "
         "or FL300)",
         std::nullopt},
        {"99999999999",
         "Error: Invalid cruise altitude '99999999999'. Must be a number or FL notation (e.g., "
         "30000 or FL300)",
         std::nullopt},
    };
    for (const Case& c : cases) {
        const CruiseAltitudeReading reading = read_cruise_altitude(c.text);
        EXPECT_EQ(reading.altitude_ft, std::nullopt) << c.text;
        EXPECT_EQ(reading.error, std::string(c.error));
        EXPECT_EQ(reading.corrected_text, c.corrected) << c.text;
    }
}

TEST(CruiseAltitude, ACorrectionReadsBackAsValid) {
    for (const char* text : {"FL-50", "-3000"}) {
        const CruiseAltitudeReading reading = read_cruise_altitude(text);
        ASSERT_TRUE(reading.corrected_text);
        EXPECT_TRUE(read_cruise_altitude(*reading.corrected_text).altitude_ft) << text;
    }
}

}  // namespace
}  // namespace tarvel
