#include "flight/discord_hooks_module.h"

#include "support/local_time.h"

#include <chrono>
#include <cmath>
#include <ctime>

#include "support/text.h"

namespace tarvel {

namespace {

// A LEDGER_DT_FORMAT text read as plain calendar fields: durations are wall-clock differences,
// so a daylight-saving change during the flight does not bend them.
struct LocalDateTime {
    int year, month, day, hour, minute, second;
};

// Reads 1 to `max_digits` decimal digits at `pos`.
bool read_number(const std::string& text, size_t& pos, int min_digits, int max_digits, int& out) {
    int digits = 0;
    int value = 0;
    while (pos < text.size() && digits < max_digits && text[pos] >= '0' && text[pos] <= '9') {
        value = value * 10 + (text[pos] - '0');
        ++pos;
        ++digits;
    }
    out = value;
    return digits >= min_digits;
}

bool expect(const std::string& text, size_t& pos, char c) {
    if (pos < text.size() && text[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

std::optional<LocalDateTime> parse_ledger_time(const std::optional<std::string>& raw) {
    if (!raw) {
        return std::nullopt;
    }
    std::string text = trim(*raw);
    if (text.empty()) {
        return std::nullopt;
    }
    LocalDateTime t{};
    size_t pos = 0;
    bool ok = read_number(text, pos, 4, 4, t.year) && expect(text, pos, '-') &&
              read_number(text, pos, 1, 2, t.month) && expect(text, pos, '-') &&
              read_number(text, pos, 1, 2, t.day) && expect(text, pos, ' ') &&
              read_number(text, pos, 1, 2, t.hour) && expect(text, pos, ':') &&
              read_number(text, pos, 1, 2, t.minute) && expect(text, pos, ':') &&
              read_number(text, pos, 1, 2, t.second) && pos == text.size();
    if (!ok || t.hour > 23 || t.minute > 59 || t.second > 59) {
        return std::nullopt;
    }
    using namespace std::chrono;
    year_month_day date{year(t.year), month(static_cast<unsigned>(t.month)),
                        day(static_cast<unsigned>(t.day))};
    if (!date.ok()) {
        return std::nullopt;
    }
    return t;
}

long long seconds_of(const LocalDateTime& t) {
    using namespace std::chrono;
    sys_days days{year_month_day{year(t.year), month(static_cast<unsigned>(t.month)),
                                 day(static_cast<unsigned>(t.day))}};
    return static_cast<long long>(days.time_since_epoch().count()) * 86400 + t.hour * 3600LL +
           t.minute * 60LL + t.second;
}

std::string two_digits(int value) {
    std::string text = std::to_string(value);
    return text.size() < 2 ? "0" + text : text;
}

std::string format_local(double epoch_s, const char* format) {
    std::tm fields = local_calendar_time(epoch_s);
    char buffer[64];
    size_t n = std::strftime(buffer, sizeof buffer, format, &fields);
    return std::string(buffer, n);
}

bool needs_quotes(const std::string& field) {
    return field.find_first_of(",\"\r\n") != std::string::npos;
}

}  // namespace

std::vector<std::string> ledger_column_names() {
    return {"departure", "arrival", "aircraft", "duration", "date", "flight_number"};
}

std::string sanitize_aircraft_token(const std::optional<std::string>& model) {
    if (!model) {
        return "";
    }
    return to_lower(trim(*model));
}

std::string ledger_duration_hh_mm(const std::optional<std::string>& departure_time,
                                  const std::optional<std::string>& arrival_time) {
    auto departure = parse_ledger_time(departure_time);
    auto arrival = parse_ledger_time(arrival_time);
    if (!departure || !arrival) {
        return "0:00";
    }
    long long minutes = (seconds_of(*arrival) - seconds_of(*departure)) / 60;
    if (minutes < 0) {
        minutes = 0;
    }
    return std::to_string(minutes / 60) + ":" + two_digits(static_cast<int>(minutes % 60));
}

std::string ledger_date_from_arrival(const std::optional<std::string>& arrival_time,
                                     const Clock& clock) {
    auto arrival = parse_ledger_time(arrival_time);
    if (!arrival) {
        return format_local(clock.now(), "%Y-%m-%d");
    }
    return std::to_string(arrival->year) + "-" + two_digits(arrival->month) + "-" +
           two_digits(arrival->day);
}

std::vector<std::string> build_ledger_csv_row(const std::optional<std::string>& departure_airport,
                                              const std::optional<std::string>& arrival_airport,
                                              const std::optional<std::string>& aircraft_token,
                                              const std::optional<std::string>& departure_time,
                                              const std::optional<std::string>& arrival_time,
                                              const std::optional<std::string>& flight_number,
                                              const Clock& clock) {
    return {departure_airport.value_or(""),
            arrival_airport.value_or(""),
            aircraft_token.value_or(""),
            ledger_duration_hh_mm(departure_time, arrival_time),
            ledger_date_from_arrival(arrival_time, clock),
            flight_number.value_or("")};
}

std::string sanitize_ledger_filename_token(const std::optional<std::string>& code) {
    if (!code || code->empty()) {
        return "XXXX";
    }
    std::string token;
    for (char c : to_upper(trim(*code))) {
        if (token.size() == 4) {
            break;
        }
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
            token.push_back(c);
        }
    }
    return token.empty() ? "XXXX" : token;
}

std::string ledger_final_basename(const std::optional<std::string>& departure_code,
                                  const std::optional<std::string>& arrival_code,
                                  double landing_time, const std::optional<std::string>& id6) {
    std::string name = "WendraLedger_" + sanitize_ledger_filename_token(departure_code) + "_" +
                       sanitize_ledger_filename_token(arrival_code) + "_" +
                       format_local(landing_time, LEDGER_FILE_STAMP_FORMAT);
    if (id6) {
        name += "_" + *id6;
    }
    return name + ".csv";
}

std::string ledger_wip_basename(const std::string& id) {
    return "WendraLedger_WIP_" + id + ".csv";
}

void write_ledger_csv_line(std::ostream& out, const std::vector<std::string>& columns) {
    std::string line;
    for (size_t i = 0; i < columns.size(); ++i) {
        if (i > 0) {
            line.push_back(',');
        }
        const std::string& field = columns[i];
        if (!needs_quotes(field)) {
            line += field;
            continue;
        }
        line.push_back('"');
        for (char c : field) {
            if (c == '"') {
                line.push_back('"');
            }
            line.push_back(c);
        }
        line.push_back('"');
    }
    line.push_back('\n');
    out.write(line.data(), static_cast<std::streamsize>(line.size()));
}

std::string format_ledger_time(double epoch_s) {
    return format_local(epoch_s, LEDGER_DT_FORMAT);
}

}  // namespace tarvel
