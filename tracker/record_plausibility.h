#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <string>

#include "support/clock.h"
#include "support/repeat_limiter.h"
#include "tracker/air_traffic_data.h"

namespace tarvel::kestrow {

// Altitudes beyond this, up or down, are no aircraft's.
inline constexpr double MAX_PLAUSIBLE_ALTITUDE_FT = 100'000.0;

// Why a position cannot be true (a latitude outside -90..90, a longitude outside -180..180, an
// altitude beyond 100,000 ft, a number that is not finite), or nothing when it can be.
std::optional<std::string> implausible_position(double latitude, double longitude,
                                                double altitude_ft);
// The same for a traffic record, whose heading, speed and vertical speed must be finite too.
std::optional<std::string> implausible_value(const AirTrafficData& record);

// Writes the console lines for refused records through a repeat limiter: the first refusal
// is written at once, later ones within COLLAPSE_S are counted and reported in one line, so
// that a feed that keeps sending nonsense costs a line or two every few seconds. Safe from
// any thread.
class RefusedRecords {
  public:
    static constexpr double COLLAPSE_S = 10.0;
    // The kind of line, for the repeat limiter's count line.
    static constexpr const char* KIND = "[DEBUG KESTROW] Refused records";
    using Outlet = std::function<void(const std::string& line)>;

    RefusedRecords(Clock& clock, Outlet outlet);

    // One refused record: `what` names it ("traffic record 3C4B26", "own position"), `why`
    // the value.
    void refuse(const std::string& what, const std::string& why);
    // Writes the count of held-back lines once their quiet time is over (call it now and then).
    void flush_due() { limiter_.flush_due(); }
    // How many records were refused in all.
    long total() const { return total_; }

  private:
    std::atomic<long> total_{0};
    RepeatLimiter limiter_;
};

}  // namespace tarvel::kestrow
