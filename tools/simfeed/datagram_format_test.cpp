#include "tools/simfeed/datagram_format.h"

#include <gtest/gtest.h>

#include <limits>

#include "tools/simfeed/test_messages.h"

namespace tarvel::simfeed {
namespace {

AircraftState sample_state() {
    AircraftState state;
    state.latitude_deg = 53.630389;
    state.longitude_deg = -9.988228;
    state.altitude_ft = 12345.6;
    state.track_deg = 36.75;
    state.magnetic_track_deg = 33.75;
    state.heading_deg = 36.75;
    state.ground_speed_kts = 287.4;
    state.indicated_airspeed_kts = 230.1;
    state.vertical_speed_ft_min = -1850;
    state.pitch_deg = -2.4;
    state.roll_deg = 0;
    return state;
}

TEST(DatagramFormat, PositionGoesOutInMetresAndMetresPerSecond) {
    const std::string text = format_xgps("Tarvel Simfeed", sample_state());
    EXPECT_EQ(text, "XGPSTarvel Simfeed,-9.988228,53.630389,3762.9,36.75,147.85");
    auto read = testing::read_xgps(text);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->name, "Tarvel Simfeed");
    EXPECT_NEAR(read->altitude_ft, 12345.6, 0.5);
    EXPECT_NEAR(read->ground_speed_kts, 287.4, 0.05);
    EXPECT_EQ(read->latitude_deg, 53.630389);
    EXPECT_EQ(read->longitude_deg, -9.988228);

    // Without a name the tag is followed by the comma at once.
    EXPECT_TRUE(testing::read_xgps(format_xgps("", sample_state())));
}

TEST(DatagramFormat, StandingStillIsExactlyZero) {
    AircraftState parked = sample_state();
    parked.ground_speed_kts = 0.0;
    parked.vertical_speed_ft_min = 0.0;
    auto read = testing::read_xgps(format_xgps("S", parked));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->ground_speed_kts, 0.0);
}

TEST(DatagramFormat, AttitudeIdentityAndTrafficReadBack) {
    auto attitude = testing::read_xatt(format_xatt("Sim", sample_state()));
    ASSERT_TRUE(attitude);
    EXPECT_EQ(*attitude, (std::vector<double>{36.75, -2.4, 0.0}));

    const std::string identity = format_xaircraft("Sim", AircraftIdentity{});
    EXPECT_EQ(identity, "XAIRCRAFTSim,1,A320,D-AXSF,TVL101,3C6A01,TV101");
    EXPECT_TRUE(testing::read_xaircraft(identity));

    TrafficReport traffic{"4B1805", 47.5, -179.25, 35000, -1200, true, 271.5, 455.3, "SWR 12"};
    const std::string text = format_xtraffic("Sim", traffic);
    EXPECT_EQ(text, "XTRAFFICSim,4B1805,47.500000,-179.250000,35000,-1200,1,271.5,455.3,SWR 12");
    auto read = testing::read_xtraffic(text);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->callsign, "SWR 12");
    EXPECT_EQ(read->airborne, 1);
    EXPECT_EQ(read->speed_kts, 455.3);

    traffic.airborne = false;
    EXPECT_EQ(testing::read_xtraffic(format_xtraffic("Sim", traffic))->airborne, 0);
}

TEST(DatagramFormat, FswidgetReplyHasEightFieldsInFeetAndKnots) {
    const std::string line = format_fswidget_reply(sample_state());
    EXPECT_EQ(line, "53.630389|-9.988228|12345.6|36.75|33.75|230.1|287.4|-1850\n");
    auto fields = testing::read_fswidget(line);
    ASSERT_TRUE(fields);
    EXPECT_EQ((*fields)[2], 12345.6);
    EXPECT_EQ((*fields)[6], 287.4);
}

TEST(DatagramFormat, NumbersNeverUseExponentsOrWords) {
    AircraftState odd = sample_state();
    odd.altitude_ft = std::numeric_limits<double>::quiet_NaN();
    odd.ground_speed_kts = 1e-12;
    odd.track_deg = 1e15;
    const std::string text = format_xgps("S", odd);
    EXPECT_EQ(text.find_first_of("eEnN", 4), std::string::npos) << text;
    EXPECT_TRUE(testing::read_xgps(text)) << text;
    EXPECT_TRUE(testing::read_fswidget(format_fswidget_reply(odd)));
}

TEST(DatagramFormat, FieldRulesOfTheTextFields) {
    EXPECT_TRUE(is_valid_simulator_name("Aerofly FS 4 (beta)"));
    EXPECT_TRUE(is_valid_simulator_name(""));
    EXPECT_FALSE(is_valid_simulator_name("a,b"));
    EXPECT_FALSE(is_valid_simulator_name("a\nb"));

    EXPECT_TRUE(is_valid_identity_field("D-AXSF_2"));
    EXPECT_FALSE(is_valid_identity_field(""));
    EXPECT_FALSE(is_valid_identity_field("A 320"));
    EXPECT_FALSE(is_valid_identity_field("A3.20"));

    EXPECT_TRUE(is_valid_traffic_callsign("SWR 12"));
    EXPECT_TRUE(is_valid_traffic_callsign("ATC_EDDH"));
    EXPECT_FALSE(is_valid_traffic_callsign(""));
    EXPECT_FALSE(is_valid_traffic_callsign("SWR,12"));
}

}  // namespace
}  // namespace tarvel::simfeed
