#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tarvel::standin {

struct Airport {
    std::string icao_code;
    std::string iata_code;
    std::string name;
    std::string city;
    std::string country;
    double latitude = 0.0;
    double longitude = 0.0;
    int elevation_ft = 0;
};

// The airport object of GET /api/airport.
nlohmann::json to_json(const Airport& airport);

// The airports the service knows, by ICAO code. The text form is CSV with the header
// "icao_code,iata_code,name,city,country,latitude,longitude,elevation_ft"; lines starting with
// "#" and blank lines are skipped, fields may be quoted.
class AirportTable {
  public:
    // The table shipped with the program (airports.csv, built in).
    static AirportTable shipped();
    // Reads a CSV file; throws std::runtime_error naming the file and line of the first fault.
    static AirportTable load(const std::filesystem::path& file);
    static AirportTable parse(std::string_view csv, const std::string& source_name);

    // The airport with this code, in any case and with surrounding blanks; nullptr when unknown.
    const Airport* find(std::string_view code) const;
    std::size_t size() const { return by_code_.size(); }

  private:
    std::map<std::string, Airport> by_code_;  // upper-case ICAO code
};

}  // namespace tarvel::standin
