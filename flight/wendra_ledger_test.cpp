#include "flight/wendra_ledger.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <ctime>
#include <thread>

#ifndef _WIN32
#include "support/testing/child_process.h"
#endif

#include "flight/ledger_wip_recovery.h"
#include "support/config_utils.h"
#include "support/locked_file.h"
#include "support/terminal_debug.h"
#include "support/testing/temp_dir.h"

namespace tarvel {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

// 2024-05-01 10:00:00 and 11:05:59 in Central European summer time.
constexpr double DEPARTURE_1000 = 1714550400.0;
constexpr double LANDING_110559 = 1714554359.0;

const char* const HEADER = "departure,arrival,aircraft,duration,date,flight_number\n";

std::vector<std::string> files_in(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

size_t count_of(const std::string& text, const std::string& piece) {
    size_t n = 0;
    for (size_t pos = text.find(piece); pos != std::string::npos;
         pos = text.find(piece, pos + piece.size())) {
        ++n;
    }
    return n;
}

bool all_hex(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// `name` is `lead`, then `hex_digits` lower-case hexadecimal digits, then ".csv".
bool has_hex_form(const std::string& name, const std::string& lead, std::size_t hex_digits) {
    return name.size() == lead.size() + hex_digits + 4 && name.starts_with(lead) &&
           name.ends_with(".csv") &&
           all_hex(std::string_view(name).substr(lead.size(), hex_digits));
}

bool is_wip_name(const std::string& name) {
    return has_hex_form(name, "WendraLedger_WIP_", 8);
}

class WendraLedgerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
        tzset();
        unsetenv(TERMINAL_DEBUG_ENV);
        set_base_dir_for_testing(dir.path().string());
        reset_terminal_debug_for_testing();
    }
    void TearDown() override {
        reset_terminal_debug_for_testing();
        set_base_dir_for_testing(std::nullopt);
    }

    std::unique_ptr<aircraft> make_record(const std::string& departure = "eddf",
                                          const std::string& arrival = "LOWG",
                                          const std::string& callsign = "DLH123") {
        return std::make_unique<aircraft>(callsign, std::make_shared<const airport>(departure, 364),
                                          std::make_shared<const airport>(arrival, 1115), "", "",
                                          callsign, 24000);
    }

    // One position send as the uplink client does it: feed, remember the phase, step, fire.
    std::optional<std::string> send(WendraLedger& ledger, aircraft& record, double speed_kts,
                                    double altitude_ft) {
        record.set_speed(speed_kts);
        record.set_altitude(altitude_ft);
        std::string previous = record.get_state();
        auto result = record.aircraft_state_machine();
        ledger._fire_ledger_triggers(previous, result, record);
        clock.advance(1);
        return result;
    }

    void climb_out(WendraLedger& ledger, aircraft& record) {
        send(ledger, record, 0, 364);
        send(ledger, record, 15, 364);
        clock.set(DEPARTURE_1000);
        ASSERT_EQ(send(ledger, record, 95, 364), "departing");
        send(ledger, record, 150, 1000);
        ASSERT_EQ(send(ledger, record, 170, 1500), "airborne");
        ASSERT_EQ(send(ledger, record, 300, 22000), "cruising");
        ASSERT_EQ(send(ledger, record, 300, 20000), "descending");
    }

    void touch_down(WendraLedger& ledger, aircraft& record) {
        ASSERT_EQ(send(ledger, record, 160, 1700), "landed");
        send(ledger, record, 120, 1115);
        send(ledger, record, 10, 1115);
        ASSERT_EQ(send(ledger, record, 0, 1115), "ground");
    }

    testing::TempDir dir;
    ManualClock clock{DEPARTURE_1000 - 60};
};

TEST_F(WendraLedgerTest, OneFlightLeavesExactlyOneFinishedFile) {
    WendraLedger ledger(true, std::string("  A320 "), clock);
    auto record = make_record();
    ::testing::internal::CaptureStdout();

    climb_out(ledger, *record);
    auto mid_flight = files_in(dir.path());
    ASSERT_EQ(mid_flight.size(), 1u);
    EXPECT_TRUE(is_wip_name(mid_flight[0])) << mid_flight[0];
    EXPECT_EQ(testing::read_file(dir.path() / mid_flight[0]), HEADER);
    EXPECT_EQ(ledger.snapshot()._ledger_csv_temp_path, dir.path() / mid_flight[0]);
    EXPECT_EQ(record->departure_time, "2024-05-01 10:00:00");

    clock.set(LANDING_110559);
    touch_down(ledger, *record);
    std::string out = ::testing::internal::GetCapturedStdout();

    const std::string final_name = "WendraLedger_EDDF_LOWG_2024-05-01_110559.csv";
    EXPECT_THAT(files_in(dir.path()), ::testing::ElementsAre(final_name));
    std::string content = testing::read_file(dir.path() / final_name);
    EXPECT_EQ(content, std::string(HEADER) + "eddf,LOWG,a320,1:05,2024-05-01,DLH123\n");
    EXPECT_EQ(content.find('\r'), std::string::npos);
    EXPECT_EQ(record->arrival_time, "2024-05-01 11:05:59");
    EXPECT_EQ(ledger.snapshot()._ledger_csv_temp_path, std::nullopt);

    EXPECT_EQ(count_of(out, "Trigger: first departing tick → write CSV header (WIP)."), 1u);
    EXPECT_EQ(count_of(out, "Trigger: first landed tick → append row and rename CSV."), 1u);
    EXPECT_THAT(out, HasSubstr("[DEBUG LEDGER] WIP CSV created (header only): " +
                               (dir.path() / mid_flight[0]).string()));
    EXPECT_THAT(
        out, HasSubstr("[DEBUG LEDGER] Final CSV written: " + (dir.path() / final_name).string()));
    EXPECT_THAT(out, HasSubstr("[DEBUG LEDGER] Row data: ['eddf', 'LOWG', 'a320', '1:05', "
                               "'2024-05-01', 'DLH123']"));
    // A landing that rolls out to a stop is the normal end, not the "never landed" case.
    EXPECT_THAT(out, Not(HasSubstr("Warning: WIP CSV still open")));
    EXPECT_THAT(out, HasSubstr("[DEBUG LEDGER] sm_ret='departing' sm_state_before_tick='taxiing' "
                               "internal_now='departing' spd_kts=95.0 alt_ft=364 "
                               "arr_elev_ft=1115 land_band_top_msl_<=1738 "
                               "airborne_bridge_need_alt_below_cruise_floor=22000 "
                               "sent_dep_csv=False sent_land_csv=False wip_file=None "
                               "dep_t='2024-05-01 10:00:00' arr_t=''"));

    // The stop after a finished flight has nothing to remove.
    ::testing::internal::CaptureStdout();
    ledger._remove_unfinished_wip_on_stop();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(files_in(dir.path()).size(), 1u);
}

TEST_F(WendraLedgerTest, TriggersAlternateSoASecondFlightStartsANewFile) {
    WendraLedger ledger(true, std::string("a320"), clock);
    auto record = make_record();
    ::testing::internal::CaptureStdout();
    climb_out(ledger, *record);
    clock.set(LANDING_110559);
    touch_down(ledger, *record);
    // Sitting at the gate and further "landed"-free steps fire nothing.
    send(ledger, *record, 0, 1115);
    EXPECT_FALSE(ledger.snapshot().sent_departure_message);
    EXPECT_TRUE(ledger.snapshot().sent_arrival_message);

    clock.set(LANDING_110559 + 3600);
    ASSERT_EQ(send(ledger, *record, 20, 1115), "taxiing");
    ASSERT_EQ(send(ledger, *record, 90, 1115), "departing");
    EXPECT_TRUE(ledger.snapshot().sent_departure_message);
    EXPECT_FALSE(ledger.snapshot().sent_arrival_message);
    send(ledger, *record, 150, 2200);
    send(ledger, *record, 150, 1500);
    ASSERT_EQ(send(ledger, *record, 150, 1400), "landed");
    std::string out = ::testing::internal::GetCapturedStdout();

    auto names = files_in(dir.path());
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(count_of(out, "Trigger: first departing tick"), 2u);
    EXPECT_EQ(count_of(out, "Trigger: first landed tick"), 2u);
    // The record's times were stamped on the first flight and are not stamped again.
    EXPECT_THAT(testing::read_file(dir.path() / names[1]),
                HasSubstr("eddf,LOWG,a320,1:05,2024-05-01,DLH123\n"));
}

TEST_F(WendraLedgerTest, ConnectingAtSpeedStartsTheFileOnTheFirstStep) {
    WendraLedger ledger(true, std::string("a320"), clock);
    auto record = make_record();
    ::testing::internal::CaptureStdout();
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(send(ledger, *record, 130, 364), "departing");
    }
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(count_of(out, "Trigger: first departing tick"), 1u);
    EXPECT_EQ(files_in(dir.path()).size(), 1u);
}

