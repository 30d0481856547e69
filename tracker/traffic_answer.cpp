#include "tracker/traffic_answer.h"

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <utility>

namespace tarvel::kestrow {

namespace {

using nlohmann::json;

enum class Field {
    icao_address,
    latitude,
    longitude,
    altitude_ft,
    vertical_speed_ft_min,
    airborne_flag,
    heading_true,
    velocity_knots,
    callsign,
    squawk_code,
    departure_airport,
    arrival_airport,
    airplane_model,
    airplane_livery,
    flightplan_route,
    other,
};

constexpr std::size_t REQUIRED_FIELDS = 9;  // the first nine above

constexpr std::array<std::string_view, 15> FIELD_NAMES = {"icao_address",
                                                          "latitude",
                                                          "longitude",
                                                          "altitude_ft",
                                                          "vertical_speed_ft_min",
                                                          "airborne_flag",
                                                          "heading_true",
                                                          "velocity_knots",
                                                          "callsign",
                                                          "squawk_code",
                                                          "departure_airport",
                                                          "arrival_airport",
                                                          "airplane_model",
                                                          "airplane_livery",
                                                          "flightplan_route"};

Field field_of(const std::string& key) {
    for (std::size_t i = 0; i < FIELD_NAMES.size(); ++i) {
        if (key.size() == FIELD_NAMES[i].size() && key == FIELD_NAMES[i]) {
            return static_cast<Field>(i);
        }
    }
    return Field::other;
}

// Deeper "count" or "query" values are not kept for printing.
constexpr std::size_t MAX_KEPT_DEPTH = 32;

// One scalar of the body as the reader met it.
struct Scalar {
    enum class Type { null, boolean, integer, unsigned_integer, floating, text } type;
    bool boolean = false;
    std::int64_t integer = 0;
    std::uint64_t unsigned_integer = 0;
    double floating = 0.0;
    std::string* text = nullptr;

    bool is_number() const {
        return type == Type::integer || type == Type::unsigned_integer || type == Type::floating;
    }
    double number() const {
        switch (type) {
            case Type::integer:
                return static_cast<double>(integer);
            case Type::unsigned_integer:
                return static_cast<double>(unsigned_integer);
            default:
                return floating;
        }
    }
    json to_json() const {
        switch (type) {
            case Type::null:
                return nullptr;
            case Type::boolean:
                return boolean;
            case Type::integer:
                return integer;
            case Type::unsigned_integer:
                return unsigned_integer;
            case Type::floating:
                return floating;
            case Type::text:
                return *text;
        }
        return nullptr;
    }
};

// Builds a small JSON value ("count", "query") from the reader's events.
class ValueKeeper {
  public:
    void begin() {
        root_ = json();
        stack_.clear();
        levels_ = 0;
        pending_key_.clear();
        too_deep_ = false;
    }
    void scalar(json value) { place(std::move(value)); }
    void open(bool object) {
        ++levels_;
        if (too_deep_ || levels_ > MAX_KEPT_DEPTH) {
            too_deep_ = true;
            return;
        }
        stack_.push_back(place(object ? json::object() : json::array()));
    }
    void key(std::string key) { pending_key_ = std::move(key); }
    // True when the value is complete.
    bool close() {
        if (stack_.size() == levels_) {
            stack_.pop_back();
        }
        --levels_;
        return levels_ == 0;
    }
    std::optional<json> take() {
        if (too_deep_) {
            return std::nullopt;
        }
        return std::move(root_);
    }

  private:
    json* place(json value) {
        if (too_deep_) {
            return nullptr;
        }
        if (stack_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        json& container = *stack_.back();
        if (container.is_object()) {
            json& slot = container[pending_key_];
            slot = std::move(value);
            return &slot;
        }
        container.push_back(std::move(value));
        return &container.back();
    }

    json root_;
    std::vector<json*> stack_;
    std::size_t levels_ = 0;
    std::string pending_key_;
    bool too_deep_ = false;
};

// Reads the answer from the parser's events. It keeps going after a content error so that a
// body that is not JSON at all is reported as such, whatever it holds before the fault.
class AnswerReader final : public nlohmann::json_sax<json> {
  public:
    TrafficAnswer answer;
    std::optional<std::string> content_error;
    std::optional<std::string> syntax_error;

    bool null() override { return value({Scalar::Type::null}); }
    bool boolean(bool b) override {
        Scalar s{Scalar::Type::boolean};
        s.boolean = b;
        return value(s);
    }
    bool number_integer(number_integer_t n) override {
        Scalar s{Scalar::Type::integer};
        s.integer = n;
        return value(s);
    }
    bool number_unsigned(number_unsigned_t n) override {
        Scalar s{Scalar::Type::unsigned_integer};
        s.unsigned_integer = n;
        return value(s);
    }
    bool number_float(number_float_t n, const string_t&) override {
        Scalar s{Scalar::Type::floating};
        s.floating = n;
        return value(s);
    }
    bool string(string_t& text) override {
        Scalar s{Scalar::Type::text};
        s.text = &text;
        return value(s);
    }
    bool binary(binary_t&) override { return value({Scalar::Type::null}); }

