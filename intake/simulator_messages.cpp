#include "intake/simulator_messages.h"

#include <charconv>
#include <cmath>
#include <vector>

#include "support/text.h"

namespace tarvel {

namespace {

bool is_number_char(char c) {
    return (c >= '0' && c <= '9') || c == '-' || c == '.';
}

bool is_word_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_';
}

bool is_callsign_char(char c) {
    return is_word_char(c) || is_space(c);
}

bool is_airborne_char(char c) {
    return c == '0' || c == '1';
}

bool only_space(std::string_view text) {
    for (char c : text) {
        if (!is_space(c)) {
            return false;
        }
    }
    return true;
}

// How a field ends. The last field a format needs ends wherever its characters end, and what
// follows it is not read ("5abc" reads 5), except where a stray character must make the whole
// datagram unreadable: such a field ends at a comma or at trailing white space.
enum class FieldEnd { comma, anything, whole_field };

// Walks a datagram from its first character: the tag, the optional simulator name, then one
// field after the other. Hand-written because it runs for every datagram.
class FieldScanner {
  public:
    explicit FieldScanner(std::string_view text) : text_(text) {}

    // The tag and the name behind it, up to and including the first comma.
    bool header(std::string_view tag) {
        if (!text_.starts_with(tag)) {
            return false;
        }
        auto comma = text_.find(',', tag.size());
        if (comma == std::string_view::npos) {
            return false;
        }
        pos_ = comma + 1;
        return true;
    }

    // One or more characters for which `allowed` holds, ending as `end` says. Gives nothing
    // when the text does not have that form.
    template <typename Allowed>
    std::optional<std::string_view> field(Allowed allowed, FieldEnd end) {
        const std::size_t start = pos_;
        while (pos_ < text_.size() && allowed(text_[pos_])) {
            ++pos_;
        }
        if (pos_ == start) {
            return std::nullopt;
        }
        std::string_view value = text_.substr(start, pos_ - start);
        switch (end) {
            case FieldEnd::comma:
                if (pos_ >= text_.size() || text_[pos_] != ',') {
                    return std::nullopt;
                }
                ++pos_;
                break;
            case FieldEnd::anything:
                break;
            case FieldEnd::whole_field:
                if (pos_ < text_.size() && text_[pos_] != ',' && !only_space(text_.substr(pos_))) {
                    return std::nullopt;
                }
                break;
        }
        return value;
    }

    // `count` fields of one kind; all but the last end at a comma, the last as `last_end` says.
    // Gives nothing unless all of them have the form.
    template <typename Allowed>
    std::optional<std::vector<std::string_view>> fields(std::size_t count, Allowed allowed,
                                                        FieldEnd last_end) {
        std::vector<std::string_view> values;
        values.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            auto value = field(allowed, i + 1 == count ? last_end : FieldEnd::comma);
            if (!value) {
                return std::nullopt;
            }
            values.push_back(*value);
        }
        return values;
    }