TEST_F(WendraLedgerTest, TwoFlightsLandingInTheSameSecondGetDistinctFiles) {
    WendraLedger first(true, std::string("a320"), clock);
    WendraLedger second(true, std::string("b738"), clock);
    auto first_record = make_record("EDDF", "LOWG", "DLH1");
    auto second_record = make_record("EDDF", "LOWG", "DLH2");
    ::testing::internal::CaptureStdout();
    first._fire_ledger_triggers("taxiing", "departing", *first_record);
    second._fire_ledger_triggers("taxiing", "departing", *second_record);
    clock.set(LANDING_110559);
    first._fire_ledger_triggers("descending", "landed", *first_record);
    second._fire_ledger_triggers("descending", "landed", *second_record);
    ::testing::internal::GetCapturedStdout();

    auto names = files_in(dir.path());
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], "WendraLedger_EDDF_LOWG_2024-05-01_110559.csv");
    EXPECT_TRUE(has_hex_form(names[1], "WendraLedger_EDDF_LOWG_2024-05-01_110559_", 6)) << names[1];
    EXPECT_THAT(testing::read_file(dir.path() / names[0]), HasSubstr("DLH1\n"));
    EXPECT_THAT(testing::read_file(dir.path() / names[1]), HasSubstr("DLH2\n"));
}

