#include "flight/ledger_csv_reader.h"

#include <gtest/gtest.h>

#include <sstream>

#include "flight/discord_hooks_module.h"

namespace tarvel {
namespace {

using Rows = std::vector<std::vector<std::string>>;

TEST(LedgerCsvReaderTest, ReadsBackWhatTheWriterWrote) {
    const Rows rows = {ledger_column_names(),
                       {"eddf", "LOWG", "a, \"b\"", "1:05", "line\r\nbreak", ""},
                       {"", "", "", "", "", "\""}};
    std::ostringstream out;
    for (const auto& row : rows) {
        write_ledger_csv_line(out, row);
    }
    EXPECT_EQ(read_ledger_csv_rows(out.str()), rows);
    EXPECT_EQ(read_ledger_csv_rows(""), Rows{});
    EXPECT_EQ(read_ledger_csv_rows("a,,b\n"), (Rows{{"a", "", "b"}}));
}

TEST(LedgerCsvReaderTest, TextCutShortOrOfAnotherFormIsRefused) {
    for (const char* text : {"a,b", "a,b\nc", "\"open\n", "a\"b\n", "\"a\"b\n", "\"a\"\"\n"}) {
        EXPECT_FALSE(read_ledger_csv_rows(text)) << text;
    }
}

}  // namespace
}  // namespace tarvel
