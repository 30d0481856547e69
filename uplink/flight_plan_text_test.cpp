#include "uplink/flight_plan_text.h"

#include <gtest/gtest.h>

#include "support/utf8_text.h"
#include "uplink/server_address.h"

namespace tarvel {
namespace {

TEST(SanitizeFlightplanRoute, KeepsLettersDigitsBlanksPointsAndSlashes) {
    const std::pair<std::optional<std::string>, std::string> cases[] = {
        {std::nullopt, "NO DATA"},
        {"", "NO DATA"},
        {" ,;-!? ", "NO DATA"},
        {"LOWG DCT GRZ, L603 - LOWW", "LOWG DCT GRZ L603  LOWW"},
        {"  N0450F350 ABC.D/E  ", "N0450F350 ABC.D/E"},
        {"EDDF\nLOWG", "EDDF\nLOWG"},
        {"Zürich ÖSTERREICH Ελλάδα 東京", "Zürich ÖSTERREICH Ελλάδα 東京"},
        {"bad\xff"
         "byte",
         "badbyte"},
        // Overlong forms are not letters in disguise: "\xC1\xA9" would decode loosely as "i",
        // "\xE0\x81\x81" as "A"; their bytes are dropped, never copied.
        {"EDD\xC1\xA9"
         "F",
         "EDDF"},
        {"LO\xE0\x81\x81WG", "LOWG"},
        {"GRZ\xC0\xAF", "GRZ"},
        {"\xED\xA0\x80X", "X"},  // a surrogate
    };
    for (const auto& [route, expected] : cases) {
        EXPECT_EQ(sanitize_flightplan_route(route), expected) << route.value_or("<none>");
    }
    EXPECT_EQ(sanitize_flightplan_route(std::string(600, 'A')), std::string(500, 'A'));
    // The limit counts characters, not bytes.
    std::string umlauts;
    for (int i = 0; i < 600; ++i) {
        umlauts += "ä";
    }
    EXPECT_EQ(sanitize_flightplan_route(umlauts).size(), 1000u);
    for (const auto& [route, expected] : cases) {
        EXPECT_TRUE(is_valid_utf8(sanitize_flightplan_route(route))) << route.value_or("<none>");
    }
}

TEST(ValidateAndPadSquawkCode, PadsWholeNumbersInRange) {
    const std::pair<std::optional<std::string>, std::string> cases[] = {
        {std::nullopt, "0000"}, {"", "0000"},      {"  ", "0000"},
        {"12", "0012"},         {"+7", "0007"},    {" 7700 ", "7700"},
        {"8888", "8888"},       {"10000", "0000"}, {"-1", "0000"},
        {"12a", "0000"},        {"1.5", "0000"},   {"99999999999999999999", "0000"},
    };
    for (const auto& [squawk, expected] : cases) {
        EXPECT_EQ(validate_and_pad_squawk_code(squawk), expected) << squawk.value_or("<none>");
    }
}

TEST(ParseCruiseAltitude, ReadsFeetAndFlightLevels) {
    EXPECT_EQ(parse_cruise_altitude("fl350").feet, 35000);
    EXPECT_EQ(parse_cruise_altitude(" 12000 ").feet, 12000);
    EXPECT_EQ(parse_cruise_altitude("FL-5").feet, -500);
    EXPECT_EQ(parse_cruise_altitude("FL 300").feet, 30000);
    auto bad_level = parse_cruise_altitude("FL3x0");
    EXPECT_FALSE(bad_level.feet);
    EXPECT_TRUE(bad_level.flight_level);
    auto bad_feet = parse_cruise_altitude("35k");
    EXPECT_FALSE(bad_feet.feet);
    EXPECT_FALSE(bad_feet.flight_level);
    EXPECT_FALSE(parse_cruise_altitude("99999999999").feet);
}

TEST(NormalizeServerUrl, AddsTheSchemeAndDropsTrailingSlashes) {
    EXPECT_EQ(normalize_server_url("tarvel.net//", "http://"), "http://tarvel.net");
    EXPECT_EQ(normalize_server_url("tarvel.net", "https://"), "https://tarvel.net");
    EXPECT_EQ(normalize_server_url("https://tarvel.net/", "http://"), "https://tarvel.net");
    EXPECT_EQ(normalize_server_url("HTTP://tarvel.net", "http://"), "http://HTTP://tarvel.net");
    EXPECT_EQ(normalize_server_url("tarvel.net/", ""), "tarvel.net");
}

}  // namespace
}  // namespace tarvel
