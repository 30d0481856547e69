#include "tools/standin/simulated_traffic.h"

#include <array>
#include <random>

#include "tools/simfeed/route.h"

namespace tarvel::standin {

namespace {

constexpr std::array<const char*, 8> MODELS = {"Airbus A320",  "Boeing 737-800", "Airbus A321",
                                               "Embraer E190", "Boeing 787-9",   "ATR 72-600",
                                               "Cessna 172",   "Airbus A350-900"};
constexpr std::array<const char*, 8> LIVERIES = {"Lufthansa", "SAS",     "KLM",     "Eurowings",
                                                 "Condor",    "easyJet", "Private", "Air Baltic"};
constexpr std::array<const char*, 10> AIRPORTS = {"EDDH", "EKCH", "EDDF", "EDDB", "ESSA",
                                                  "EDDW", "EHAM", "EDDL", "ENGM", "EPWA"};

}  // namespace

SimulatedTraffic::SimulatedTraffic(const simfeed::Airport& departure,
                                   const simfeed::Airport& arrival, int aircraft_count,
                                   int tower_count, std::uint32_t seed)
    : scenario_(simfeed::Route(departure, arrival), aircraft_count, tower_count, seed) {
    std::mt19937 random(seed);
    auto pick = [&random](auto& list) { return std::string(list[random() % list.size()]); };
    for (const auto& aircraft : scenario_.aircraft()) {
        FlightPlan plan;
        if (aircraft.path == simfeed::TrafficPath::tower) {
            // A controller files the tower's airport for both ends and no aircraft.
            std::string code = aircraft.callsign.size() > 4 ? aircraft.callsign.substr(4) : "";
            plan.departure_airport = code;
            plan.arrival_airport = code;
            plan.squawk_code = "0000";
            // As the Connect panel sends a controller in ATC mode: the airport code as model,
            // the function as livery, which is what makes the record a tower on the map.
            plan.airplane_model = code;
            plan.airplane_livery = "TOWER";
        } else {
            plan.departure_airport = pick(AIRPORTS);
            do {
                plan.arrival_airport = pick(AIRPORTS);
            } while (plan.arrival_airport == plan.departure_airport);
            plan.airplane_model = pick(MODELS);
            plan.airplane_livery = pick(LIVERIES);
            plan.flightplan_route = plan.departure_airport + " DCT " + plan.arrival_airport;
            char squawk[5];
            std::snprintf(squawk, sizeof squawk, "%04o", static_cast<unsigned>(random() % 4096));
            plan.squawk_code = squawk;
        }
        plans_.push_back(std::move(plan));
    }
}

std::vector<TrafficAircraft> SimulatedTraffic::aircraft_at(double now_s) {
    std::vector<TrafficAircraft> result;
    result.reserve(plans_.size());
    for (std::size_t i = 0; i < plans_.size(); ++i) {
        simfeed::TrafficReport report = scenario_.report_at(i, now_s);
        const FlightPlan& plan = plans_[i];
        TrafficAircraft aircraft;
        aircraft.icao_address = report.icao_address;
        aircraft.latitude = report.latitude_deg;
        aircraft.longitude = report.longitude_deg;
        aircraft.altitude_ft = report.altitude_ft;
        aircraft.vertical_speed_ft_min = report.vertical_speed_ft_min;
        aircraft.heading_true = report.heading_deg;
        aircraft.velocity_knots = report.speed_kts;
        aircraft.airborne = report.airborne;
        aircraft.callsign = report.callsign;
        aircraft.squawk_code = plan.squawk_code;
        aircraft.departure_airport = plan.departure_airport;
        aircraft.arrival_airport = plan.arrival_airport;
        if (!plan.airplane_model.empty()) {
            aircraft.airplane_model = plan.airplane_model;
            aircraft.airplane_livery = plan.airplane_livery;
            aircraft.flightplan_route = plan.flightplan_route;
        }
        aircraft.last_update_s = now_s;
        result.push_back(std::move(aircraft));
    }
    return result;
}

}  // namespace tarvel::standin
