#pragma once

// Small readers of the simulator messages for the stand-in's own tests: they check that what
// the stand-in sends has the form the suite reads, independent of the suite's readers.

#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace tarvel::simfeed::testing {

struct ReadXgps {
    std::string name;
    double longitude_deg, latitude_deg, altitude_ft, track_deg, ground_speed_kts;
};

// The suite turns metres into feet with 3.28084 and metres per second into knots with 1.944.
inline std::optional<ReadXgps> read_xgps(const std::string& text) {
    static const std::regex form(
        R"(^XGPS([^,]*),([-0-9.]+),([-0-9.]+),([-0-9.]+),([-0-9.]+),([-0-9.]+))");
    std::smatch m;
    if (!std::regex_search(text, m, form)) {
        return std::nullopt;
    }
    return ReadXgps{m[1],
                    std::stod(m[2]),
                    std::stod(m[3]),
                    std::stod(m[4]) * 3.28084,
                    std::stod(m[5]),
                    std::stod(m[6]) * 1.944};
}

inline std::optional<std::vector<double>> read_xatt(const std::string& text) {
    static const std::regex form(R"(^XATT[^,]*,([-0-9.]+),([-0-9.]+),([-0-9.]+))");
    std::smatch m;
    if (!std::regex_search(text, m, form)) {
        return std::nullopt;
    }
    return std::vector<double>{std::stod(m[1]), std::stod(m[2]), std::stod(m[3])};
}

inline std::optional<std::vector<std::string>> read_xaircraft(const std::string& text) {
    static const std::regex form(
        R"(^XAIRCRAFT[^,]*,([A-Za-z0-9_-]+),([A-Za-z0-9_-]+),([A-Za-z0-9_-]+),([A-Za-z0-9_-]+),([A-Za-z0-9_-]+),([A-Za-z0-9_-]+))");
    std::smatch m;
    if (!std::regex_search(text, m, form)) {
        return std::nullopt;
    }
    return std::vector<std::string>{m[1], m[2], m[3], m[4], m[5], m[6]};
}

struct ReadXtraffic {
    std::string address;
    double latitude_deg, longitude_deg, altitude_ft, vertical_speed_ft_min;
    int airborne;
    double heading_deg, speed_kts;
    std::string callsign;
};

inline std::optional<ReadXtraffic> read_xtraffic(const std::string& text) {
    static const std::regex form(
        R"(^XTRAFFIC[^,]*,([A-Za-z0-9_-]+),([-0-9.]+),([-0-9.]+),([-0-9.]+),([-0-9.]+),([01]),([-0-9.]+),([-0-9.]+),([A-Za-z0-9_\-\s]+))");
    std::smatch m;
    if (!std::regex_search(text, m, form)) {
        return std::nullopt;
    }
    return ReadXtraffic{m[1],
                        std::stod(m[2]),
                        std::stod(m[3]),
                        std::stod(m[4]),
                        std::stod(m[5]),
                        std::stoi(m[6]),
                        std::stod(m[7]),
                        std::stod(m[8]),
                        m[9]};
}

// The eight "|"-separated numbers of an FSWidget reply line.
inline std::optional<std::vector<double>> read_fswidget(const std::string& line) {
    if (line.empty() || line.back() != '\n') {
        return std::nullopt;
    }
    std::vector<double> fields;
    std::size_t start = 0;
    const std::string body = line.substr(0, line.size() - 1);
    for (;;) {
        const std::size_t end = body.find('|', start);
        const std::string part = body.substr(start, end - start);
        static const std::regex number(R"(^-?[0-9]+(\.[0-9]+)?$)");
        if (!std::regex_match(part, number)) {
            return std::nullopt;
        }
        fields.push_back(std::stod(part));
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    if (fields.size() != 8) {
        return std::nullopt;
    }
    return fields;
}

}  // namespace tarvel::simfeed::testing
