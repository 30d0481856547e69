#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tools/simfeed/airports.h"
#include "tools/simfeed/traffic_scenario.h"
#include "tools/standin/traffic_source.h"

namespace tarvel::standin {

// Other users of the service, simulated: aircraft that orbit, cross on airways and taxi around
// a route's two airports, and controllers at their towers, with flight plans. Positions are a
// pure function of time, so every traffic request sees one consistent picture.
//
// Threads: aircraft_at may be called from any number of threads at once; nothing changes after
// construction.
class SimulatedTraffic final : public TrafficSource {
  public:
    SimulatedTraffic(const simfeed::Airport& departure, const simfeed::Airport& arrival,
                     int aircraft_count, int tower_count, std::uint32_t seed = 7);

    std::vector<TrafficAircraft> aircraft_at(double now_s) override;
    std::size_t size() const { return plans_.size(); }

  private:
    struct FlightPlan {
        std::string squawk_code;
        std::string departure_airport;
        std::string arrival_airport;
        std::string airplane_model;
        std::string airplane_livery;
        std::string flightplan_route;
    };

    simfeed::TrafficScenario scenario_;
    std::vector<FlightPlan> plans_;
};

}  // namespace tarvel::standin
