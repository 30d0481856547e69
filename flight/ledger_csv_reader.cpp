#include "flight/ledger_csv_reader.h"

namespace tarvel {

std::optional<std::vector<std::vector<std::string>>> read_ledger_csv_rows(std::string_view text) {
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::string field;
        if (text[pos] == '"') {
            ++pos;
            for (;;) {
                if (pos >= text.size()) {
                    return std::nullopt;  // the quote is never closed
                }
                if (text[pos] == '"') {
                    if (pos + 1 < text.size() && text[pos + 1] == '"') {
                        field.push_back('"');
                        pos += 2;
                        continue;
                    }
                    ++pos;
                    break;
                }
                field.push_back(text[pos++]);
            }
        } else {
            while (pos < text.size() && text[pos] != ',' && text[pos] != '\n') {
                if (text[pos] == '"') {
                    return std::nullopt;
                }
                field.push_back(text[pos++]);
            }
        }
        if (pos >= text.size()) {
            return std::nullopt;  // the last row lacks its line feed
        }
        row.push_back(std::move(field));
        if (text[pos] == ',') {
            ++pos;
        } else if (text[pos] == '\n') {
            ++pos;
            rows.push_back(std::move(row));
            row.clear();
        } else {
            return std::nullopt;  // text after a closing quote
        }
    }
    return rows;
}

}  // namespace tarvel
