#include "tracker/window/stripe_settings.h"

#include <gtest/gtest.h>

namespace tarvel::kestrow {
namespace {

TEST(ReadNumber, AcceptsWhatUsersTypeAndRejectsTheRest) {
    EXPECT_EQ(read_number(" 300.0 "), 300.0);
    EXPECT_EQ(read_number("+5"), 5.0);
    EXPECT_EQ(read_number("-5"), -5.0);
    EXPECT_EQ(read_number(".5"), 0.5);
    EXPECT_EQ(read_number("1e3"), 1000.0);
    for (const char* text : {"", "abc", "52,5", "1.2.3", "+-5", "0x10", "12 km", "+"}) {
        EXPECT_FALSE(read_number(text).has_value()) << text;
    }
}

TEST(TrafficRadius, OutOfRangeAndUnreadableTextGiveTheLargestRadius) {
    struct Case {
        const char* text;
        double radius;
    };
    for (const Case& c :
         {Case{"", 12500.0}, Case{"0", 12500.0}, Case{"-5", 12500.0}, Case{"20000", 12500.0},
          Case{"abc", 12500.0}, Case{"inf", 12500.0}, Case{"nan", 12500.0}, Case{"12500", 12500.0},
          Case{"250.5", 250.5}, Case{" 300 ", 300.0}}) {
        EXPECT_EQ(read_traffic_radius(c.text), c.radius) << c.text;
    }
}

TEST(PollInterval, ShortIntervalsAreRaisedAndTheEntryRewritten) {
    EXPECT_EQ(read_poll_interval("0.2").seconds, 1.0);
    EXPECT_TRUE(read_poll_interval("0.2").rewrite_entry);
    EXPECT_EQ(read_poll_interval("-3").seconds, 1.0);
    EXPECT_EQ(read_poll_interval("abc").seconds, 2.0);
    EXPECT_FALSE(read_poll_interval("abc").rewrite_entry);
    EXPECT_EQ(read_poll_interval("").seconds, 2.0);
    EXPECT_EQ(read_poll_interval("nan").seconds, 2.0);
    EXPECT_EQ(read_poll_interval("5").seconds, 5.0);
    EXPECT_FALSE(read_poll_interval("1.0").rewrite_entry);
}

TEST(ObserverPosition, BothEntriesOrNoneAndInsideTheEarthsBounds) {
    struct Case {
        const char* lat;
        const char* lon;
        const char* error;  // empty: no error
        bool position;
    };
    for (const Case& c : {
             Case{"50.1", "", "", false},
             Case{"", "8.6", "", false},
             Case{"50.1", "8.6", "", true},
             Case{"90", "-180", "", true},
             Case{"-90", "180", "", true},
             Case{"91", "8", "Error: Latitude must be -90 to 90", false},
             Case{"50", "-181", "Error: Longitude must be -180 to 180", false},
             Case{"50,1", "8.6", "Error: Invalid lat/lon format", false},
             Case{"north", "8.6", "Error: Invalid lat/lon format", false},
             Case{"nan", "8.6", "Error: Invalid lat/lon format", false},
         }) {
        const ObserverReading reading = read_observer_position(c.lat, c.lon);
        EXPECT_EQ(reading.error.value_or(""), c.error) << c.lat << " " << c.lon;
        EXPECT_EQ(reading.lat.has_value() && reading.lon.has_value(), c.position)
            << c.lat << " " << c.lon;
    }
}

TEST(EmbeddedRadius, BoundsAndDisplayForm) {
    EXPECT_EQ(read_embedded_radius(" 300.0 "), 300.0);
    EXPECT_EQ(read_embedded_radius("20000"), 12500.0);
    EXPECT_EQ(read_embedded_radius(""), 12500.0);
    EXPECT_EQ(read_embedded_radius("0"), 12500.0);
    EXPECT_FALSE(read_embedded_radius("abc").has_value());
    EXPECT_FALSE(read_embedded_radius("inf").has_value());

    EXPECT_EQ(radius_display_text(12500.0), "12500");
    EXPECT_EQ(radius_display_text(300.0), "300");
    EXPECT_EQ(radius_display_text(250.5), "250.5");
    EXPECT_EQ(radius_display_text(0.1), "0.1");
}

}  // namespace
}  // namespace tarvel::kestrow
