#include "tools/standin/airport_table.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "support/text.h"

namespace tarvel::standin {

// The bytes of airports.csv, compiled in at build time.
extern const unsigned char SHIPPED_AIRPORTS_CSV[];
extern const std::size_t SHIPPED_AIRPORTS_CSV_SIZE;

namespace {

const char* const HEADER = "icao_code,iata_code,name,city,country,latitude,longitude,elevation_ft";

// Splits one CSV line; quoted fields may hold commas and doubled quotes.
std::vector<std::string> split_csv_line(std::string_view line, bool& well_formed) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    well_formed = true;
    for (std::size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (quoted) {
            if (c == '"') {
                if (i + 1 < line.size() && line[i + 1] == '"') {
                    fields.back().push_back('"');
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                fields.back().push_back(c);
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields.emplace_back();
        } else {
            fields.back().push_back(c);
        }
    }
    if (quoted) {
        well_formed = false;
    }
    return fields;
}

bool parse_number(const std::string& text, double& value) {
    std::string trimmed = trim(text);
    if (trimmed.empty()) {
        return false;
    }
    auto result = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
    return result.ec == std::errc() && result.ptr == trimmed.data() + trimmed.size() &&
           std::isfinite(value);
}

}  // namespace

nlohmann::json to_json(const Airport& airport) {
    return {
        {"icao_code", airport.icao_code}, {"iata_code", airport.iata_code},
        {"name", airport.name},           {"city", airport.city},
        {"country", airport.country},     {"latitude", airport.latitude},
        {"longitude", airport.longitude}, {"elevation_ft", airport.elevation_ft},
    };
}

AirportTable AirportTable::shipped() {
    std::string_view text(reinterpret_cast<const char*>(SHIPPED_AIRPORTS_CSV),
                          SHIPPED_AIRPORTS_CSV_SIZE);
    return parse(text, "built-in airports.csv");
}

AirportTable AirportTable::load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read the airport table " + file.string());
    }
    std::stringstream content;
    content << in.rdbuf();
    return parse(content.str(), file.string());
}

AirportTable AirportTable::parse(std::string_view csv, const std::string& source_name) {
    AirportTable table;
    bool header_seen = false;
    std::size_t line_number = 0;
    std::size_t start = 0;
    while (start < csv.size()) {
        std::size_t end = csv.find('\n', start);
        if (end == std::string_view::npos) {
            end = csv.size();
        }
        std::string_view line = csv.substr(start, end - start);
        start = end + 1;
        ++line_number;
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (trim(line).empty() || line.front() == '#') {
            continue;
        }
        auto fault = [&](const std::string& what) {
            return std::runtime_error(source_name + " line " + std::to_string(line_number) + ": " +
                                      what);
        };
        if (!header_seen) {
            if (trim(line) != HEADER) {
                throw fault(std::string("expected the header \"") + HEADER + "\"");
            }
            header_seen = true;
            continue;
        }
        bool well_formed = true;
        auto fields = split_csv_line(line, well_formed);
        if (!well_formed || fields.size() != 8) {
            throw fault("expected 8 fields");
        }
        Airport airport;
        airport.icao_code = to_upper(trim(fields[0]));
        airport.iata_code = trim(fields[1]);
        airport.name = trim(fields[2]);
        airport.city = trim(fields[3]);
        airport.country = trim(fields[4]);
        double elevation = 0.0;
        if (airport.icao_code.empty()) {
            throw fault("empty airport code");
        }
        if (!parse_number(fields[5], airport.latitude) || std::abs(airport.latitude) > 90.0 ||
            !parse_number(fields[6], airport.longitude) || std::abs(airport.longitude) > 180.0) {
            throw fault("latitude or longitude is not a position");
        }
        if (!parse_number(fields[7], elevation)) {
            throw fault("elevation_ft is not a number");
        }
        airport.elevation_ft = static_cast<int>(std::lround(elevation));
        table.by_code_[airport.icao_code] = std::move(airport);
    }
    if (!header_seen) {
        throw std::runtime_error(source_name + ": no airport table header");
    }
    return table;
}

const Airport* AirportTable::find(std::string_view code) const {
    auto it = by_code_.find(to_upper(trim(code)));
    return it == by_code_.end() ? nullptr : &it->second;
}

}  // namespace tarvel::standin
