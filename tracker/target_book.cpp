#include "tracker/target_book.h"

#include "support/number_text.h"
#include "support/text.h"

namespace tarvel::kestrow {

namespace {

std::optional<int> AircraftTarget::*member_of(TargetKey key) {
    switch (key) {
        case TargetKey::ground_speed_kts:
            return &AircraftTarget::ground_speed_kts;
        case TargetKey::heading_deg:
            return &AircraftTarget::heading_deg;
        case TargetKey::vertical_speed_ft_min:
            return &AircraftTarget::vertical_speed_ft_min;
        case TargetKey::altitude_ft:
            break;
    }
    return &AircraftTarget::altitude_ft;
}

const char* target_name(TargetKey key) {
    switch (key) {
        case TargetKey::ground_speed_kts:
            return "Speed";
        case TargetKey::heading_deg:
            return "Heading";
        case TargetKey::vertical_speed_ft_min:
            return "Vertical speed";
        case TargetKey::altitude_ft:
            break;
    }
    return "Altitude";
}

bool holds_a_target(const AircraftTarget& record) {
    return record.ground_speed_kts || record.heading_deg || record.vertical_speed_ft_min ||
           record.altitude_ft;
}

}  // namespace

TargetRange target_range(TargetKey key) {
    switch (key) {
        case TargetKey::ground_speed_kts:
            return {SPEED_MIN, SPEED_MAX};
        case TargetKey::heading_deg:
            return {HEADING_MIN, HEADING_MAX};
        case TargetKey::vertical_speed_ft_min:
            return {VS_MIN, VS_MAX};
        case TargetKey::altitude_ft:
            break;
    }
    return {ALT_MIN, ALT_MAX};
}

const char* target_field_key(TargetKey key) {
    switch (key) {
        case TargetKey::ground_speed_kts:
            return "speed";
        case TargetKey::heading_deg:
            return "heading";
        case TargetKey::vertical_speed_ft_min:
            return "vs";
        case TargetKey::altitude_ft:
            break;
    }
    return "altitude";
}

TargetInput read_target_input(TargetKey key, std::string_view text) {
    const std::string trimmed = trim(text);
    if (trimmed.empty()) {
        return {};
    }
    const TargetRange range = target_range(key);
    const std::optional<long long> number = parse_whole_number(trimmed);
    if (number && *number >= range.min && *number <= range.max) {
        return {.kind = TargetInput::Kind::value, .value = int(*number), .message = {}};
    }
    return {.kind = TargetInput::Kind::invalid,
            .value = 0,
            .message = std::string(target_name(key)) + " must be a whole number from " +
                       std::to_string(range.min) + " to " + std::to_string(range.max)};
}

std::optional<int> TargetBook::target(const std::string& icao_address, TargetKey key) const {
    const auto found = targets_.find(icao_address);
    if (found == targets_.end()) {
        return std::nullopt;
    }
    return found->second.*member_of(key);
}

TargetBook::Result TargetBook::set_target(const std::string& icao_address, TargetKey key,
                                          std::string_view text) {
    const TargetInput input = read_target_input(key, text);
    switch (input.kind) {
        case TargetInput::Kind::blank:
            return {remove_target(icao_address, key) ? Outcome::removed : Outcome::unchanged, {}};
        case TargetInput::Kind::invalid:
            return {Outcome::rejected, input.message};
        case TargetInput::Kind::value:
            break;
    }
    AircraftTarget& record = targets_[icao_address];
    record.*member_of(key) = input.value;
    record.set_timestamp = clock_.now();
    return {Outcome::stored, {}};
}

bool TargetBook::remove_target(const std::string& icao_address, TargetKey key) {
    const auto found = targets_.find(icao_address);
    if (found == targets_.end() || !(found->second.*member_of(key))) {
        return false;
    }
    (found->second.*member_of(key)).reset();
    if (!holds_a_target(found->second)) {
        targets_.erase(found);
    }
    return true;
}

}  // namespace tarvel::kestrow