TEST_F(WendraLedgerTest, StopRemovesAnUnfinishedFlightAndEndsTheExport) {
    WendraLedger ledger(true, std::string("a320"), clock);
    auto record = make_record();
    ::testing::internal::CaptureStdout();
    climb_out(ledger, *record);
    auto wip = *ledger.snapshot()._ledger_csv_temp_path;
    ASSERT_TRUE(fs::exists(wip));

    ledger._remove_unfinished_wip_on_stop();
    EXPECT_TRUE(files_in(dir.path()).empty());
    EXPECT_EQ(ledger.snapshot()._ledger_csv_temp_path, std::nullopt);

    // A send pass still under way while the client stops may reach a trigger: it must not
    // leave a new file behind.
    send(ledger, *record, 160, 1700);
    send(ledger, *record, 0, 1115);
    send(ledger, *record, 90, 364);
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_THAT(out, HasSubstr("[DEBUG LEDGER] Removed unfinished WIP on disconnect/stop: " +
                               wip.string()));
    EXPECT_THAT(out, HasSubstr("Skip finalize: no WIP path (nothing to finalize)"));
    EXPECT_TRUE(files_in(dir.path()).empty());
}

TEST_F(WendraLedgerTest, StopReportsAWipFileThatIsGoneOrCannotBeRemoved) {
    apply_cli_terminal_debug("none");
    {
        WendraLedger ledger(true, std::nullopt, clock);
        ledger._wendra_ledger_on_departing();
        auto wip = *ledger.snapshot()._ledger_csv_temp_path;
        fs::remove(wip);
        apply_cli_terminal_debug("ledger");
        ::testing::internal::CaptureStdout();
        ledger._remove_unfinished_wip_on_stop();
        EXPECT_EQ(
            ::testing::internal::GetCapturedStdout(),
            "[DEBUG LEDGER] WIP path was set but file missing on stop: " + wip.string() + "\n");
    }
    {
        apply_cli_terminal_debug("none");
        WendraLedger ledger(true, std::nullopt, clock);
        ledger._wendra_ledger_on_departing();
        auto wip = *ledger.snapshot()._ledger_csv_temp_path;
        // Something else put a folder with content where our file was.
        fs::remove(wip);
        fs::create_directories(wip / "inside");
        ::testing::internal::CaptureStdout();
        ledger._remove_unfinished_wip_on_stop();
        std::string out = ::testing::internal::GetCapturedStdout();
        EXPECT_THAT(
            out, HasSubstr("[DEBUG LEDGER] Could not remove WIP on stop (" + wip.string() + "): "));
        EXPECT_EQ(ledger.snapshot()._ledger_csv_temp_path, std::nullopt);
    }
}

