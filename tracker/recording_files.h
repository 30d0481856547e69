#pragma once

// The three CSV files a recording writes: own positions, attitudes and traffic, one row per
// snapshot. Comma separators, double quotes only around fields that need them, lines ended by
// CR LF, floats in their shortest exact text (12500.0).

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tracker/receiver_records.h"
#include "tracker/traffic_table.h"

namespace tarvel::kestrow {

// The folder below the working directory that recordings go to.
inline constexpr const char* RECORDING_DIR = "output_recorder";

// One CSV line with its CR LF: fields holding a comma, a double quote, CR or LF are quoted, with
// inner quotes doubled; all others stand as they are.
std::string csv_line(const std::vector<std::string>& fields);

// "%Y%m%d-%H%M%S" of `epoch_s` on the local clock: the stamp in the file names.
std::string recording_stamp(double epoch_s);

// One open set of recording files. Not thread-safe: its owner guards it.
class RecordingFiles {
  public:
    // Creates `dir` when missing and the files "output_GPS_DATA_{stamp}.csv",
    // "output_ATTITUDE_DATA_{stamp}.csv" and "output_TRAFFIC_DATA_{stamp}.csv" in it (an
    // existing file of that name is emptied), each with its header row. Throws
    // std::runtime_error naming the file or folder that could not be made.
    RecordingFiles(const std::filesystem::path& dir, double now_s);
    RecordingFiles(const RecordingFiles&) = delete;
    RecordingFiles& operator=(const RecordingFiles&) = delete;

    // Rows for one snapshot taken at `now_s`; each file is flushed after its rows. A failed
    // write is reported once per file through the returned texts (empty when all went well).
    std::vector<std::string> write_rows(double now_s, const GPSData* gps,
                                        const AttitudeData* attitude,
                                        const std::vector<TrafficTable::Item>& traffic);

    const std::filesystem::path& gps_path() const { return gps_.path; }
    const std::filesystem::path& attitude_path() const { return attitude_.path; }
    const std::filesystem::path& traffic_path() const { return traffic_.path; }

  private:
    struct File {
        std::filesystem::path path;
        std::ofstream stream;
        bool failure_reported = false;
    };

    static void open(File& file, const std::filesystem::path& path,
                     const std::vector<std::string>& header);
    static void finish(File& file, std::vector<std::string>& failures);

    File gps_;
    File attitude_;
    File traffic_;
};

}  // namespace tarvel::kestrow