    bool start_object(std::size_t) override { return open(true); }
    bool start_array(std::size_t) override { return open(false); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }

    bool key(string_t& key) override {
        if (keeping_) {
            keeper_.key(key);
        } else if (skip_from_ != 0) {
            // inside a skipped value
        } else if (depth_ == 1) {
            top_key_ = key;
        } else if (depth_ == 3) {
            field_ = field_of(key);
        }
        return true;
    }

    bool parse_error(std::size_t, const std::string&,
                     const nlohmann::detail::exception& error) override {
        syntax_error = error.what();
        return false;
    }

  private:
    void fail(const std::string& what) {
        if (!content_error) {
            content_error = what;
        }
    }
    void fail_entry(const std::string& what) {
        fail("traffic entry " + std::to_string(entry_number_) + ": " + what);
    }

    // Where the value now beginning stands.
    enum class Place { answer, top_member, list_element, entry_member, elsewhere };
    Place place() const {
        if (depth_ == 0) {
            return Place::answer;
        }
        if (depth_ == 1 && in_answer_) {
            return Place::top_member;
        }
        if (depth_ == 2 && in_list_) {
            return Place::list_element;
        }
        if (depth_ == 3 && in_entry_) {
            return Place::entry_member;
        }
        return Place::elsewhere;
    }

    bool value(const Scalar& scalar) {
        if (keeping_) {
            keeper_.scalar(scalar.to_json());
            return true;
        }
        if (skip_from_ != 0) {
            return true;
        }
        switch (place()) {
            case Place::answer:
                fail("the answer is not a JSON object");
                break;
            case Place::top_member:
                if (top_key_ == "traffic") {
                    fail("\"traffic\" is not a list");
                } else if (top_key_ == "count") {
                    answer.count = scalar.to_json();
                } else if (top_key_ == "query") {
                    answer.query = scalar.to_json();
                }
                break;
            case Place::list_element:
                ++entry_number_;
                fail_entry("not an object");
                break;
            case Place::entry_member:
                take_field(scalar);
                break;
            case Place::elsewhere:
                break;
        }
        return true;
    }

    bool open(bool object) {
        if (keeping_) {
            keeper_.open(object);
            ++depth_;
            return true;
        }
        if (skip_from_ != 0) {
            ++depth_;
            return true;
        }
        switch (place()) {
            case Place::answer:
                if (object) {
                    in_answer_ = true;
                } else {
                    fail("the answer is not a JSON object");
                    skip();
                }
                break;
            case Place::top_member:
                if (top_key_ == "traffic") {
                    if (object) {
                        fail("\"traffic\" is not a list");
                        skip();
                    } else {
                        // A second "traffic" member replaces the first, as in a JSON document.
                        answer.entries.clear();
                        entry_number_ = 0;
                        in_list_ = true;
                    }
                } else if (top_key_ == "count" || top_key_ == "query") {
                    keeping_ = true;
                    kept_key_ = top_key_;
                    keeper_.begin();
                    keeper_.open(object);
                } else {
                    skip();
                }
                break;
            case Place::list_element:
                ++entry_number_;
                if (object) {
                    begin_entry();
                } else {
                    fail_entry("not an object");
                    skip();
                }
                break;
            case Place::entry_member:
                if (field_ != Field::other) {
                    wrong_kind();
                }
                skip();
                break;
            case Place::elsewhere:
                skip();
                break;
        }
        ++depth_;
        return true;
    }

    bool close() {
        --depth_;
        if (keeping_) {
            if (keeper_.close()) {
                keeping_ = false;
                (kept_key_ == "count" ? answer.count : answer.query) = keeper_.take();
            }
            return true;
        }
        if (skip_from_ != 0) {
            if (depth_ < skip_from_) {
                skip_from_ = 0;
            }
            return true;
        }
        if (depth_ == 2 && in_entry_) {
            end_entry();
        } else if (depth_ == 1 && in_list_) {
            in_list_ = false;
        } else if (depth_ == 0) {
            in_answer_ = false;
        }
        return true;
    }

    // The value now beginning (at depth_) is read past without looking at it.
    void skip() { skip_from_ = depth_ + 1; }

    void begin_entry() {
        in_entry_ = true;
        entry_ = traffic_with_placeholders("N/C");
        seen_required_ = 0;
        field_ = Field::other;
    }

