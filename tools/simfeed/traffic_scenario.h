#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/simfeed/datagram_format.h"
#include "tools/simfeed/route.h"

namespace tarvel::simfeed {

// How one traffic aircraft moves.
enum class TrafficPath {
    orbit,    // a circle (a holding or a survey flight), climbing and descending slowly
    leg,      // a straight leg flown back and forth, as airway traffic crossing the area
    taxiing,  // on the ground at an airport, slow circles on the apron
    tower,    // a controller's fixed position at an airport
};

struct TrafficAircraft {
    TrafficPath path = TrafficPath::orbit;
    std::string icao_address;
    std::string callsign;
    kestrow::GeoPoint centre;
    double radius_nm = 0.0;   // orbit and taxi circle radius; half the leg length
    double course_deg = 0.0;  // leg direction; orbit and circle start bearing
    bool clockwise = true;
    double speed_kts = 0.0;
    double base_altitude_ft = 0.0;
    double altitude_swing_ft = 0.0;  // the altitude moves this much up and down
    double swing_period_s = 600.0;
    double phase_offset_s = 0.0;
};

// Believable traffic around a route: towers at the route's airports (and further airports of the
// built-in table), aircraft taxiing there, orbits and crossing legs near the route at varied
// altitudes, speeds and headings. The same seed always gives the same traffic.
class TrafficScenario {
  public:
    // `aircraft_count` in all, `tower_count` of them towers (as far as the count allows).
    TrafficScenario(const Route& route, int aircraft_count, int tower_count, std::uint32_t seed);

    const std::vector<TrafficAircraft>& aircraft() const { return aircraft_; }
    // Where aircraft `index` is at simulated time `time_s`.
    TrafficReport report_at(std::size_t index, double time_s) const;

  private:
    std::vector<TrafficAircraft> aircraft_;
};

// The most traffic the stand-in generates.
inline constexpr int MAX_TRAFFIC_AIRCRAFT = 10000;

}  // namespace tarvel::simfeed
