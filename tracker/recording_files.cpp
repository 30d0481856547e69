#include "tracker/recording_files.h"

#include "support/local_time.h"

#include <cmath>
#include <ctime>
#include <stdexcept>
#include <system_error>

#include "tracker/float_text.h"

namespace tarvel::kestrow {

std::string csv_line(const std::vector<std::string>& fields) {
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) {
            line += ',';
        }
        const std::string& field = fields[i];
        if (field.find_first_of(",\"\r\n") == std::string::npos) {
            line += field;
            continue;
        }
        line += '"';
        for (char c : field) {
            if (c == '"') {
                line += '"';
            }
            line += c;
        }
        line += '"';
    }
    line += "\r\n";
    return line;
}

std::string recording_stamp(double epoch_s) {
    std::tm fields = local_calendar_time(epoch_s);
    char buffer[32];
    std::size_t n = std::strftime(buffer, sizeof buffer, "%Y%m%d-%H%M%S", &fields);
    return std::string(buffer, n);
}

RecordingFiles::RecordingFiles(const std::filesystem::path& dir, double now_s) {
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (error) {
        throw std::runtime_error("cannot create folder " + dir.string() + ": " + error.message());
    }
    const std::string stamp = recording_stamp(now_s);
    open(gps_, dir / ("output_GPS_DATA_" + stamp + ".csv"),
         {"Timestamp", "Latitude", "Longitude", "Altitude", "Track", "Ground_Speed"});
    open(attitude_, dir / ("output_ATTITUDE_DATA_" + stamp + ".csv"),
         {"Timestamp", "True_Heading", "Pitch", "Roll"});
    open(traffic_, dir / ("output_TRAFFIC_DATA_" + stamp + ".csv"),
         {"Timestamp", "ICAO", "Latitude", "Longitude", "Altitude_ft", "VS_ft_min", "Airborne",
          "Heading", "Velocity_kts", "Callsign", "Departure_Airport", "Arrival_Airport",
          "Airplane_Model", "Airplane_Livery"});
}

void RecordingFiles::open(File& file, const std::filesystem::path& path,
                          const std::vector<std::string>& header) {
    file.path = path;
    // Binary, so that the CR LF line ends are written as they are on every platform.
    file.stream.open(path, std::ios::out | std::ios::trunc | std::ios::binary);
    if (!file.stream) {
        throw std::runtime_error("cannot create file " + path.string());
    }
    file.stream << csv_line(header);
    file.stream.flush();
    if (!file.stream) {
        throw std::runtime_error("cannot write file " + path.string());
    }
}

void RecordingFiles::finish(File& file, std::vector<std::string>& failures) {
    file.stream.flush();
    if (!file.stream && !file.failure_reported) {
        file.failure_reported = true;
        failures.push_back("cannot write recording file " + file.path.string());
    }
}

std::vector<std::string> RecordingFiles::write_rows(
    double now_s, const GPSData* gps, const AttitudeData* attitude,
    const std::vector<TrafficTable::Item>& traffic) {
    std::vector<std::string> failures;
    const std::string time = format_float(now_s);
    if (gps != nullptr) {
        gps_.stream << csv_line({time, format_float(gps->latitude), format_float(gps->longitude),
                                 format_float(gps->altitude), format_float(gps->track),
                                 format_float(gps->ground_speed)});
        finish(gps_, failures);
    }
    if (attitude != nullptr) {
        attitude_.stream << csv_line({time, format_float(attitude->true_heading),
                                      format_float(attitude->pitch), format_float(attitude->roll)});
        finish(attitude_, failures);
    }
    for (const auto& [address, entry] : traffic) {
        const AirTrafficData& data = *entry.data;
        traffic_.stream << csv_line(
            {format_float(entry.receive_time), address, format_float(data.latitude),
             format_float(data.longitude), format_float(data.altitude_ft),
             format_float(data.vertical_speed_ft_min), std::to_string(data.airborne_flag),
             format_float(data.heading_true), format_float(data.velocity_knots), data.callsign,
             data.departure_airport, data.arrival_airport, data.airplane_model,
             data.airplane_livery});
    }
    finish(traffic_, failures);
    return failures;
}

}  // namespace tarvel::kestrow
