#include "support/terminal_debug.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <vector>

#include "support/config_utils.h"
#include "support/testing/temp_dir.h"

namespace tarvel {
namespace {

class TerminalDebugTest : public ::testing::Test {
  protected:
    void SetUp() override {
        unsetenv(TERMINAL_DEBUG_ENV);
        set_base_dir_for_testing(dir.path().string());
        reset_terminal_debug_for_testing();
    }
    void TearDown() override {
        unsetenv(TERMINAL_DEBUG_ENV);
        set_base_dir_for_testing(std::nullopt);
        reset_terminal_debug_for_testing();
    }

    // Which of the three channels print, as a string such as "atc,ledger".
    static std::string printed_channels() {
        ::testing::internal::CaptureStdout();
        terminal_debug_print("atc", "atc");
        terminal_debug_print("ledger", "ledger");
        terminal_debug_print("kestrow", "kestrow");
        std::string out = ::testing::internal::GetCapturedStdout();
        std::string joined;
        for (size_t pos = 0; pos < out.size();) {
            size_t end = out.find('\n', pos);
            if (!joined.empty()) {
                joined += ",";
            }
            joined += out.substr(pos, end - pos);
            pos = end + 1;
        }
        return joined;
    }

    testing::TempDir dir;
};

TEST(ParseSpec, ReadsWordsAndLists) {
    using S = std::set<std::string>;
    EXPECT_EQ(_parse_spec(""), std::nullopt);
    EXPECT_EQ(_parse_spec(" ALL "), std::nullopt);
    EXPECT_EQ(_parse_spec("on"), std::nullopt);
    EXPECT_EQ(_parse_spec("Silent"), S{});
    EXPECT_EQ(_parse_spec("0"), S{});
    EXPECT_EQ(_parse_spec("client"), S{"atc"});
    EXPECT_EQ(_parse_spec("ATC ; LEDGER"), (S{"atc", "ledger"}));
    EXPECT_EQ(_parse_spec("kestrow,,bogus"), S{"kestrow"});
    EXPECT_EQ(_parse_spec("ledgr"), std::nullopt);  // nothing valid left: everything shows
}

TEST_F(TerminalDebugTest, EveryChannelPrintsWithoutAnyFilter) {
    EXPECT_EQ(printed_channels(), "atc,ledger,kestrow");
}

TEST_F(TerminalDebugTest, CommandLineBeatsVariableBeatsConfiguration) {
    dir.write("pondro.json", R"({"terminal_debug": "ledger"})");
    EXPECT_EQ(printed_channels(), "ledger");
    setenv(TERMINAL_DEBUG_ENV, "kestrow", 1);
    EXPECT_EQ(printed_channels(), "kestrow");
    apply_cli_terminal_debug("atc");
    EXPECT_EQ(printed_channels(), "atc");
    apply_cli_terminal_debug("  ");  // a blank command-line filter is no override
    EXPECT_EQ(printed_channels(), "kestrow");
    apply_cli_terminal_debug("atc", /*quiet_terminal=*/true);
    EXPECT_EQ(printed_channels(), "");
}

TEST_F(TerminalDebugTest, AlwaysLinesPassEveryFilter) {
    apply_cli_terminal_debug("none");
    ::testing::internal::CaptureStdout();
    terminal_debug_print(" ATC ", "hidden");
    terminal_debug_print("atc", "shown", /*always=*/true);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "shown\n");
}

TEST_F(TerminalDebugTest, ConfigurationArraysAndScalars) {
    dir.write("pondro.json", R"({"terminal_debug": ["atc", " kestrow "]})");
    dir.write("tarvel.json", R"({"terminal_debug": "ledger"})");
    load_config_terminal_debug_spec();
    EXPECT_EQ(printed_channels(), "atc,kestrow");

    // An array of blanks gives no value, and the second file is not consulted.
    dir.write("pondro.json", R"({"terminal_debug": ["", " "]})");
    load_config_terminal_debug_spec();
    EXPECT_EQ(printed_channels(), "atc,ledger,kestrow");

    dir.write("pondro.json", R"({"terminal_debug": false})");
    load_config_terminal_debug_spec();
    EXPECT_EQ(printed_channels(), "");

    dir.write("pondro.json", R"({"terminal_debug": null})");
    load_config_terminal_debug_spec();
    EXPECT_EQ(printed_channels(), "ledger");
}

TEST_F(TerminalDebugTest, TheConfigurationIsReadOnceUntilReloaded) {
    dir.write("pondro.json", R"({"terminal_debug": "ledger"})");
    EXPECT_EQ(printed_channels(), "ledger");
    dir.write("pondro.json", R"({"terminal_debug": "atc"})");
    EXPECT_EQ(printed_channels(), "ledger");
    load_config_terminal_debug_spec();
    EXPECT_EQ(printed_channels(), "atc");
}

TEST_F(TerminalDebugTest, LinesFromManyThreadsStayWhole) {
    ::testing::internal::CaptureStdout();
    std::vector<std::thread> threads;
    const std::string line(200, 'x');
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 100; ++i) {
                terminal_debug_print("atc", line);
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    std::string out = ::testing::internal::GetCapturedStdout();
    size_t lines = 0;
    for (size_t pos = 0; pos < out.size(); ++lines) {
        size_t end = out.find('\n', pos);
        ASSERT_EQ(out.substr(pos, end - pos), line);
        pos = end + 1;
    }
    EXPECT_EQ(lines, 800u);
}

}  // namespace
}  // namespace tarvel
