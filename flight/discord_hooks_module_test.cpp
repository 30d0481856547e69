#include "flight/discord_hooks_module.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <sstream>

namespace tarvel {
namespace {

using ::testing::ElementsAre;

// Central European time with its summer rule, written out so that no zone database is needed:
// the ledger's times are local, and a zone away from UTC shows that they are.
void use_central_european_time() {
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    tzset();
}

// 2024-05-01 14:32:07 in Central European summer time (12:32:07 UTC).
constexpr double MAY_FIRST_1432 = 1714566727.0;

class LedgerFunctionsTest : public ::testing::Test {
  protected:
    void SetUp() override { use_central_european_time(); }
};

TEST_F(LedgerFunctionsTest, DurationIsWholeMinutesAsHoursAndMinutes) {
    struct Case {
        std::optional<std::string> departure;
        std::optional<std::string> arrival;
        const char* expected;
    };
    const Case cases[] = {
        {"2024-05-01 10:00:00", "2024-05-01 11:05:59", "1:05"},
        {"2024-05-01 10:00:00", "2024-05-01 10:00:59", "0:00"},
        {"2024-04-30 08:00:00", "2024-05-01 11:30:00", "27:30"},
        {"2024-05-01 00:00:00", "2024-05-02 01:30:00", "25:30"},
        {"2024-02-28 23:00:00", "2024-03-01 00:10:00", "25:10"},  // leap day in between
        {" 2024-05-01 10:00:00\t", "\n2024-05-01 10:09:00 ", "0:09"},
        {"2024-5-1 9:0:0", "2024-05-01 09:01:00", "0:01"},
        // The clock went forward an hour during the flight: the texts' difference counts.
        {"2024-03-31 01:30:00", "2024-03-31 03:30:00", "2:00"},
        {"2024-05-01 11:00:00", "2024-05-01 10:00:00", "0:00"},
        {"", "2024-05-01 11:00:00", "0:00"},
        {"   ", "2024-05-01 11:00:00", "0:00"},
        {std::nullopt, "2024-05-01 11:00:00", "0:00"},
        {"2024-05-01 10:00:00", "", "0:00"},
        {"2024-05-01 10:00:00", std::nullopt, "0:00"},
        {"2024-05-01T10:00:00", "2024-05-01 11:00:00", "0:00"},
        {"2024-05-01 10:00", "2024-05-01 11:00:00", "0:00"},
        {"2024-05-01 10:00:00 extra", "2024-05-01 11:00:00", "0:00"},
        {"2024-02-30 10:00:00", "2024-03-01 11:00:00", "0:00"},
        {"2024-05-01 24:00:00", "2024-05-02 11:00:00", "0:00"},
        {"yesterday", "today", "0:00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ledger_duration_hh_mm(c.departure, c.arrival), c.expected)
            << c.departure.value_or("(none)") << " -> " << c.arrival.value_or("(none)");
    }
}

TEST_F(LedgerFunctionsTest, DateComesFromTheArrivalOrElseToday) {
    ManualClock clock(MAY_FIRST_1432);
    EXPECT_EQ(ledger_date_from_arrival("2023-12-31 23:59:59", clock), "2023-12-31");
    EXPECT_EQ(ledger_date_from_arrival("  2024-1-2 03:04:05 ", clock), "2024-01-02");
    for (std::optional<std::string> unusable :
         {std::optional<std::string>(), std::optional<std::string>(""),
          std::optional<std::string>("  "), std::optional<std::string>("31.12.2023")}) {
        EXPECT_EQ(ledger_date_from_arrival(unusable, clock), "2024-05-01");
    }
    // 23:30 UTC on 30 April is already 1 May on the local clock.
    clock.set(1714519800.0);
    EXPECT_EQ(ledger_date_from_arrival(std::nullopt, clock), "2024-05-01");
}

TEST_F(LedgerFunctionsTest, RowHoldsTheSixColumnsInOrder) {
    ManualClock clock(MAY_FIRST_1432);
    EXPECT_THAT(ledger_column_names(), ElementsAre("departure", "arrival", "aircraft", "duration",
                                                   "date", "flight_number"));
    EXPECT_THAT(build_ledger_csv_row("eddf", "LOWG", "a320", "2024-05-01 10:00:00",
                                     "2024-05-01 11:05:59", "DLH123", clock),
                ElementsAre("eddf", "LOWG", "a320", "1:05", "2024-05-01", "DLH123"));
    EXPECT_THAT(build_ledger_csv_row(std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                     std::nullopt, std::nullopt, clock),
                ElementsAre("", "", "", "0:00", "2024-05-01", ""));
}

TEST_F(LedgerFunctionsTest, AircraftTokenIsTrimmedAndLowerCased) {
    EXPECT_EQ(sanitize_aircraft_token("  Cessna 172 "), "cessna 172");
    EXPECT_EQ(sanitize_aircraft_token("A320"), "a320");
    EXPECT_EQ(sanitize_aircraft_token(" \t "), "");
    EXPECT_EQ(sanitize_aircraft_token(std::nullopt), "");
}

TEST_F(LedgerFunctionsTest, FileNameTokensKeepOnlyFourLettersOrDigits) {
    struct Case {
        std::optional<std::string> code;
        const char* expected;
    };
    const Case cases[] = {
        {std::nullopt, "XXXX"},
        {"", "XXXX"},
        {"  eddf  ", "EDDF"},
        {"k-sfo", "KSFO"},
        {"LOWG1", "LOWG"},
        {"--", "XXXX"},
        {"ab", "AB"},
        {"   ", "XXXX"},
        // Typed codes that would leave the folder or break a Windows file name.
        {"../..", "XXXX"},
        {"..\\ED", "ED"},
        {"C:\\temp", "CTEM"},
        {"a/b", "AB"},
        {"<>:\"|?*", "XXXX"},
        {"ED\nDF", "EDDF"},
        {"\xc3\x9f\xc3\xa4", "XXXX"},  // non-ASCII letters
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sanitize_ledger_filename_token(c.code), c.expected) << c.code.value_or("(none)");
    }
}

TEST_F(LedgerFunctionsTest, FinalNameCarriesTheTokensAndTheLocalLandingTime) {
    EXPECT_EQ(ledger_final_basename("eddf", "LOWG", MAY_FIRST_1432),
              "WendraLedger_EDDF_LOWG_2024-05-01_143207.csv");
    EXPECT_EQ(ledger_final_basename(std::nullopt, "../x", MAY_FIRST_1432 + 0.9),
              "WendraLedger_XXXX_X_2024-05-01_143207.csv");
    EXPECT_EQ(ledger_final_basename("EDDF", "LOWG", MAY_FIRST_1432, std::string("a1b2c3")),
              "WendraLedger_EDDF_LOWG_2024-05-01_143207_a1b2c3.csv");
    EXPECT_EQ(ledger_wip_basename("0f1e2d3c"), "WendraLedger_WIP_0f1e2d3c.csv");
    EXPECT_EQ(format_ledger_time(MAY_FIRST_1432), "2024-05-01 14:32:07");
    // Winter: one hour from UTC instead of two.
    EXPECT_EQ(format_ledger_time(1704067200.0), "2024-01-01 01:00:00");
}

TEST_F(LedgerFunctionsTest, CsvLineQuotesOnlyWhereNeededAndEndsInALineFeed) {
    struct Case {
        std::vector<std::string> columns;
        const char* expected;
    };
    const Case cases[] = {
        {{"EDDF", "LOWG", "a320", "1:05", "2024-05-01", "DLH123"},
         "EDDF,LOWG,a320,1:05,2024-05-01,DLH123\n"},
        {{"Cessna 172, floats", "say \"hi\"", "it's"},
         "\"Cessna 172, floats\",\"say \"\"hi\"\"\",it's\n"},
        {{"two\nlines", "cr\r", ""}, "\"two\nlines\",\"cr\r\",\n"},
        {{"", ""}, ",\n"},
        {{"\xc3\xa4rger;tab\t"}, "\xc3\xa4rger;tab\t\n"},
    };
    for (const Case& c : cases) {
        std::ostringstream out;
        write_ledger_csv_line(out, c.columns);
        EXPECT_EQ(out.str(), c.expected);
    }
}

}  // namespace
}  // namespace tarvel
