#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/clock.h"

namespace tarvel {

// Form of the departure and arrival time texts, local clock, no time zone.
inline constexpr const char* LEDGER_DT_FORMAT = "%Y-%m-%d %H:%M:%S";
// Form of the landing stamp inside a final file name.
inline constexpr const char* LEDGER_FILE_STAMP_FORMAT = "%Y-%m-%d_%H%M%S";

// The six header names: departure, arrival, aircraft, duration, date, flight_number.
std::vector<std::string> ledger_column_names();

// The aircraft column: the model trimmed and lower-cased, empty when absent or blank.
std::string sanitize_aircraft_token(const std::optional<std::string>& model);

// Flight time "H:MM" (hours unpadded) between two LEDGER_DT_FORMAT texts; "0:00" when either is
// absent, blank or unreadable, or when the arrival is not after the departure.
std::string ledger_duration_hh_mm(const std::optional<std::string>& departure_time,
                                  const std::optional<std::string>& arrival_time);

// The arrival date "%Y-%m-%d"; today's local date (from `clock`) when the arrival time is
// absent, blank or unreadable.
std::string ledger_date_from_arrival(const std::optional<std::string>& arrival_time,
                                     const Clock& clock = system_clock());

// The six column texts in column order; absent texts become empty.
std::vector<std::string> build_ledger_csv_row(const std::optional<std::string>& departure_airport,
                                              const std::optional<std::string>& arrival_airport,
                                              const std::optional<std::string>& aircraft_token,
                                              const std::optional<std::string>& departure_time,
                                              const std::optional<std::string>& arrival_time,
                                              const std::optional<std::string>& flight_number,
                                              const Clock& clock = system_clock());

// An airport code as a file-name token: upper-cased, only A-Z and 0-9, at most four characters;
// "XXXX" when nothing is left. The result can never hold a path separator or a character that
// Windows refuses in file names.
std::string sanitize_ledger_filename_token(const std::optional<std::string>& code);

// "WendraLedger_{DEP}_{ARR}_{stamp}.csv" with the landing time (seconds since the epoch) on the
// local clock; with `id6` the collision form "WendraLedger_{DEP}_{ARR}_{stamp}_{id6}.csv".
std::string ledger_final_basename(const std::optional<std::string>& departure_code,
                                  const std::optional<std::string>& arrival_code,
                                  double landing_time,
                                  const std::optional<std::string>& id6 = std::nullopt);

// "WendraLedger_WIP_{id}.csv".
std::string ledger_wip_basename(const std::string& id);

// Writes one CSV row ending in a single line feed. A field is quoted only when it holds a comma,
// a double quote, a carriage return or a line feed; inner quotes are doubled. The stream should
// be binary so that nothing translates the line feed.
void write_ledger_csv_line(std::ostream& out, const std::vector<std::string>& columns);

// `epoch_s` on the local clock in LEDGER_DT_FORMAT: the text stamped as departure and arrival.
std::string format_ledger_time(double epoch_s);

}  // namespace tarvel
