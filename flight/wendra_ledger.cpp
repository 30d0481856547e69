#include "flight/wendra_ledger.h"

#include <sstream>
#include <stdexcept>
#include <utility>
#include <vector>

#include "flight/discord_hooks_module.h"
#include "flight/ledger_wip_recovery.h"
#include "flight/random_uuid.h"
#include "support/config_utils.h"
#include "support/terminal_debug.h"
#include "support/text.h"

namespace tarvel {

namespace fs = std::filesystem;

namespace {

void ledger_line(const std::string& message) {
    terminal_debug_print(CHANNEL_LEDGER, message);
}

// Errors that the user must see whatever the console filter says.
void ledger_error(const std::string& message) {
    terminal_debug_print(CHANNEL_LEDGER, message, true);
}

std::string in_quotes(const std::string& text) {
    return "'" + text + "'";
}

std::string in_quotes_or_none(const std::optional<std::string>& text) {
    return text ? in_quotes(*text) : "None";
}

std::string row_listing(const std::vector<std::string>& row) {
    std::string text = "[";
    for (size_t i = 0; i < row.size(); ++i) {
        text += (i > 0 ? ", " : "") + in_quotes(row[i]);
    }
    return text + "]";
}

std::string csv_text(const std::vector<std::string>& row) {
    std::ostringstream out(std::ios::binary);
    write_ledger_csv_line(out, row);
    return out.str();
}

// Creates the WIP file under a fresh name, writes the header and makes both durable. Another
// program's search for files left behind may remove a new file in the moment before it is
// locked; the file is then made again under another name.
std::pair<fs::path, LockedFile> create_wip_file(const fs::path& dir) {
    for (int attempt = 0;; ++attempt) {
        fs::path path = dir / ledger_wip_basename(random_uuid4_hex().substr(0, 8));
        LockedFile file = LockedFile::create_new(path);
        if (!file.is_at(path) && attempt < 2) {
            continue;
        }
        try {
            file.append(csv_text(ledger_column_names()));
            file.sync();
            sync_directory(dir);
        } catch (...) {
            // A half-written header file would otherwise stay behind with nobody to remove it.
            std::error_code ignored;
            fs::remove(path, ignored);
            throw;
        }
        return {std::move(path), std::move(file)};
    }
}

}  // namespace

WendraLedger::WendraLedger(bool wendra_ledger_export, std::optional<std::string> airplane_model,
                           Clock& clock, std::optional<fs::path> base_dir)
    : wendra_ledger_export_(wendra_ledger_export),
      airplane_model_(std::move(airplane_model)),
      clock_(clock),
      base_dir_(base_dir ? std::move(*base_dir) : fs::path(_get_base_dir())) {}

void WendraLedger::_print_export_enabled_line() const {
    if (wendra_ledger_export_) {
        ledger_line("[DEBUG LEDGER] Wendra Ledger export enabled; CSV directory: " +
                    base_dir_.string());
        recover_ledger_wip_files_once(base_dir_);
    }
}

void WendraLedger::_warn_airports_missing() {
    std::lock_guard lock(_ledger_lock);
    if (!wendra_ledger_export_ || state_._ledger_warned_missing_airports) {
        return;
    }
    state_._ledger_warned_missing_airports = true;
    ledger_line(
        "[DEBUG LEDGER] Ledger enabled but departure/arrival airports missing in flight plan; no "
        "internal state machine / CSV hooks running.");
}

void WendraLedger::_fire_ledger_triggers(const std::string& previous_phase,
                                         const std::optional<std::string>& result,
                                         aircraft& record) {
    std::lock_guard lock(_ledger_lock);
    if (result == PHASE_DEPARTING && trim(record.departure_time).empty()) {
        record.departure_time = format_ledger_time(clock_.now());
    }
    if (result == PHASE_LANDED && trim(record.arrival_time).empty()) {
        record.arrival_time = format_ledger_time(clock_.now());
    }
    if (!wendra_ledger_export_) {
        return;
    }

    const auto& wip = state_._ledger_csv_temp_path;
    ledger_line("[DEBUG LEDGER] sm_ret=" + in_quotes_or_none(result) + " sm_state_before_tick=" +
                in_quotes(previous_phase) + " internal_now=" + in_quotes(record.get_state()) +
                " spd_kts=" + format_fixed(record.get_speed(), 1) +
                " alt_ft=" + format_fixed(record.get_altitude(), 0) +
                " arr_elev_ft=" + format_fixed(record.arrival_airport->altitude, 0) +
                " land_band_top_msl_<=" + format_fixed(record._arrival_landing_ceiling_msl(), 0) +
                " airborne_bridge_need_alt_below_cruise_floor=" +
                format_fixed(record.cruise_altitude - _CRUISE_CLEARANCE_BELOW_FT, 0) +
                " sent_dep_csv=" + (state_.sent_departure_message ? "True" : "False") +
                " sent_land_csv=" + (state_.sent_arrival_message ? "True" : "False") +
                " wip_file=" + (wip ? in_quotes(wip->filename().string()) : std::string("None")) +
                " dep_t=" + in_quotes(record.departure_time) +
                " arr_t=" + in_quotes(record.arrival_time));

    if (!result) {
        return;
    }
    if (*result == PHASE_DEPARTING && !state_.sent_departure_message) {
        state_.sent_departure_message = true;
        state_.sent_arrival_message = false;
        ledger_line("[DEBUG LEDGER] Trigger: first departing tick → write CSV header (WIP).");
        on_departing_locked();
    } else if (*result == PHASE_LANDED && !state_.sent_arrival_message) {
        state_.sent_arrival_message = true;
        state_.sent_departure_message = false;
        ledger_line("[DEBUG LEDGER] Trigger: first landed tick → append row and rename CSV.");
        on_landed_locked(&record);
    } else if (wip && *result == PHASE_GROUND && previous_phase != PHASE_GROUND &&
               !state_._ledger_warned_wip_cleared_by_ground) {
        state_._ledger_warned_wip_cleared_by_ground = true;
        ledger_line(
            "[DEBUG LEDGER] Warning: WIP CSV still open but state went to ground (prev=" +
            in_quotes(previous_phase) +
            "); the landing may never have produced a 'landed' step. Compare the arrival "
            "elevation (arr_elev_ft) with the simulated altitude (alt_ft) in the lines above.");
    }
}

void WendraLedger::_wendra_ledger_on_departing() {
    std::lock_guard lock(_ledger_lock);
    on_departing_locked();
}

void WendraLedger::_wendra_ledger_on_landed(const aircraft* record) {
    std::lock_guard lock(_ledger_lock);
    on_landed_locked(record);
}

void WendraLedger::on_departing_locked() {
    if (stopped_) {
        ledger_line("[DEBUG LEDGER] Skip WIP creation: the client is stopping");
        return;
    }
    // A path left over from a flight whose finishing failed is simply replaced: that file
    // holds its own flight and is not ours to touch any more. Letting it go unlocked lets the
    // next start finish or remove it.
    state_._ledger_csv_temp_path.reset();
    wip_file_.reset();
    try {
        auto [path, file] = create_wip_file(base_dir_);
        wip_file_.emplace(std::move(file));
        state_._ledger_csv_temp_path = path;
        state_._ledger_warned_wip_cleared_by_ground = false;
        ledger_line("[DEBUG LEDGER] WIP CSV created (header only): " + path.string());
    } catch (const std::exception& e) {
        ledger_error(std::string("[DEBUG LEDGER] ERROR: could not create temp CSV: ") + e.what());
    }
}

void WendraLedger::sync_folder_after_rename() const {
    try {
        sync_directory(base_dir_);
    } catch (const std::exception& e) {
        ledger_error(std::string("[DEBUG LEDGER] WARNING: the final CSV's name may not survive a "
                                 "power cut: ") +
                     e.what());
    }
}

void WendraLedger::on_landed_locked(const aircraft* record) {
    auto& wip = state_._ledger_csv_temp_path;
    if (!record) {
        ledger_line("[DEBUG LEDGER] Skip finalize: no aircraft_status_obj");
        wip.reset();
        return;
    }
    if (!wip) {
        ledger_line("[DEBUG LEDGER] Skip finalize: no WIP path (nothing to finalize)");
        return;
    }

    std::string aircraft_token = sanitize_aircraft_token(airplane_model_);
    if (aircraft_token.empty()) {
        ledger_line(
            "[DEBUG LEDGER] WARNING: airplane_model empty → CSV aircraft column will be blank.");
    }
    const std::string departure_code = trim(record->get_departure_airport_name());
    const std::string arrival_code = trim(record->get_arrival_airport_name());
    std::vector<std::string> row =
        build_ledger_csv_row(departure_code, arrival_code, aircraft_token, record->departure_time,
                             record->arrival_time, record->aircraft_number, clock_);
    const double landing_time = clock_.now();
    const fs::path wip_path = *wip;

    bool row_written = false;
    try {
        if (!wip_file_ || !wip_file_->is_at(wip_path)) {
            // Removed or replaced behind our back: whatever stands there now is not renamed.
            throw std::runtime_error("the WIP file is no longer there");
        }
        // On the disk before the rename, so that a crash can never leave a final file
        // without its row.
        wip_file_->append(csv_text(row));
        wip_file_->sync();
        row_written = true;
        fs::path final_path =
            base_dir_ / ledger_final_basename(departure_code, arrival_code, landing_time);
        if (fs::exists(final_path)) {
            final_path =
                base_dir_ / ledger_final_basename(departure_code, arrival_code, landing_time,
                                                  random_uuid4_hex().substr(0, 6));
        }
        fs::rename(wip_path, final_path);
        wip.reset();
        wip_file_.reset();
        ledger_line("[DEBUG LEDGER] Final CSV written: " + final_path.string());
        ledger_line("[DEBUG LEDGER] Row data: " + row_listing(row));
        sync_folder_after_rename();
    } catch (const std::exception& e) {
        ledger_error("[DEBUG LEDGER] ERROR: could not finalize CSV (" + wip_path.string() +
                     " → disk): " + e.what());
        if (row_written) {
            // The file is complete under its temporary name; deleting it at stop would throw
            // the finished flight away. Unlocked, the next start of the export finishes it.
            wip.reset();
            wip_file_.reset();
            ledger_error("[DEBUG LEDGER] The finished flight is kept in " + wip_path.string() +
                         " (it will not be removed on stop): " + row_listing(row));
        } else {
            // The row never reached the disk: show it, so the flight can still be entered.
            ledger_error("[DEBUG LEDGER] Row data not written: " + row_listing(row));
        }
    }
}

void WendraLedger::_remove_unfinished_wip_on_stop() {
    std::lock_guard lock(_ledger_lock);
    stopped_ = true;
    if (!state_._ledger_csv_temp_path) {
        return;
    }
    const fs::path path = *state_._ledger_csv_temp_path;
    state_._ledger_csv_temp_path.reset();
    // Removed while still locked, so that no other program takes it up in between; closed
    // whatever happens.
    struct CloseAfter {
        std::optional<LockedFile>& file;
        ~CloseAfter() { file.reset(); }
    } close_after{wip_file_};
    std::error_code ec;
    bool present = fs::exists(path, ec);
    if (!ec && !present) {
        ledger_line("[DEBUG LEDGER] WIP path was set but file missing on stop: " + path.string());
        return;
    }
    if (!ec && fs::remove(path, ec)) {
        ledger_line("[DEBUG LEDGER] Removed unfinished WIP on disconnect/stop: " + path.string());
        return;
    }
    if (!ec) {
        // It vanished between the check and the removal.
        ledger_line("[DEBUG LEDGER] WIP path was set but file missing on stop: " + path.string());
        return;
    }
    ledger_error("[DEBUG LEDGER] Could not remove WIP on stop (" + path.string() +
                 "): " + ec.message());
}

WendraLedgerState WendraLedger::snapshot() const {
    std::lock_guard lock(_ledger_lock);
    return state_;
}

}  // namespace tarvel