TEST_F(WendraLedgerTest, MissingAirportsAreReportedOncePerClient) {
    WendraLedger ledger(true, std::nullopt, clock);
    WendraLedger silent(false, std::nullopt, clock);
    ::testing::internal::CaptureStdout();
    for (int i = 0; i < 3; ++i) {
        ledger._warn_airports_missing();
        silent._warn_airports_missing();
    }
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out,
              "[DEBUG LEDGER] Ledger enabled but departure/arrival airports missing in flight "
              "plan; no internal state machine / CSV hooks running.\n");
    EXPECT_TRUE(ledger.snapshot()._ledger_warned_missing_airports);
    EXPECT_FALSE(silent.snapshot()._ledger_warned_missing_airports);
    EXPECT_TRUE(files_in(dir.path()).empty());
}

TEST_F(WendraLedgerTest, WithTheExportOffOnlyTheTimesAreStamped) {
    WendraLedger ledger(false, std::string("a320"), clock);
    auto record = make_record();
    ::testing::internal::CaptureStdout();
    ledger._print_export_enabled_line();
    climb_out(ledger, *record);
    clock.set(LANDING_110559);
    touch_down(ledger, *record);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(files_in(dir.path()).empty());
    EXPECT_EQ(record->departure_time, "2024-05-01 10:00:00");
    EXPECT_EQ(record->arrival_time, "2024-05-01 11:05:59");
}

TEST_F(WendraLedgerTest, StartLineNamesTheProgramFolder) {
    WendraLedger ledger(true, std::nullopt, clock);
    EXPECT_EQ(ledger.base_dir(), dir.path());
    ::testing::internal::CaptureStdout();
    ledger._print_export_enabled_line();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "[DEBUG LEDGER] Wendra Ledger export enabled; CSV directory: " + dir.path().string() +
                  "\n");
}

TEST_F(WendraLedgerTest, GroundWithAnOpenFileWarnsOnceAndKeepsTheFile) {
    WendraLedger ledger(true, std::string("a320"), clock);
    auto record = make_record();
    ::testing::internal::CaptureStdout();
    // Rejected take-off: departing, then back to a stop, twice.
    send(ledger, *record, 90, 364);
    send(ledger, *record, 0, 364);
    send(ledger, *record, 30, 364);
    send(ledger, *record, 0, 364);
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(count_of(out,
                       "[DEBUG LEDGER] Warning: WIP CSV still open but state went to ground "
                       "(prev='departing')"),
              1u);
    EXPECT_EQ(count_of(out, "Warning: WIP CSV still open"), 1u);
    EXPECT_TRUE(ledger.snapshot()._ledger_warned_wip_cleared_by_ground);
    auto names = files_in(dir.path());
    ASSERT_EQ(names.size(), 1u);
    EXPECT_TRUE(is_wip_name(names[0]));
}

