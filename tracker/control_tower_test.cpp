#include "tracker/control_tower.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/terminal_debug.h"

namespace tarvel::kestrow {
namespace {

AirTrafficData record(const std::string& callsign, const std::string& model,
                      const std::string& livery) {
    AirTrafficData data;
    data.icao_address = "3C4B26";
    data.callsign = callsign;
    data.airplane_model = model;
    data.airplane_livery = livery;
    return data;
}

class ControlTower : public ::testing::Test {
  protected:
    void SetUp() override {
        unsetenv(TERMINAL_DEBUG_ENV);
        reset_terminal_debug_for_testing();
        apply_cli_terminal_debug("kestrow");
    }
    void TearDown() override { reset_terminal_debug_for_testing(); }
};

TEST_F(ControlTower, CallsignModelAndLiveryRules) {
    struct Case {
        const char* callsign;
        const char* model;
        const char* livery;
        bool tower;
    };
    const std::vector<Case> cases = {
        {"atc_eddf", "eddf", "ground", true},
        {"  ATC_LOWW_TWR ", " LOWW ", " TOWER ", true},
        {"ATC_EDDF", "N/C", "NO DATA", false},
        {"ATC_EDDF", "N/A", "RED STRIPE", true},
        {"ATC_EDDF", "EDDFX", "EDDF", false},
        {"ATC_EDDF", "A1", "", false},
        {"ATC_EDDF", "EDDF", "", true},
        {"ATC_EDDF", "", "APPROACH", true},
        {"ATC_EDDF", "ED-F", "N/A", false},
        {"_ATC_", "LOWG", "", true},
        {"XATC_Y", "", "DELIVERY", true},
        {"DLH123", "EDDF", "TOWER", false},
        {"ATC-EDDF", "EDDF", "TOWER", false},
        {"N/A", "EDDF", "TOWER", false},
        {"", "EDDF", "TOWER", false},
        // The UDP feed's placeholder is not skipped: its livery counts as the function.
        {"ATC_EDDF", "N/B", "N/B", true},
        {"DLH123", "N/B", "N/B", false},
    };
    for (const Case& c : cases) {
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(is_control_tower(record(c.callsign, c.model, c.livery)), c.tower)
            << c.callsign << " / " << c.model << " / " << c.livery;
        ::testing::internal::GetCapturedStdout();
    }
}

TEST_F(ControlTower, ReasoningGoesToTheKestrowChannel) {
    ::testing::internal::CaptureStdout();
    is_control_tower(record("dlh123", "EDDF", "TOWER"));
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(
        out.find("[DEBUG KESTROW] Tower check: callsign='DLH123' model='EDDF' livery='TOWER'"),
        std::string::npos)
        << out;
    EXPECT_NE(
        out.find("[DEBUG KESTROW] \u2717 Not a control tower: No ATC indicator in callsign\n"),
        std::string::npos)
        << out;

    ::testing::internal::CaptureStdout();
    is_control_tower(record("ATC_EDDF", "eddf", "ground"));
    out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("\u2713 Control tower DETECTED: airport='EDDF' function='GROUND'"),
              std::string::npos)
        << out;
    for (size_t pos = 0; pos < out.size();) {
        EXPECT_EQ(out.compare(pos, 16, "[DEBUG KESTROW] "), 0) << out;
        pos = out.find('\n', pos) + 1;
    }

    apply_cli_terminal_debug("atc");
    ::testing::internal::CaptureStdout();
    EXPECT_TRUE(is_control_tower(record("ATC_EDDF", "eddf", "ground")));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

TEST_F(ControlTower, VerdictsAreJudgedAgainOnlyWhenTheRecordChanges) {
    ControlTowerVerdicts verdicts;
    AirTrafficData tower = record("ATC_EDDH", "EDDH", "TOWER");
    AirTrafficData plane = record("DLH123", "A320", "Lufthansa");
    plane.icao_address = "AAAAAA";
    ::testing::internal::CaptureStdout();
    EXPECT_TRUE(verdicts.is_control_tower(tower));
    EXPECT_FALSE(verdicts.is_control_tower(plane));
    const std::string first = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(first.find("Control tower DETECTED"), std::string::npos);
    EXPECT_NE(first.find("callsign='DLH123'"), std::string::npos);

    // The next refreshes bring the same records, moved: no line at all.
    tower.latitude = 53.6;
    plane.altitude_ft = 35000.0;
    ::testing::internal::CaptureStdout();
    for (int refresh = 0; refresh < 3; ++refresh) {
        EXPECT_TRUE(verdicts.is_control_tower(tower));
        EXPECT_FALSE(verdicts.is_control_tower(plane));
    }
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");

    // A controller who changes the function is judged anew.
    tower.airplane_livery = "GROUND";
    ::testing::internal::CaptureStdout();
    EXPECT_TRUE(verdicts.is_control_tower(tower));
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("function='GROUND'"),
              std::string::npos);
    EXPECT_EQ(verdicts.size(), 2u);
}

}  // namespace
}  // namespace tarvel::kestrow
