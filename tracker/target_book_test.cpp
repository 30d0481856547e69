#include "tracker/target_book.h"

#include <gtest/gtest.h>

#include <string>

namespace tarvel::kestrow {
namespace {

using Outcome = TargetBook::Outcome;

TEST(TargetInput, AcceptsWholeNumbersInsideEachRangeOnly) {
    struct Case {
        TargetKey key;
        const char* text;
        bool accepted;
        int value;
    };
    const Case cases[] = {
        {.key = TargetKey::ground_speed_kts, .text = "0", .accepted = true, .value = 0},
        {.key = TargetKey::ground_speed_kts, .text = " 1000 ", .accepted = true, .value = 1000},
        {.key = TargetKey::ground_speed_kts, .text = "+250", .accepted = true, .value = 250},
        {.key = TargetKey::ground_speed_kts, .text = "1001", .accepted = false, .value = 0},
        {.key = TargetKey::ground_speed_kts, .text = "-1", .accepted = false, .value = 0},
        {.key = TargetKey::ground_speed_kts, .text = "250.5", .accepted = false, .value = 0},
        {.key = TargetKey::ground_speed_kts, .text = "fast", .accepted = false, .value = 0},
        {.key = TargetKey::ground_speed_kts, .text = "nan", .accepted = false, .value = 0},
        {.key = TargetKey::ground_speed_kts, .text = "inf", .accepted = false, .value = 0},
        {.key = TargetKey::ground_speed_kts, .text = "1e3", .accepted = false, .value = 0},
        {.key = TargetKey::ground_speed_kts,
         .text = "99999999999999999999999",
         .accepted = false,
         .value = 0},
        {.key = TargetKey::heading_deg, .text = "360", .accepted = true, .value = 360},
        {.key = TargetKey::heading_deg, .text = "361", .accepted = false, .value = 0},
        {.key = TargetKey::vertical_speed_ft_min,
         .text = "-6000",
         .accepted = true,
         .value = -6000},
        {.key = TargetKey::vertical_speed_ft_min, .text = "6000", .accepted = true, .value = 6000},
        {.key = TargetKey::vertical_speed_ft_min, .text = "-6001", .accepted = false, .value = 0},
        {.key = TargetKey::altitude_ft, .text = "60000", .accepted = true, .value = 60000},
        {.key = TargetKey::altitude_ft, .text = "60001", .accepted = false, .value = 0},
        {.key = TargetKey::altitude_ft, .text = "-5", .accepted = false, .value = 0},
    };
    for (const Case& c : cases) {
        const TargetInput input = read_target_input(c.key, c.text);
        if (c.accepted) {
            EXPECT_EQ(input.kind, TargetInput::Kind::value) << c.text;
            EXPECT_EQ(input.value, c.value) << c.text;
        } else {
            EXPECT_EQ(input.kind, TargetInput::Kind::invalid) << c.text;
            EXPECT_FALSE(input.message.empty()) << c.text;
        }
    }
    EXPECT_EQ(read_target_input(TargetKey::heading_deg, "  ").kind, TargetInput::Kind::blank);
}

TEST(TargetInput, TheMessageNamesTheTargetAndItsRange) {
    EXPECT_EQ(read_target_input(TargetKey::ground_speed_kts, "1001").message,
              "Speed must be a whole number from 0 to 1000");
    EXPECT_EQ(read_target_input(TargetKey::heading_deg, "x").message,
              "Heading must be a whole number from 0 to 360");
    EXPECT_EQ(read_target_input(TargetKey::vertical_speed_ft_min, "1.5").message,
              "Vertical speed must be a whole number from -6000 to 6000");
    EXPECT_EQ(read_target_input(TargetKey::altitude_ft, "-5").message,
              "Altitude must be a whole number from 0 to 60000");
}

TEST(TargetBook, SetReplaceAndClearKeepARecordOnlyWhileItHoldsATarget) {
    ManualClock clock(1000.0);
    TargetBook book(clock);
    EXPECT_EQ(book.set_target("AAAAAA", TargetKey::ground_speed_kts, "250").outcome,
              Outcome::stored);
    EXPECT_EQ(book.target("AAAAAA", TargetKey::ground_speed_kts), 250);
    EXPECT_EQ(book.all().at("AAAAAA").set_timestamp, 1000.0);

    clock.advance(5.0);
    EXPECT_EQ(book.set_target("AAAAAA", TargetKey::altitude_ft, "8000").outcome, Outcome::stored);
    EXPECT_EQ(book.set_target("AAAAAA", TargetKey::ground_speed_kts, "260").outcome,
              Outcome::stored);
    EXPECT_EQ(book.target("AAAAAA", TargetKey::ground_speed_kts), 260);
    EXPECT_EQ(book.all().at("AAAAAA").set_timestamp, 1005.0);

    // A rejected text leaves what was set.
    const TargetBook::Result rejected =
        book.set_target("AAAAAA", TargetKey::ground_speed_kts, "1001");
    EXPECT_EQ(rejected.outcome, Outcome::rejected);
    EXPECT_EQ(rejected.message, "Speed must be a whole number from 0 to 1000");
    EXPECT_EQ(book.target("AAAAAA", TargetKey::ground_speed_kts), 260);

    EXPECT_EQ(book.set_target("AAAAAA", TargetKey::ground_speed_kts, " ").outcome,
              Outcome::removed);
    EXPECT_EQ(book.set_target("AAAAAA", TargetKey::ground_speed_kts, "").outcome,
              Outcome::unchanged);
    EXPECT_EQ(book.all().count("AAAAAA"), 1u);
    EXPECT_EQ(book.set_target("AAAAAA", TargetKey::altitude_ft, "").outcome, Outcome::removed);
    EXPECT_EQ(book.all().count("AAAAAA"), 0u);
    // Blank text for an aircraft without targets makes no record.
    EXPECT_EQ(book.set_target("BBBBBB", TargetKey::heading_deg, "").outcome, Outcome::unchanged);
    EXPECT_TRUE(book.all().empty());
}

TEST(TargetBook, ClearAllRemovesEveryAircraftsTargets) {
    TargetBook book;
    book.set_target("AAAAAA", TargetKey::heading_deg, "90");
    book.set_target("BBBBBB", TargetKey::vertical_speed_ft_min, "-500");
    book.clear_all();
    EXPECT_TRUE(book.all().empty());
    EXPECT_FALSE(book.has_target("BBBBBB", TargetKey::vertical_speed_ft_min));
}

}  // namespace
}  // namespace tarvel::kestrow
