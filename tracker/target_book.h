#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "support/clock.h"
#include "tracker/aircraft_target.h"

namespace tarvel::kestrow {

// The four kinds of target a controller can give an aircraft.
enum class TargetKey { ground_speed_kts, heading_deg, vertical_speed_ft_min, altitude_ft };

inline constexpr std::array<TargetKey, 4> TARGET_KEYS = {
    TargetKey::ground_speed_kts, TargetKey::heading_deg, TargetKey::vertical_speed_ft_min,
    TargetKey::altitude_ft};

// Allowed values of each target, inclusive.
inline constexpr int SPEED_MIN = 0;
inline constexpr int SPEED_MAX = 1000;
inline constexpr int HEADING_MIN = 0;
inline constexpr int HEADING_MAX = 360;
inline constexpr int VS_MIN = -6000;
inline constexpr int VS_MAX = 6000;
inline constexpr int ALT_MIN = 0;
inline constexpr int ALT_MAX = 60000;

struct TargetRange {
    int min;
    int max;
};
TargetRange target_range(TargetKey key);

// The key of the target's entry field: "speed", "heading", "vs" or "altitude".
const char* target_field_key(TargetKey key);

// What the text of a target field asks for: nothing (blank), a value within the target's
// range, or neither, with the message that says what is allowed.
struct TargetInput {
    enum class Kind { blank, value, invalid };
    Kind kind = Kind::blank;
    int value = 0;
    std::string message;
};
TargetInput read_target_input(TargetKey key, std::string_view text);

// The targets of every aircraft, by ICAO address, kept whether or not the aircraft is in the
// traffic, in memory only. A record exists only while it holds at least one target; storing a
// target stamps the record with the time. User-interface thread only.
class TargetBook {
  public:
    explicit TargetBook(Clock& clock = system_clock()) : clock_(clock) {}

    const AircraftTargets& all() const { return targets_; }
    std::optional<int> target(const std::string& icao_address, TargetKey key) const;
    bool has_target(const std::string& icao_address, TargetKey key) const {
        return target(icao_address, key).has_value();
    }

    // What set_target did.
    enum class Outcome { unchanged, stored, removed, rejected };
    struct Result {
        Outcome outcome = Outcome::unchanged;
        std::string message;  // for a rejected text: what is allowed
    };
    // Blank text removes the target (unchanged when there is none); a valid whole number in
    // range stores it; any other text is rejected and leaves what is set as it was.
    Result set_target(const std::string& icao_address, TargetKey key, std::string_view text);
    // Removes one target; true when there was one.
    bool remove_target(const std::string& icao_address, TargetKey key);
    // Removes the targets of every aircraft.
    void clear_all() { targets_.clear(); }

  private:
    Clock& clock_;
    AircraftTargets targets_;
};

}  // namespace tarvel::kestrow