  private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

// A datagram number field; it matched the number character set, so failing here is an error.
double convert_number(std::string_view field) {
    double value = 0.0;
    auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (error != std::errc() || end != field.data() + field.size()) {
        throw FieldConversionError("could not convert string to float: '" + std::string(field) +
                                   "'");
    }
    return value;
}

// An FSWidget field: an ordinary decimal number, optionally signed, with or without exponent.
// Infinity and not-a-number are refused: no position can be made of them.
std::optional<double> fswidget_number(std::string_view raw_field) {
    const std::string trimmed = trim(raw_field);
    std::string_view field = trimmed;
    if (field.size() > 1 && field.front() == '+' && field[1] != '-') {
        field.remove_prefix(1);
    }
    double value = 0.0;
    auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (field.empty() || error != std::errc() || end != field.data() + field.size() ||
        !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

constexpr double FEET_PER_METRE = 3.28084;
constexpr double KNOTS_PER_METRE_PER_SECOND = 1.944;

}  // namespace

std::optional<GPSData> parse_udp_gps_data(std::string_view message) {
    FieldScanner scanner(message);
    if (!scanner.header("XGPS")) {
        return std::nullopt;
    }
    auto fields = scanner.fields(5, is_number_char, FieldEnd::anything);
    if (!fields) {
        return std::nullopt;
    }
    const double longitude = convert_number((*fields)[0]);
    const double latitude = convert_number((*fields)[1]);
    const double altitude_ft = convert_number((*fields)[2]) * FEET_PER_METRE;
    const double track = convert_number((*fields)[3]);
    const double ground_speed_kt = convert_number((*fields)[4]) * KNOTS_PER_METRE_PER_SECOND;
    // Aerofly sends this before a flight is loaded; it is not a position.
    if (latitude == 0.0 && longitude == 0.0 && altitude_ft == 0.0 && track == 90.0 &&
        ground_speed_kt == 0.0) {
        return std::nullopt;
    }
    GPSData gps;
    gps.latitude = latitude;
    gps.longitude = longitude;
    gps.altitude = altitude_ft;
    gps.track = track;
    gps.ground_speed = ground_speed_kt;
    gps.raw_message = trim(message);
    gps.source_type = DataSourceType::UDP;
    return gps;
}

std::optional<GPSData> parse_fswidget_data(std::string_view message) {
    std::string cleaned;
    cleaned.reserve(message.size());
    for (char c : trim(message)) {
        if (c != '\r' && c != '\n') {
            cleaned.push_back(c);
        }
    }
    double values[8];
    std::size_t count = 0;
    std::size_t start = 0;
    while (count < 8) {
        auto bar = cleaned.find('|', start);
        if (bar == std::string::npos && count < 7) {
            return std::nullopt;
        }
        auto end = bar == std::string::npos ? cleaned.size() : bar;
        auto value = fswidget_number(std::string_view(cleaned).substr(start, end - start));
        if (!value) {
            return std::nullopt;
        }
        values[count++] = *value;
        start = end + 1;
    }
    // FSWidget answers with zeros while the simulator has no aircraft loaded.
    if (values[0] == 0.0 && values[1] == 0.0 && values[2] == 0.0 && values[3] == 0.0) {
        return std::nullopt;
    }
    GPSData gps;
    gps.latitude = values[0];
    gps.longitude = values[1];
    gps.altitude = values[2];
    gps.track = values[3];
    gps.magnetic_track = values[4];
    gps.indicated_air_speed = values[5];
    gps.ground_speed = values[6];
    gps.vertical_speed = values[7];
    gps.raw_message = std::move(cleaned);
    gps.source_type = DataSourceType::FSWIDGET;
    return gps;
}

std::optional<AttitudeMessage> _parse_attitude_data(std::string_view message) {
    FieldScanner scanner(message);
    if (!scanner.header("XATT")) {
        return std::nullopt;
    }
    auto fields = scanner.fields(3, is_number_char, FieldEnd::anything);
    if (!fields) {
        return std::nullopt;
    }
    AttitudeMessage attitude;
    attitude.true_heading = convert_number((*fields)[0]);
    attitude.pitch = convert_number((*fields)[1]);
    attitude.roll = convert_number((*fields)[2]);
    return attitude;
}

std::optional<AircraftMessage> _parse_aircraft_data(std::string_view message) {
    FieldScanner scanner(message);
    if (!scanner.header("XAIRCRAFT")) {
        return std::nullopt;
    }
    auto fields = scanner.fields(6, is_word_char, FieldEnd::whole_field);
    if (!fields) {
        return std::nullopt;
    }
    AircraftMessage aircraft;
    aircraft.id = (*fields)[0];
    aircraft.type_id = (*fields)[1];
    aircraft.registration = (*fields)[2];
    aircraft.callsign = (*fields)[3];
    aircraft.icao24 = (*fields)[4];
    aircraft.FlightNumber = (*fields)[5];
    return aircraft;
}

std::optional<TrafficMessage> _parse_traffic_data(std::string_view message) {
    const std::string text = trim(message);
    FieldScanner scanner(text);
    if (!scanner.header("XTRAFFIC")) {
        return std::nullopt;
    }
    auto address = scanner.field(is_word_char, FieldEnd::comma);
    auto position = address ? scanner.fields(4, is_number_char, FieldEnd::comma) : std::nullopt;
    // Exactly one character: a run of more flag characters is not followed by the comma.
    auto airborne = position ? scanner.field(is_airborne_char, FieldEnd::comma) : std::nullopt;
    auto motion = airborne && airborne->size() == 1
                      ? scanner.fields(2, is_number_char, FieldEnd::comma)
                      : std::nullopt;
    auto callsign = motion ? scanner.field(is_callsign_char, FieldEnd::anything) : std::nullopt;
    if (!callsign) {
        return std::nullopt;
    }
    TrafficMessage traffic;
    traffic.icao_address = *address;
    traffic.latitude = convert_number((*position)[0]);
    traffic.longitude = convert_number((*position)[1]);
    traffic.altitude_ft = convert_number((*position)[2]);
    traffic.vertical_speed_ft_min = convert_number((*position)[3]);
    traffic.airborne_flag = (*airborne)[0] == '1' ? 1 : 0;
    traffic.heading_true = convert_number((*motion)[0]);
    traffic.velocity_knots = convert_number((*motion)[1]);
    traffic.callsign = *callsign;
    return traffic;
}

}  // namespace tarvel