TEST_F(WendraLedgerTest, LandingWithoutAnOpenFileOnlySkips) {
    WendraLedger ledger(true, std::nullopt, clock);
    auto record = make_record();
    ::testing::internal::CaptureStdout();
    ledger._fire_ledger_triggers("descending", "landed", *record);
    ledger._fire_ledger_triggers("landed", "landed", *record);
    ledger._wendra_ledger_on_departing();
    ledger._wendra_ledger_on_landed(nullptr);
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(count_of(out, "[DEBUG LEDGER] Skip finalize: no WIP path (nothing to finalize)"), 1u);
    EXPECT_EQ(count_of(out, "Trigger: first landed tick"), 1u);
    EXPECT_THAT(out, HasSubstr("[DEBUG LEDGER] Skip finalize: no aircraft_status_obj"));
    EXPECT_TRUE(ledger.snapshot().sent_arrival_message);
    // Without a record the open file is forgotten, not finished.
    EXPECT_EQ(ledger.snapshot()._ledger_csv_temp_path, std::nullopt);
}

TEST_F(WendraLedgerTest, BlankModelAndDelimitersInFields) {
    WendraLedger ledger(true, std::string("   "), clock);
    auto record = make_record("eddf", "LOWG", "Smith, J");
    ::testing::internal::CaptureStdout();
    ledger._fire_ledger_triggers("taxiing", "departing", *record);
    ledger._fire_ledger_triggers("descending", "landed", *record);
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_THAT(out, HasSubstr("[DEBUG LEDGER] WARNING: airplane_model empty → CSV aircraft "
                               "column will be blank."));
    auto names = files_in(dir.path());
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(testing::read_file(dir.path() / names[0]),
              std::string(HEADER) + "eddf,LOWG,,0:00,2024-05-01,\"Smith, J\"\n");
}

TEST_F(WendraLedgerTest, HostileAirportCodesStayInTheFolder) {
    WendraLedger ledger(true, std::string("a320"), clock);
    auto record = make_record("..\\..\\x", "a/../b:*?");
    ::testing::internal::CaptureStdout();
    ledger._fire_ledger_triggers("taxiing", "departing", *record);
    clock.set(LANDING_110559);
    ledger._fire_ledger_triggers("descending", "landed", *record);
    ::testing::internal::GetCapturedStdout();
    EXPECT_THAT(files_in(dir.path()),
                ::testing::ElementsAre("WendraLedger_X_AB_2024-05-01_110559.csv"));
}

