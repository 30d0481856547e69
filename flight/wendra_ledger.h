#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "flight/aircraft_status.h"
#include "support/clock.h"
#include "support/locked_file.h"

namespace tarvel {

// The logbook fields of one uplink connection, as one consistent copy.
struct WendraLedgerState {
    // Full path of the current work-in-progress file, if any.
    std::optional<std::filesystem::path> _ledger_csv_temp_path;
    // The "airports missing" line was printed (once per client).
    bool _ledger_warned_missing_airports = false;
    // The "state went to ground" warning was printed for the current WIP file.
    bool _ledger_warned_wip_cleared_by_ground = false;
    // The departure trigger fired for the current flight.
    bool sent_departure_message = false;
    // The landing trigger fired for the current flight.
    bool sent_arrival_message = false;
};

// The Wendra Ledger logbook export of one uplink connection: at the first "departing" step it
// creates a work-in-progress CSV with the header, at the first "landed" step it appends the
// flight's row and moves the file to its final name, and at stop it deletes a file that never
// got finished. The uplink client owns one and calls it.
//
// Crash safety: the WIP file stays open and locked from its creation until it is finished or
// removed, so that no other program of the suite takes it for one left behind; every write is
// on the disk before the rename, and the folder after it. WIP files that an earlier run left
// are finished or removed when the export is first announced (see ledger_wip_recovery.h).
//
// Threads: the uplink's send thread calls _warn_airports_missing, _fire_ledger_triggers and the
// two hooks; the thread that stops the client calls _remove_unfinished_wip_on_stop; any thread
// may call snapshot. All logbook fields and every file operation are guarded by one lock
// (`_ledger_lock`), held across each whole hook and across the removal, so a removal never
// falls between the append and the rename of a landing. After the removal the ledger creates
// no further files, so a send pass still running while the client stops leaves nothing behind.
class WendraLedger {
  public:
    // `airplane_model` feeds the aircraft column; `clock` stamps the times and names the final
    // file; `base_dir` is the folder for the files (the program's folder when not given).
    WendraLedger(bool wendra_ledger_export, std::optional<std::string> airplane_model,
                 Clock& clock = system_clock(),
                 std::optional<std::filesystem::path> base_dir = std::nullopt);
    WendraLedger(const WendraLedger&) = delete;
    WendraLedger& operator=(const WendraLedger&) = delete;

    bool wendra_ledger_export() const { return wendra_ledger_export_; }
    const std::filesystem::path& base_dir() const { return base_dir_; }

    // Prints the export's start line when the export is on, then, the first time in this
    // process for this folder, finishes or removes the WIP files an earlier run left there. The
    // client's constructor calls it after its own lines.
    void _print_export_enabled_line() const;

    // For a send attempt without both airport codes: prints, once per client and only when the
    // export is on, that no phase machine or CSV hooks run.
    void _warn_airports_missing();

    // After one phase step on `record`: stamps the departure time at "departing" and the arrival
    // time at "landed" when still blank (export on or off), then, with the export on, prints the
    // diagnostic line and fires at most one trigger: the first "departing" creates the WIP file,
    // the first "landed" finishes it, and a drop to "ground" with a WIP file open warns once.
    // `result` is the step's return (nothing fires for no value); `previous_phase` is
    // get_state() read before the step.
    void _fire_ledger_triggers(const std::string& previous_phase,
                               const std::optional<std::string>& result, aircraft& record);

    // Creates a fresh WIP file holding the header row and remembers its path; reports a failure
    // (always shown) and forgets the path.
    void _wendra_ledger_on_departing();

    // Appends the flight's row from `record` (nothing when the client has no record yet) to the
    // WIP file and renames it to its final name; reports a failure, always shown.
    void _wendra_ledger_on_landed(const aircraft* record);

    // For the client's stop: deletes a WIP file that is still open, forgets its path, and makes
    // every later hook a no-op. Waits while a hook runs on the send thread.
    void _remove_unfinished_wip_on_stop();

    WendraLedgerState snapshot() const;

  private:
    void on_departing_locked();
    void on_landed_locked(const aircraft* record);
    void sync_folder_after_rename() const;

    const bool wendra_ledger_export_;
    const std::optional<std::string> airplane_model_;
    Clock& clock_;
    const std::filesystem::path base_dir_;

    mutable std::mutex _ledger_lock;
    WendraLedgerState state_;  // guarded by _ledger_lock
    // The open, locked WIP file of state_._ledger_csv_temp_path; guarded by _ledger_lock.
    std::optional<LockedFile> wip_file_;
    bool stopped_ = false;  // guarded by _ledger_lock
};

}  // namespace tarvel
