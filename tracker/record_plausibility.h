#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "support/clock.h"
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

// Writes the console line for refused records, collapsed: the first refusal is written at
// once, later ones within COLLAPSE_S are counted and named in the next line, so that a feed
// that keeps sending nonsense costs one line every few seconds. Safe from any thread.
class RefusedRecords {
  public:
    static constexpr double COLLAPSE_S = 10.0;
    using Outlet = std::function<void(const std::string& line)>;

    RefusedRecords(Clock& clock, Outlet outlet) : clock_(clock), outlet_(std::move(outlet)) {}

    // One refused record: `what` names it ("traffic 3C4B26", "own position"), `why` the value.
    void refuse(const std::string& what, const std::string& why);
    // How many records were refused in all.
    long total() const;

  private:
    Clock& clock_;
    Outlet outlet_;
    mutable std::mutex mutex_;
    double last_line_s_ = 0.0;
    bool wrote_line_ = false;
    long held_back_ = 0;
    long total_ = 0;
};

}  // namespace tarvel::kestrow
