// The uplink client's rules for the squawk code and the route, as the panel applies them to
// what users type before any client exists.
#include <gtest/gtest.h>

#include "uplink/tarvel_client.h"

namespace tarvel {
namespace {

std::string squawk_applied(const std::optional<std::string>& squawk) {
    return TarvelClient::validate_and_pad_squawk_code(squawk);
}
std::string route_sent(const std::optional<std::string>& route) {
    return TarvelClient::sanitize_flightplan_route(route);
}

TEST(PanelUplinkRules, SquawkCodesArePaddedOrBecome0000) {
    const std::pair<std::optional<std::string>, std::string> cases[] = {
        {std::nullopt, "0000"},
        {"", "0000"},
        {"   ", "0000"},
        {"7", "0007"},
        {"12", "0012"},
        {"+7", "0007"},
        {" 7700 ", "7700"},
        {"8888", "8888"},
        {"0", "0000"},
        {"9999", "9999"},
        {"10000", "0000"},
        {"12345", "0000"},
        {"-1", "0000"},
        {"abc", "0000"},
        {"12a", "0000"},
        {"7.0", "0000"},
        {"99999999999999999999", "0000"},
    };
    for (const auto& [squawk, expected] : cases) {
        EXPECT_EQ(squawk_applied(squawk), expected) << squawk.value_or("(absent)");
    }
}

TEST(PanelUplinkRules, RoutesKeepLettersDigitsSpacePointsAndSlashes) {
    const std::pair<std::optional<std::string>, std::string> cases[] = {
        {std::nullopt, "NO DATA"},
        {"", "NO DATA"},
        {"!!! ,,, --", "NO DATA"},
        {"EDDF DCT LOWG!", "EDDF DCT LOWG"},
        {"  N0450F350 ANEKI1L, ANEKI Y163 NATOR-  ", "N0450F350 ANEKI1L ANEKI Y163 NATOR"},
        {"EDDF/25C SID.T\nLOWG", "EDDF/25C SID.T\nLOWG"},
        {"ÄÖÜ Москва 東京", "ÄÖÜ Москва 東京"},
    };
    for (const auto& [route, expected] : cases) {
        EXPECT_EQ(route_sent(route), expected) << route.value_or("(absent)");
    }
}

TEST(PanelUplinkRules, RoutesAreCutAt500Characters) {
    EXPECT_EQ(route_sent(std::string(600, 'A')), std::string(500, 'A'));
    // Characters, not bytes: 600 two-byte letters keep 500 whole letters.
    std::string umlauts;
    for (int i = 0; i < 600; ++i) {
        umlauts += "Ä";
    }
    const std::string kept = route_sent(umlauts);
    EXPECT_EQ(kept.size(), 1000u);
    // What is cut off is cut before cleaning, so removed punctuation does not make room.
    EXPECT_EQ(route_sent(std::string(499, 'A') + "!" + "BBBB"), std::string(499, 'A'));
}

}  // namespace
}  // namespace tarvel