TEST_F(WendraLedgerTest, FailuresAreShownEvenWithTheLedgerChannelFilteredOut) {
    apply_cli_terminal_debug("none");
    // The folder for the files does not exist: nothing can be created.
    {
        WendraLedger ledger(true, std::string("a320"), clock, dir.path() / "missing");
        auto record = make_record();
        ::testing::internal::CaptureStdout();
        ledger._fire_ledger_triggers("taxiing", "departing", *record);
        ledger._fire_ledger_triggers("descending", "landed", *record);
        std::string out = ::testing::internal::GetCapturedStdout();
        EXPECT_THAT(out, HasSubstr("[DEBUG LEDGER] ERROR: could not create temp CSV: "));
        EXPECT_THAT(out, Not(HasSubstr("Trigger:")));
        EXPECT_EQ(ledger.snapshot()._ledger_csv_temp_path, std::nullopt);
        EXPECT_TRUE(files_in(dir.path()).empty());
    }
    // The row cannot be appended: the error and the row itself are shown, and the stop cleans up.
    {
        WendraLedger ledger(true, std::string("a320"), clock);
        auto record = make_record();
        ledger._fire_ledger_triggers("taxiing", "departing", *record);
        auto wip = *ledger.snapshot()._ledger_csv_temp_path;
        fs::remove(wip);
        fs::create_directory(wip);
        ::testing::internal::CaptureStdout();
        ledger._fire_ledger_triggers("descending", "landed", *record);
        std::string out = ::testing::internal::GetCapturedStdout();
        EXPECT_THAT(out, HasSubstr("[DEBUG LEDGER] ERROR: could not finalize CSV (" + wip.string() +
                                   " → disk): "));
        EXPECT_THAT(out, HasSubstr("Row data not written: ['eddf', 'LOWG', 'a320'"));
        EXPECT_EQ(ledger.snapshot()._ledger_csv_temp_path, wip);
        ledger._remove_unfinished_wip_on_stop();
        EXPECT_TRUE(files_in(dir.path()).empty());
    }
    // The row is on disk but the final name cannot be used: the finished flight is kept.
    {
        clock.set(LANDING_110559);
        const fs::path blocked = dir.path() / "WendraLedger_EDDF_LOWG_2024-05-01_110559.csv";
        fs::create_symlink(blocked.filename(), blocked);  // a link to itself: unusable
        WendraLedger ledger(true, std::string("a320"), clock);
        auto record = make_record();
        ledger._fire_ledger_triggers("taxiing", "departing", *record);
        auto wip = *ledger.snapshot()._ledger_csv_temp_path;
        ::testing::internal::CaptureStdout();
        ledger._fire_ledger_triggers("descending", "landed", *record);
        std::string out = ::testing::internal::GetCapturedStdout();
        EXPECT_THAT(out, HasSubstr("[DEBUG LEDGER] ERROR: could not finalize CSV (" + wip.string() +
                                   " → disk): "));
        EXPECT_THAT(out, HasSubstr("The finished flight is kept in " + wip.string()));
        ledger._remove_unfinished_wip_on_stop();
        EXPECT_EQ(testing::read_file(wip),
                  std::string(HEADER) + "eddf,LOWG,a320,0:00,2024-05-01,DLH123\n");
        fs::remove(blocked);
    }
}

// The send thread keeps flying short flights while another thread stops the ledger at a varying
// moment. Whatever the moment, the folder must end up with finished files only: a removal that
// fell between the append and the rename, or a file created after the removal, would show.
TEST_F(WendraLedgerTest, StopNeverInterleavesWithTheHooks) {
    apply_cli_terminal_debug("none");
    for (int round = 0; round < 40; ++round) {
        fs::path folder = dir.path() / std::to_string(round);
        fs::create_directory(folder);
        WendraLedger ledger(true, std::string("a320"), clock, folder);
        std::atomic<int> hooks{0};
        std::atomic<bool> stop_sending{false};

        std::thread send_thread([&] {
            auto record = make_record();
            while (!stop_sending.load()) {
                ledger._fire_ledger_triggers("taxiing", "departing", *record);
                hooks.fetch_add(1);
                clock.advance(1);
                ledger._fire_ledger_triggers("descending", "landed", *record);
                hooks.fetch_add(1);
            }
        });
        while (hooks.load() < round % 7) {
            std::this_thread::yield();
        }
        ::testing::internal::CaptureStdout();
        ledger._remove_unfinished_wip_on_stop();
        size_t files_at_stop = files_in(folder).size();
        int hooks_at_stop = hooks.load();
        while (hooks.load() < hooks_at_stop + 6) {
            std::this_thread::yield();
        }
        stop_sending = true;
        send_thread.join();
        std::string errors = ::testing::internal::GetCapturedStdout();

        EXPECT_EQ(errors, "") << "round " << round;
        auto names = files_in(folder);
        EXPECT_EQ(names.size(), files_at_stop) << "round " << round;
        for (const auto& name : names) {
            EXPECT_FALSE(is_wip_name(name)) << "round " << round;
            std::string content = testing::read_file(folder / name);
            EXPECT_EQ(count_of(content, "\n"), 2u) << name;
            EXPECT_EQ(content.rfind(HEADER, 0), 0u) << name;
        }
    }
}

