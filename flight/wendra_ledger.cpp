#include "flight/wendra_ledger.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "flight/discord_hooks_module.h"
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

std::string last_system_error() {
    int code = errno;
    return code != 0 ? std::strerror(code) : "unknown error";
}

// Writes `rows` to `path` (created or emptied, or appended to) and closes it; throws with the
// system's reason on any failure, the close included, since a full disk often shows only there.
void write_rows(const fs::path& path, bool append,
                const std::vector<std::vector<std::string>>& rows) {
    errno = 0;
    std::ofstream out(path, std::ios::binary | (append ? std::ios::app : std::ios::trunc));
    if (!out) {
        throw std::runtime_error("cannot open " + path.string() + ": " + last_system_error());
    }
    errno = 0;
    for (const auto& row : rows) {
        write_ledger_csv_line(out, row);
    }
    out.close();
    if (out.fail()) {
        throw std::runtime_error("cannot write " + path.string() + ": " + last_system_error());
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
    // holds its own flight and is not ours to touch any more.
    state_._ledger_csv_temp_path.reset();
    fs::path path;
    try {
        path = base_dir_ / ledger_wip_basename(random_uuid4_hex().substr(0, 8));
        write_rows(path, false, {ledger_column_names()});
        state_._ledger_csv_temp_path = path;
        state_._ledger_warned_wip_cleared_by_ground = false;
        ledger_line("[DEBUG LEDGER] WIP CSV created (header only): " + path.string());
    } catch (const std::exception& e) {
        ledger_error(std::string("[DEBUG LEDGER] ERROR: could not create temp CSV: ") + e.what());
        // A half-written header file would otherwise stay behind with nobody to remove it.
        if (!path.empty()) {
            std::error_code ignored;
            fs::remove(path, ignored);
        }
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
        write_rows(wip_path, true, {row});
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
        ledger_line("[DEBUG LEDGER] Final CSV written: " + final_path.string());
        ledger_line("[DEBUG LEDGER] Row data: " + row_listing(row));
    } catch (const std::exception& e) {
        ledger_error("[DEBUG LEDGER] ERROR: could not finalize CSV (" + wip_path.string() +
                     " → disk): " + e.what());
        if (row_written) {
            // The file is complete under its temporary name; deleting it at stop would throw
            // the finished flight away.
            wip.reset();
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
