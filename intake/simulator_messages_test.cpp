#include "intake/simulator_messages.h"

#include <gtest/gtest.h>

#include "intake/utf8_check.h"

namespace tarvel {
namespace {

enum class Outcome { record, nothing, conversion_error };

struct XgpsCase {
    const char* name;
    std::string text;
    Outcome outcome;
    double longitude = 0, latitude = 0, altitude_ft = 0, track = 0, ground_speed_kt = 0;
};

// A datagram that reads as longitude 1, latitude 2, 3 m, track 4 and 5 m/s, in the units the
// record keeps (feet and knots).
XgpsCase one_to_five(const char* name, std::string text) {
    return {.name = name,
            .text = std::move(text),
            .outcome = Outcome::record,
            .longitude = 1,
            .latitude = 2,
            .altitude_ft = 3 * 3.28084,
            .track = 4,
            .ground_speed_kt = 5 * 1.944};
}

void PrintTo(const XgpsCase& c, std::ostream* out) {
    *out << c.name;
}

class XgpsTest : public ::testing::TestWithParam<XgpsCase> {};

TEST_P(XgpsTest, ReadsOrRejects) {
    const auto& c = GetParam();
    if (c.outcome == Outcome::conversion_error) {
        EXPECT_THROW(parse_udp_gps_data(c.text), FieldConversionError);
        return;
    }
    auto gps = parse_udp_gps_data(c.text);
    ASSERT_EQ(gps.has_value(), c.outcome == Outcome::record);
    if (!gps) {
        return;
    }
    EXPECT_DOUBLE_EQ(gps->longitude, c.longitude);
    EXPECT_DOUBLE_EQ(gps->latitude, c.latitude);
    EXPECT_DOUBLE_EQ(gps->altitude, c.altitude_ft);
    EXPECT_DOUBLE_EQ(gps->track, c.track);
    EXPECT_DOUBLE_EQ(gps->ground_speed, c.ground_speed_kt);
    EXPECT_EQ(gps->magnetic_track, 0.0);
    EXPECT_EQ(gps->indicated_air_speed, 0.0);
    EXPECT_EQ(gps->vertical_speed, 0.0);
    EXPECT_EQ(gps->source_type, DataSourceType::UDP);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, XgpsTest,
    ::testing::Values(
        XgpsCase{.name = "with_name",
                 .text = "XGPSAerofly FS 4,8.5,50.1,100,270.5,10",
                 .outcome = Outcome::record,
                 .longitude = 8.5,
                 .latitude = 50.1,
                 .altitude_ft = 328.084,
                 .track = 270.5,
                 .ground_speed_kt = 19.44},
        XgpsCase{.name = "without_name",
                 .text = "XGPS,-122.4,37.6,0,12,0",
                 .outcome = Outcome::record,
                 .longitude = -122.4,
                 .latitude = 37.6,
                 .altitude_ft = 0,
                 .track = 12,
                 .ground_speed_kt = 0},
        one_to_five("sixth_field_ignored", "XGPS,1,2,3,4,5,6"),
        one_to_five("line_end_ignored", "XGPS,1,2,3,4,5\r\n"),
        XgpsCase{.name = "placeholder", .text = "XGPS,0,0,0,90,0", .outcome = Outcome::nothing},
        XgpsCase{.name = "placeholder_written_otherwise",
                 .text = "XGPSsim,-0.0,0.00,0,90.0,0",
                 .outcome = Outcome::nothing},
        XgpsCase{.name = "track_off_placeholder",
                 .text = "XGPS,0,0,0,90.5,0",
                 .outcome = Outcome::record,
                 .longitude = 0,
                 .latitude = 0,
                 .altitude_ft = 0,
                 .track = 90.5,
                 .ground_speed_kt = 0},
        XgpsCase{.name = "zero_track",
                 .text = "XGPS,0,0,0,0,0",
                 .outcome = Outcome::record,
                 .longitude = 0,
                 .latitude = 0,
                 .altitude_ft = 0,
                 .track = 0,
                 .ground_speed_kt = 0},
        XgpsCase{.name = "leading_point_and_trailing_point",
                 .text = "XGPS,.5,5.,-.5,1,2",
                 .outcome = Outcome::record,
                 .longitude = 0.5,
                 .latitude = 5.0,
                 .altitude_ft = -0.5 * 3.28084,
                 .track = 1,
                 .ground_speed_kt = 2 * 1.944},
        XgpsCase{
            .name = "blank_after_comma", .text = "XGPS, 1,2,3,4,5", .outcome = Outcome::nothing},
        XgpsCase{.name = "four_fields", .text = "XGPS,1,2,3,4", .outcome = Outcome::nothing},
        XgpsCase{.name = "empty_field", .text = "XGPS,1,,3,4,5", .outcome = Outcome::nothing},
        one_to_five("letters_after_last_field_ignored", "XGPS,1,2,3,4,5abc"),
        XgpsCase{.name = "letter_in_inner_field",
                 .text = "XGPS,1,2a,3,4,5",
                 .outcome = Outcome::nothing},
        one_to_five("blank_after_last_field_ignored", "XGPS,1,2,3,4,5 x"),
        XgpsCase{.name = "no_comma", .text = "XGPS", .outcome = Outcome::nothing},
        XgpsCase{.name = "other_tag", .text = "XATT,1,2,3,4,5", .outcome = Outcome::nothing},
        XgpsCase{.name = "two_points",
                 .text = "XGPS,12.3.4,2,3,4,5",
                 .outcome = Outcome::conversion_error},
        XgpsCase{.name = "inner_minus",
                 .text = "XGPS,1,2,3-4,4,5",
                 .outcome = Outcome::conversion_error},
        XgpsCase{.name = "minus_alone_last",
                 .text = "XGPS,1,2,3,4,-",
                 .outcome = Outcome::conversion_error}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(XgpsTest, KeepsTheTrimmedTextAsRawMessage) {
    auto gps = parse_udp_gps_data("XGPS,1,2,3,4,5\n");
    ASSERT_TRUE(gps);
    EXPECT_EQ(gps->raw_message, "XGPS,1,2,3,4,5");
}

TEST(XgpsTest, ConversionErrorNamesTheField) {
    try {
        parse_udp_gps_data("XGPS,12.3.4,2,3,4,5");
        FAIL();
    } catch (const FieldConversionError& error) {
        EXPECT_NE(std::string(error.what()).find("12.3.4"), std::string::npos);
    }
}

struct FswidgetCase {
    const char* name;
    std::string text;
    bool record;
};

void PrintTo(const FswidgetCase& c, std::ostream* out) {
    *out << c.name;
}

class FswidgetTest : public ::testing::TestWithParam<FswidgetCase> {};

TEST_P(FswidgetTest, ReadsOrRejectsWithoutThrowing) {
    const auto& c = GetParam();
    std::optional<GPSData> gps;
    ASSERT_NO_THROW(gps = parse_fswidget_data(c.text));
    EXPECT_EQ(gps.has_value(), c.record);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FswidgetTest,
    ::testing::Values(FswidgetCase{"eight_fields", "50.1|8.5|3500|270|268|120|125|-500", true},
                      FswidgetCase{"nine_fields", "50.1|8.5|3500|270|268|120|125|-500|x", true},
                      FswidgetCase{"seven_fields", "50.1|8.5|3500|270|268|120|125", false},
                      FswidgetCase{"empty_field", "50.1||3500|270|268|120|125|-500", false},
                      FswidgetCase{"letter", "50.1|8.5|35a0|270|268|120|125|-500", false},
                      FswidgetCase{"letter_in_eighth", "50.1|8.5|3500|270|268|120|125|x", false},
                      FswidgetCase{"placeholder", "0|0|0|0|120|130|140|150", false},
                      FswidgetCase{"track_zero_with_latitude", "1|0|0|0|0|0|0|0", true},
                      FswidgetCase{"blanks_around_fields", " 50.1 | 8.5 |3500|270|0|0|0|0 ", true},
                      FswidgetCase{"exponent_and_sign", "+5e1|-8.5|3.5e3|270|0|0|0|0", true},
                      FswidgetCase{"not_a_number", "nan|8.5|3500|270|0|0|0|0", false},
                      FswidgetCase{"infinity", "50|inf|3500|270|0|0|0|0", false},
                      FswidgetCase{"empty", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FswidgetTest, TakesValuesAsSentAndCleansLineEnds) {
    auto gps = parse_fswidget_data(" 50.1|8.5|3500|270|268|120|125|-500\r\n");
    ASSERT_TRUE(gps);
    EXPECT_EQ(*gps, (GPSData{50.1, 8.5, 3500, 270, 268, 120, -500, 125,
                             "50.1|8.5|3500|270|268|120|125|-500", DataSourceType::FSWIDGET}));
}

TEST(AttitudeTest, ReadsAndRejects) {
    EXPECT_EQ(_parse_attitude_data("XATTAerofly,271.5,-2.5,10"),
              (AttitudeMessage{271.5, -2.5, 10}));
    EXPECT_EQ(_parse_attitude_data("XATT,1,2,3,4\n"), (AttitudeMessage{1, 2, 3}));
    EXPECT_EQ(_parse_attitude_data("XATT,1,2,3deg"), (AttitudeMessage{1, 2, 3}));
    EXPECT_FALSE(_parse_attitude_data("XATT,1,2"));
    EXPECT_FALSE(_parse_attitude_data("XATT,1x,2,3"));
    EXPECT_FALSE(_parse_attitude_data("XATT,1, 2,3"));
    EXPECT_THROW(_parse_attitude_data("XATT,1,2..,3"), FieldConversionError);
}

TEST(AircraftTest, ReadsWordFieldsAndRejectsOtherCharacters) {
    EXPECT_EQ(_parse_aircraft_data("XAIRCRAFTAerofly,id-1,A320,D-AIAB,DLH4_A,3c6444,LH400"),
              (AircraftMessage{"id-1", "A320", "D-AIAB", "DLH4_A", "3c6444", "LH400"}));
    EXPECT_EQ(_parse_aircraft_data("XAIRCRAFT,a,b,c,d,e,f,extra\n"),
              (AircraftMessage{"a", "b", "c", "d", "e", "f"}));
    EXPECT_FALSE(_parse_aircraft_data("XAIRCRAFT,a,b.c,c,d,e,f"));
    EXPECT_EQ(_parse_aircraft_data("XAIRCRAFT,a,b,c,d,e,f \r\n"),
              (AircraftMessage{"a", "b", "c", "d", "e", "f"}));
    EXPECT_FALSE(_parse_aircraft_data("XAIRCRAFT,a,b,c,d,e,f.g"));
    EXPECT_FALSE(_parse_aircraft_data("XAIRCRAFT,a,b,c,d,e,f g"));
    EXPECT_FALSE(_parse_aircraft_data("XAIRCRAFT,a,b c,c,d,e,f"));
    EXPECT_FALSE(_parse_aircraft_data("XAIRCRAFT,a,b,c,d,e"));
}

TEST(TrafficTest, ReadsNineFieldsKeepingInnerBlanksOfTheCallsign) {
    auto traffic =
        _parse_traffic_data("  XTRAFFICAerofly,3c6444,50.1,8.5,12000,-800,1,270.5,310,DLH 4AB \n");
    ASSERT_TRUE(traffic);
    EXPECT_EQ(*traffic,
              (TrafficMessage{"3c6444", 50.1, 8.5, 12000, -800, 1, 270.5, 310, "DLH 4AB"}));
    auto ground = _parse_traffic_data("XTRAFFIC,ab_1,1,2,3,4,0,5,6,X,more");
    ASSERT_TRUE(ground);
    EXPECT_EQ(ground->airborne_flag, 0);
    EXPECT_EQ(ground->callsign, "X");
}

TEST(TrafficTest, CallsignEndsAtItsFirstOtherCharacter) {
    auto traffic = _parse_traffic_data("XTRAFFIC,3c6444,50.1,8.5,12000,-800,1,270.5,310,DLH.123");
    ASSERT_TRUE(traffic);
    EXPECT_EQ(traffic->callsign, "DLH");
    auto speed = _parse_traffic_data("XTRAFFIC,3c6444,50.1,8.5,12000,-800,1,270.5,310kt,DLH");
    EXPECT_FALSE(speed);
}

TEST(TrafficTest, RejectsMalformedAndThrowsOnBadNumbers) {
    EXPECT_FALSE(_parse_traffic_data("XTRAFFIC,3c6444,50.1,8.5,12000,-800,2,270.5,310,DLH"));
    EXPECT_FALSE(_parse_traffic_data("XTRAFFIC,3c6444,50.1,8.5,12000,-800,11,270.5,310,DLH"));
    EXPECT_FALSE(_parse_traffic_data("XTRAFFIC,3c6444,50.1,8.5,12000,-800,1,270.5,310,"));
    EXPECT_FALSE(_parse_traffic_data("XTRAFFIC,3c.6444,50.1,8.5,12000,-800,1,270.5,310,DLH"));
    EXPECT_THROW(_parse_traffic_data("XTRAFFIC,3c6444,50.1,8-5,12000,-800,1,270.5,310,DLH"),
                 FieldConversionError);
}

TEST(Utf8CheckTest, AcceptsValidTextAndNamesTheFirstBadByte) {
    EXPECT_FALSE(utf8_error("XGPS,1,2,3,4,5"));
    EXPECT_FALSE(utf8_error("Gr\xc3\xbc\xc3\x9f \xe2\x82\xac \xf0\x9f\x9b\xa9"));
    for (std::string bad :
         {"\xff", "ab\xc3", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xe2\x82", "\x80"}) {
        EXPECT_TRUE(utf8_error(bad)) << testing::PrintToString(bad);
    }
    auto reason = utf8_error("ab\xff");
    ASSERT_TRUE(reason);
    EXPECT_NE(reason->find("0xff"), std::string::npos);
    EXPECT_NE(reason->find("position 2"), std::string::npos);
    EXPECT_THROW(require_utf8("\xfe"), Utf8Error);
}

}  // namespace
}  // namespace tarvel
