#include "flight/ledger_wip_recovery.h"

#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "flight/discord_hooks_module.h"
#include "flight/ledger_csv_reader.h"
#include "flight/random_uuid.h"
#include "support/locked_file.h"
#include "support/terminal_debug.h"
#include "support/text.h"

namespace tarvel {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view WIP_PREFIX = "WendraLedger_WIP_";
constexpr std::string_view WIP_SUFFIX = ".csv";

bool is_wip_name(const std::string& name) {
    return name.size() > WIP_PREFIX.size() + WIP_SUFFIX.size() && name.starts_with(WIP_PREFIX) &&
           name.ends_with(WIP_SUFFIX);
}

std::string header_text() {
    std::string text;
    const auto names = ledger_column_names();
    for (std::size_t i = 0; i < names.size(); ++i) {
        text += (i > 0 ? "," : "") + names[i];
    }
    return text + "\n";
}

enum class WipContent { header_only, finished_flight, unknown };

WipContent classify(const std::string& content, std::vector<std::string>& row) {
    const std::string header = header_text();
    // A header cut short (down to nothing) holds no flight either.
    if (content.size() <= header.size() && header.compare(0, content.size(), content) == 0) {
        return WipContent::header_only;
    }
    auto rows = read_ledger_csv_rows(content);
    if (!rows || rows->size() != 2 || (*rows)[0] != ledger_column_names() ||
        (*rows)[1].size() != ledger_column_names().size()) {
        return WipContent::unknown;
    }
    row = (*rows)[1];
    return WipContent::finished_flight;
}

void finish(LockedFile& file, const fs::path& dir, const fs::path& wip,
            const std::vector<std::string>& row) {
    const double landing_time = file.modified_time();
    fs::path final_path = dir / ledger_final_basename(row[0], row[1], landing_time);
    if (fs::exists(final_path)) {
        final_path = dir / ledger_final_basename(row[0], row[1], landing_time,
                                                 random_uuid4_hex().substr(0, 6));
    }
    // The run that wrote the row may have ended before the row reached the disk.
    file.sync();
    fs::rename(wip, final_path);
    sync_directory(dir);
    terminal_debug_print(CHANNEL_LEDGER,
                         "[DEBUG LEDGER] Finished WIP CSV left by an earlier run: " + wip.string() +
                             " → " + final_path.string());
}

void recover_one(const fs::path& dir, const fs::path& wip) {
    auto file = LockedFile::try_lock_existing(wip);
    if (!file) {
        terminal_debug_print(
            CHANNEL_LEDGER,
            "[DEBUG LEDGER] WIP CSV in use by a running program, left alone: " + wip.string());
        return;
    }
    std::vector<std::string> row;
    switch (classify(file->read_all(), row)) {
        case WipContent::header_only:
            fs::remove(wip);
            sync_directory(dir);
            terminal_debug_print(
                CHANNEL_LEDGER,
                "[DEBUG LEDGER] Removed WIP CSV left by an earlier run (header only): " +
                    wip.string());
            return;
        case WipContent::finished_flight:
            finish(*file, dir, wip, row);
            return;
        case WipContent::unknown:
            terminal_debug_print(
                CHANNEL_LEDGER,
                "[DEBUG LEDGER] WIP CSV left by an earlier run is not a logbook file, left as it "
                "is: " +
                    wip.string(),
                true);
            return;
    }
}

}  // namespace

void recover_ledger_wip_files(const fs::path& dir) {
    std::vector<fs::path> wips;
    try {
        for (const auto& entry : fs::directory_iterator(dir)) {
            std::error_code ec;
            if (entry.symlink_status(ec).type() == fs::file_type::regular &&
                is_wip_name(entry.path().filename().string())) {
                wips.push_back(entry.path());
            }
        }
    } catch (const std::exception& e) {
        terminal_debug_print(CHANNEL_LEDGER,
                             std::string("[DEBUG LEDGER] ERROR: could not look for WIP CSV files "
                                         "left by an earlier run: ") +
                                 e.what(),
                             true);
        return;
    }
    for (const auto& wip : wips) {
        try {
            recover_one(dir, wip);
        } catch (const std::exception& e) {
            terminal_debug_print(CHANNEL_LEDGER,
                                 "[DEBUG LEDGER] ERROR: could not finish or remove WIP CSV left "
                                 "by an earlier run (" +
                                     wip.string() + "): " + e.what(),
                                 true);
        }
    }
}

void recover_ledger_wip_files_once(const fs::path& dir) {
    static std::mutex mutex;
    static std::set<fs::path> done;
    std::error_code ec;
    fs::path key = fs::weakly_canonical(dir, ec);
    if (ec) {
        key = dir;
    }
    {
        std::lock_guard lock(mutex);
        if (!done.insert(key).second) {
            return;
        }
    }
    recover_ledger_wip_files(dir);
}

}  // namespace tarvel