// A WIP file as a run that ended without its stop left it, last written at `modified`.
fs::path leave_wip(const testing::TempDir& dir, const std::string& id, const std::string& content,
                   double modified) {
    fs::path path = dir.write("WendraLedger_WIP_" + id + ".csv", content);
    auto since_epoch = std::chrono::duration_cast<std::chrono::system_clock::duration>(
        std::chrono::duration<double>(modified));
    fs::last_write_time(path, std::chrono::file_clock::from_sys(
                                  std::chrono::system_clock::time_point(since_epoch)));
    return path;
}

TEST_F(WendraLedgerTest, LeftoverWipFilesAreFinishedOrRemovedAtTheFirstStart) {
    const std::string row = "eddf,LOWG,a320,1:05,2024-05-01,DLH123\n";
    leave_wip(dir, "0000000a", std::string(HEADER) + row, LANDING_110559);
    leave_wip(dir, "0000000b", std::string(HEADER) + "k-sfo,\"x,y\",,0:10,2024-05-01,\"\"\"\"\n",
              LANDING_110559 + 1);
    // The same airports in the same second as the first: the name gets the suffix.
    leave_wip(dir, "0000000c", std::string(HEADER) + row, LANDING_110559);
    leave_wip(dir, "0000000d", HEADER, LANDING_110559);
    leave_wip(dir, "0000000e", "departure,arr", LANDING_110559);
    leave_wip(dir, "0000000f", "", LANDING_110559);
    leave_wip(dir, "00000010", "not a logbook\n", LANDING_110559);
    leave_wip(dir, "00000011", std::string(HEADER) + "eddf,LOWG,a3", LANDING_110559);
    dir.write("WendraLedger_EDDF_LOWG_2024-05-01_090000.csv", std::string(HEADER) + row);
    dir.write("other.csv", HEADER);

    apply_cli_terminal_debug("none");
    ::testing::internal::CaptureStdout();
    WendraLedger ledger(true, std::string("a320"), clock);
    ledger._print_export_enabled_line();
    std::string out = ::testing::internal::GetCapturedStdout();

    auto names = files_in(dir.path());
    ASSERT_EQ(names.size(), 7u) << ::testing::PrintToString(names);
    EXPECT_EQ(names[0], "WendraLedger_EDDF_LOWG_2024-05-01_090000.csv");
    EXPECT_EQ(names[1], "WendraLedger_EDDF_LOWG_2024-05-01_110559.csv");
    EXPECT_TRUE(has_hex_form(names[2], "WendraLedger_EDDF_LOWG_2024-05-01_110559_", 6)) << names[2];
    EXPECT_EQ(names[3], "WendraLedger_KSFO_XY_2024-05-01_110600.csv");
    EXPECT_EQ(names[4], "WendraLedger_WIP_00000010.csv");
    EXPECT_EQ(names[5], "WendraLedger_WIP_00000011.csv");
    EXPECT_EQ(names[6], "other.csv");
    EXPECT_EQ(testing::read_file(dir.path() / names[1]), std::string(HEADER) + row);
    EXPECT_EQ(testing::read_file(dir.path() / names[2]), std::string(HEADER) + row);
    // What is not a logbook file is kept and named even with the channel filtered out.
    EXPECT_THAT(out, HasSubstr("left as it is: " +
                               (dir.path() / "WendraLedger_WIP_00000010.csv").string()));
    EXPECT_THAT(out, HasSubstr("left as it is: " +
                               (dir.path() / "WendraLedger_WIP_00000011.csv").string()));
    EXPECT_THAT(out, Not(HasSubstr("Finished WIP")));

    // Only the first start in a run looks: a second ledger leaves a new leftover alone.
    leave_wip(dir, "00000012", HEADER, LANDING_110559);
    WendraLedger second(true, std::string("a320"), clock);
    second._print_export_enabled_line();
    EXPECT_TRUE(fs::exists(dir.path() / "WendraLedger_WIP_00000012.csv"));
}

