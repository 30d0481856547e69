#pragma once

// Small readers of the simulator messages for the stand-in's own tests: they check that what
// the stand-in sends has the form the suite reads, independent of the suite's readers.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvel::simfeed::testing {

// Walks a message from its first character, one piece of the form after the other.
class FormCursor {
  public:
    explicit FormCursor(const std::string& text) : text_(text) {}

    bool literal(std::string_view piece) {
        if (text_.compare(pos_, piece.size(), piece) != 0) {
            return false;
        }
        pos_ += piece.size();
        return true;
    }
    // Everything up to the next comma (maybe nothing), and the comma.
    std::optional<std::string> name_and_comma() {
        const std::size_t comma = text_.find(',', pos_);
        if (comma == std::string::npos) {
            return std::nullopt;
        }
        std::string name = text_.substr(pos_, comma - pos_);
        pos_ = comma + 1;
        return name;
    }
    // One or more characters out of `allowed`, then `after` unless it is empty.
    std::optional<std::string> field(std::string_view allowed, std::string_view after = ",") {
        const std::size_t start = pos_;
        while (pos_ < text_.size() && allowed.find(text_[pos_]) != std::string_view::npos) {
            ++pos_;
        }
        if (pos_ == start || !literal(after)) {
            return std::nullopt;
        }
        return text_.substr(start, pos_ - start - after.size());
    }

  private:
    const std::string& text_;
    std::size_t pos_ = 0;
};

inline constexpr std::string_view NUMBER_CHARS = "-0123456789.";
inline constexpr std::string_view WORD_CHARS =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-";
inline constexpr std::string_view CALLSIGN_CHARS =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_- \t\n\r\f\v";

// `count` fields of `allowed` behind the cursor, the last one followed by anything.
inline std::optional<std::vector<std::string>> fields(FormCursor& cursor, int count,
                                                      std::string_view allowed) {
    std::vector<std::string> values;
    for (int i = 0; i < count; ++i) {
        auto value = cursor.field(allowed, i + 1 == count ? "" : ",");
        if (!value) {
            return std::nullopt;
        }
        values.push_back(*value);
    }
    return values;
}

struct ReadXgps {
    std::string name;
    double longitude_deg, latitude_deg, altitude_ft, track_deg, ground_speed_kts;
};

// The suite turns metres into feet with 3.28084 and metres per second into knots with 1.944.
inline std::optional<ReadXgps> read_xgps(const std::string& text) {
    FormCursor cursor(text);
    if (!cursor.literal("XGPS")) {
        return std::nullopt;
    }
    auto name = cursor.name_and_comma();
    auto m = name ? fields(cursor, 5, NUMBER_CHARS) : std::nullopt;
    if (!m) {
        return std::nullopt;
    }
    return ReadXgps{*name,
                    std::stod((*m)[0]),
                    std::stod((*m)[1]),
                    std::stod((*m)[2]) * 3.28084,
                    std::stod((*m)[3]),
                    std::stod((*m)[4]) * 1.944};
}

inline std::optional<std::vector<double>> read_xatt(const std::string& text) {
    FormCursor cursor(text);
    if (!cursor.literal("XATT") || !cursor.name_and_comma()) {
        return std::nullopt;
    }
    auto m = fields(cursor, 3, NUMBER_CHARS);
    if (!m) {
        return std::nullopt;
    }
    return std::vector<double>{std::stod((*m)[0]), std::stod((*m)[1]), std::stod((*m)[2])};
}

inline std::optional<std::vector<std::string>> read_xaircraft(const std::string& text) {
    FormCursor cursor(text);
    if (!cursor.literal("XAIRCRAFT") || !cursor.name_and_comma()) {
        return std::nullopt;
    }
    return fields(cursor, 6, WORD_CHARS);
}

struct ReadXtraffic {
    std::string address;
    double latitude_deg, longitude_deg, altitude_ft, vertical_speed_ft_min;
    int airborne;
    double heading_deg, speed_kts;
    std::string callsign;
};

inline std::optional<ReadXtraffic> read_xtraffic(const std::string& text) {
    FormCursor cursor(text);
    if (!cursor.literal("XTRAFFIC") || !cursor.name_and_comma()) {
        return std::nullopt;
    }
    // Every field but the callsign is followed by a comma; the flag is one character.
    std::vector<std::string> m;
    for (std::string_view allowed :
         {WORD_CHARS, NUMBER_CHARS, NUMBER_CHARS, NUMBER_CHARS, NUMBER_CHARS,
          std::string_view("01"), NUMBER_CHARS, NUMBER_CHARS}) {
        auto value = cursor.field(allowed);
        if (!value) {
            return std::nullopt;
        }
        m.push_back(*value);
    }
    auto callsign = cursor.field(CALLSIGN_CHARS, "");
    if (m[5].size() != 1 || !callsign) {
        return std::nullopt;
    }
    return ReadXtraffic{m[0],
                        std::stod(m[1]),
                        std::stod(m[2]),
                        std::stod(m[3]),
                        std::stod(m[4]),
                        std::stoi(m[5]),
                        std::stod(m[6]),
                        std::stod(m[7]),
                        *callsign};
}

// A number as FSWidget writes it: an optional minus, digits, and optionally a point and digits.
inline bool is_plain_number(const std::string& text) {
    std::size_t pos = text.starts_with('-') ? 1 : 0;
    auto digits = [&] {
        const std::size_t start = pos;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
            ++pos;
        }
        return pos > start;
    };
    if (!digits()) {
        return false;
    }
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        if (!digits()) {
            return false;
        }
    }
    return pos == text.size();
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
        if (!is_plain_number(part)) {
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
