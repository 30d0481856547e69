#pragma once

#include <filesystem>

namespace tarvel {

// Deals with the work-in-progress logbook files that an earlier run of any program of the
// suite left in `dir` when it ended without its stop (a crash, a kill, a power cut):
//   - a file holding the header and the flight's row is finished: moved to its final name, the
//     landing stamp taken from the file's last modification;
//   - a file holding only the header, or part of it, is removed: its flight never landed;
//   - a file that another running program holds (its flight goes on) is left alone;
//   - a file of any other form is left as it is and reported, so that nothing is thrown away
//     that might be a flight.
// Every outcome is printed on the "ledger" channel, failures always. Errors are reported and
// never thrown.
void recover_ledger_wip_files(const std::filesystem::path& dir);

// recover_ledger_wip_files, but only the first time it is called for `dir` in this process:
// the files of this run's own flights are never "left by an earlier run". Thread-safe.
void recover_ledger_wip_files_once(const std::filesystem::path& dir);

}  // namespace tarvel