TEST_F(WendraLedgerTest, AFlightUnderWayIsNeverTouchedByAnotherProgramsStart) {
    WendraLedger ledger(true, std::string("a320"), clock);
    auto record = make_record();
    ::testing::internal::CaptureStdout();
    climb_out(ledger, *record);
    const fs::path wip = *ledger.snapshot()._ledger_csv_temp_path;

    // Another program of the suite starts its logbook in the same folder.
    recover_ledger_wip_files(dir.path());
    EXPECT_EQ(testing::read_file(wip), HEADER);

    clock.set(LANDING_110559);
    touch_down(ledger, *record);
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_THAT(out, HasSubstr("WIP CSV in use by a running program, left alone: " + wip.string()));
    EXPECT_THAT(files_in(dir.path()),
                ::testing::ElementsAre("WendraLedger_EDDF_LOWG_2024-05-01_110559.csv"));
    // Finished, the file is free: nothing holds a final file.
    EXPECT_TRUE(
        LockedFile::try_lock_existing(dir.path() / "WendraLedger_EDDF_LOWG_2024-05-01_110559.csv"));
}

TEST_F(WendraLedgerTest, AFailedRenameLeavesTheFinishedFlightForTheNextStart) {
    clock.set(LANDING_110559);
    const fs::path blocked = dir.path() / "WendraLedger_EDDF_LOWG_2024-05-01_110559.csv";
    fs::create_symlink(blocked.filename(), blocked);  // a link to itself: unusable
    apply_cli_terminal_debug("none");
    fs::path wip;
    {
        WendraLedger ledger(true, std::string("a320"), clock);
        auto record = make_record();
        ledger._fire_ledger_triggers("taxiing", "departing", *record);
        wip = *ledger.snapshot()._ledger_csv_temp_path;
        ::testing::internal::CaptureStdout();
        ledger._fire_ledger_triggers("descending", "landed", *record);
        ::testing::internal::GetCapturedStdout();
        ledger._remove_unfinished_wip_on_stop();
    }
    fs::remove(blocked);
    ::testing::internal::CaptureStdout();
    recover_ledger_wip_files(dir.path());
    ::testing::internal::GetCapturedStdout();
    auto names = files_in(dir.path());
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].rfind("WendraLedger_EDDF_LOWG_", 0), 0u) << names[0];
    EXPECT_EQ(testing::read_file(dir.path() / names[0]),
              std::string(HEADER) + "eddf,LOWG,a320,0:00,2024-05-01,DLH123\n");
}

#ifndef _WIN32
TEST_F(WendraLedgerTest, TheFlightOfAKilledProgramIsLeftAloneUntilItIsGone) {
    // Static: the child keeps its flight open until it is killed.
    testing::HoldingChild child([&] {
        apply_cli_terminal_debug("none");
        static WendraLedger ledger(true, std::string("a320"), clock);
        ledger._wendra_ledger_on_departing();
    });
    ASSERT_TRUE(child.holding());
    auto names = files_in(dir.path());
    ASSERT_EQ(names.size(), 1u);
    ASSERT_TRUE(is_wip_name(names[0]));

    ::testing::internal::CaptureStdout();
    recover_ledger_wip_files(dir.path());
    EXPECT_EQ(files_in(dir.path()), names);
    ASSERT_TRUE(child.kill());
    recover_ledger_wip_files(dir.path());
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(files_in(dir.path()).empty());
    EXPECT_THAT(out, HasSubstr("[DEBUG LEDGER] Removed WIP CSV left by an earlier run (header "
                               "only): " +
                               (dir.path() / names[0]).string()));
}
#endif

}  // namespace
}  // namespace tarvel
