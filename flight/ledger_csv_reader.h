#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvel {

// Reads back what write_ledger_csv_line wrote: rows of comma-separated fields, each row ended
// by a line feed, a field in double quotes when it holds a comma, a quote, a carriage return or
// a line feed, inner quotes doubled. Nothing when the text is not of that form (a quote that is
// never closed, a quote inside an unquoted field, text after a closing quote, a last row
// without its line feed), so that a file cut short is never taken for a complete one.
std::optional<std::vector<std::vector<std::string>>> read_ledger_csv_rows(std::string_view text);

}  // namespace tarvel