    void end_entry() {
        in_entry_ = false;
        if (content_error) {
            return;  // the answer is lost anyway; only the syntax still counts
        }
        for (std::size_t i = 0; i < REQUIRED_FIELDS; ++i) {
            if ((seen_required_ & (1u << i)) == 0) {
                fail_entry("missing key \"" + std::string(FIELD_NAMES[i]) + "\"");
                return;
            }
        }
        answer.entries.push_back(std::make_shared<const AirTrafficData>(std::move(entry_)));
    }

    void wrong_kind() {
        const auto index = static_cast<std::size_t>(field_);
        const std::string name(FIELD_NAMES[index]);
        switch (field_) {
            case Field::latitude:
            case Field::longitude:
            case Field::altitude_ft:
            case Field::vertical_speed_ft_min:
            case Field::heading_true:
            case Field::velocity_knots:
                fail_entry("\"" + name + "\" is not a number");
                break;
            case Field::airborne_flag:
                fail_entry("\"" + name + "\" is not a whole number");
                break;
            default:
                fail_entry("\"" + name + "\" is not a text");
                break;
        }
    }

    void take_field(const Scalar& scalar) {
        if (field_ == Field::other || content_error) {
            return;
        }
        const auto index = static_cast<std::size_t>(field_);
        auto number = [&](double& target) {
            if (!scalar.is_number()) {
                return wrong_kind();
            }
            target = scalar.number();
            seen_required_ |= 1u << index;
        };
        auto text = [&](std::string& target, const char* fallback) {
            if (scalar.type == Scalar::Type::text) {
                target = std::move(*scalar.text);
                seen_required_ |= 1u << index;
            } else if (fallback != nullptr && scalar.type == Scalar::Type::null) {
                target = fallback;
            } else {
                wrong_kind();
            }
        };
        switch (field_) {
            case Field::icao_address:
                return text(entry_.icao_address, nullptr);
            case Field::latitude:
                return number(entry_.latitude);
            case Field::longitude:
                return number(entry_.longitude);
            case Field::altitude_ft:
                return number(entry_.altitude_ft);
            case Field::vertical_speed_ft_min:
                return number(entry_.vertical_speed_ft_min);
            case Field::airborne_flag: {
                constexpr auto max = static_cast<std::int64_t>(std::numeric_limits<int>::max());
                constexpr auto min = static_cast<std::int64_t>(std::numeric_limits<int>::min());
                if (scalar.type == Scalar::Type::integer && scalar.integer >= min &&
                    scalar.integer <= max) {
                    entry_.airborne_flag = static_cast<int>(scalar.integer);
                } else if (scalar.type == Scalar::Type::unsigned_integer &&
                           scalar.unsigned_integer <= static_cast<std::uint64_t>(max)) {
                    entry_.airborne_flag = static_cast<int>(scalar.unsigned_integer);
                } else {
                    return wrong_kind();
                }
                seen_required_ |= 1u << index;
                return;
            }
            case Field::heading_true:
                return number(entry_.heading_true);
            case Field::velocity_knots:
                return number(entry_.velocity_knots);
            case Field::callsign:
                return text(entry_.callsign, nullptr);
            case Field::squawk_code:
                return text(entry_.squawk_code, "0000");
            case Field::departure_airport:
                return text(entry_.departure_airport, "N/C");
            case Field::arrival_airport:
                return text(entry_.arrival_airport, "N/C");
            case Field::airplane_model:
                return text(entry_.airplane_model, "N/C");
            case Field::airplane_livery:
                return text(entry_.airplane_livery, "N/C");
            case Field::flightplan_route:
                return text(entry_.flightplan_route, "NO DATA");
            case Field::other:
                return;
        }
    }

    std::size_t depth_ = 0;
    std::size_t skip_from_ = 0;  // 0: not skipping; else the depth of the skipped value's inside
    bool in_answer_ = false;
    bool in_list_ = false;
    bool in_entry_ = false;
    std::string top_key_;
    bool keeping_ = false;
    std::string kept_key_;
    ValueKeeper keeper_;
    std::size_t entry_number_ = 0;
    AirTrafficData entry_;
    std::uint32_t seen_required_ = 0;
    Field field_ = Field::other;
};

}  // namespace

TrafficAnswer parse_traffic_answer(std::string_view body) {
    AnswerReader reader;
    json::sax_parse(body.begin(), body.end(), &reader);
    if (reader.syntax_error) {
        throw TrafficAnswerSyntaxError(*reader.syntax_error);
    }
    if (reader.content_error) {
        throw TrafficAnswerError(*reader.content_error);
    }
    return std::move(reader.answer);
}

TrafficTable build_traffic_table(const std::vector<TrafficRecord>& records, double receive_time) {
    TrafficTable table;
    table.reserve(records.size());
    for (const TrafficRecord& record : records) {
        table.insert_or_assign(record->icao_address, TrafficEntry{record, receive_time});
    }
    return table;
}

}  // namespace tarvel::kestrow
