#include "tools/standin/pilot_registry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "support/config_utils.h"
#include "support/text.h"

namespace tarvel::standin {

namespace {

constexpr double EARTH_RADIUS_MILES = 3958.8;

double radians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

}  // namespace

double great_circle_miles(double lat1_deg, double lon1_deg, double lat2_deg, double lon2_deg) {
    // Haversine: well-conditioned for the short distances that matter most here.
    double dlat = radians(lat2_deg - lat1_deg);
    double dlon = radians(lon2_deg - lon1_deg);
    double a = std::sin(dlat / 2) * std::sin(dlat / 2) +
               std::cos(radians(lat1_deg)) * std::cos(radians(lat2_deg)) * std::sin(dlon / 2) *
                   std::sin(dlon / 2);
    a = std::clamp(a, 0.0, 1.0);
    return 2.0 * EARTH_RADIUS_MILES * std::asin(std::sqrt(a));
}

PilotRegistry::PilotRegistry(const Clock& clock, double stale_after_s)
    : clock_(clock), stale_after_s_(stale_after_s) {}

Pilot& PilotRegistry::pilot_for(const std::string& api_key) {
    auto [it, inserted] = pilots_.try_emplace(api_key);
    if (inserted) {
        it->second.icao_address = compute_own_icao(api_key).value_or("000000");
        it->second.callsign = assigned_callsign(api_key, it->second.icao_address);
    }
    return it->second;
}

// "TVL" and four digits taken from the address, moved on when another user holds them, so
// that callsigns stay stable for a key and unique among the users.
std::string PilotRegistry::assigned_callsign(const std::string& api_key,
                                             const std::string& icao) const {
    unsigned long number = 0;
    try {
        number = std::stoul(icao, nullptr, 16) % 10000;
    } catch (const std::exception&) {
        number = 0;
    }
    for (int attempt = 0; attempt < 10000; ++attempt) {
        char text[16];
        std::snprintf(text, sizeof(text), "TVL%04lu", (number + attempt) % 10000);
        bool taken = std::any_of(pilots_.begin(), pilots_.end(), [&](const auto& entry) {
            return entry.first != api_key && entry.second.callsign == text;
        });
        if (!taken) {
            return text;
        }
    }
    return "TVL" + icao.substr(0, 5);
}

bool PilotRegistry::is_current(const Pilot& pilot, double now_s) const {
    return pilot.position && now_s - pilot.position_time_s <= stale_after_s_;
}

std::string PilotRegistry::put_position(const std::string& api_key, const PositionReport& report) {
    std::lock_guard lock(mutex_);
    Pilot& pilot = pilot_for(api_key);
    pilot.position = report;
    pilot.position_time_s = clock_.now();
    return pilot.callsign;
}

bool PilotRegistry::delete_position(const std::string& api_key) {
    std::lock_guard lock(mutex_);
    auto it = pilots_.find(api_key);
    if (it == pilots_.end() || !it->second.position) {
        return false;
    }
    it->second.position.reset();
    return true;
}

std::string PilotRegistry::put_flight_plan(const std::string& api_key, const FlightPlan& plan) {
    std::lock_guard lock(mutex_);
    Pilot& pilot = pilot_for(api_key);
    pilot.flight_plan = plan;
    if (plan.callsign && !trim(*plan.callsign).empty()) {
        pilot.callsign = trim(*plan.callsign);
    } else {
        pilot.callsign = assigned_callsign(api_key, pilot.icao_address);
    }
    return pilot.callsign;
}

std::optional<Pilot> PilotRegistry::pilot(const std::string& api_key) const {
    std::lock_guard lock(mutex_);
    auto it = pilots_.find(api_key);
    if (it == pilots_.end()) {
        return std::nullopt;
    }
    return it->second;
}

std::vector<TrafficAircraft> PilotRegistry::traffic_within(double lat_deg, double lon_deg,
                                                           double radius_miles) const {
    double now_s = clock_.now();
    std::vector<TrafficAircraft> all;
    std::shared_ptr<TrafficSource> source;
    {
        std::lock_guard lock(mutex_);
        source = source_;
        for (const auto& [key, pilot] : pilots_) {
            if (!is_current(pilot, now_s)) {
                continue;
            }
            const PositionReport& position = *pilot.position;
            TrafficAircraft aircraft;
            aircraft.icao_address = pilot.icao_address;
            aircraft.latitude = position.latitude;
            aircraft.longitude = position.longitude;
            aircraft.altitude_ft = position.altitude_ft;
            aircraft.vertical_speed_ft_min = position.vertical_speed_fpm;
            aircraft.heading_true = position.track_deg;
            aircraft.velocity_knots = position.ground_speed_kt;
            aircraft.airborne = position.ground_speed_kt >= AIRBORNE_SPEED_KT;
            aircraft.callsign = pilot.callsign;
            aircraft.squawk_code = position.squawk_code;
            if (pilot.flight_plan) {
                aircraft.departure_airport = pilot.flight_plan->departure_airport;
                aircraft.arrival_airport = pilot.flight_plan->arrival_airport;
                aircraft.airplane_model = pilot.flight_plan->airplane_model;
                aircraft.airplane_livery = pilot.flight_plan->airplane_livery;
                aircraft.flightplan_route = pilot.flight_plan->flightplan_route;
            }
            aircraft.last_update_s = pilot.position_time_s;
            all.push_back(std::move(aircraft));
        }
    }
    if (source) {
        auto more = source->aircraft_at(now_s);
        all.insert(all.end(), std::make_move_iterator(more.begin()),
                   std::make_move_iterator(more.end()));
    }

    std::vector<std::pair<double, TrafficAircraft>> near;
    for (auto& aircraft : all) {
        double distance =
            great_circle_miles(lat_deg, lon_deg, aircraft.latitude, aircraft.longitude);
        if (distance <= radius_miles) {
            near.emplace_back(distance, std::move(aircraft));
        }
    }
    std::stable_sort(near.begin(), near.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<TrafficAircraft> result;
    result.reserve(near.size());
    for (auto& entry : near) {
        result.push_back(std::move(entry.second));
    }
    return result;
}

std::size_t PilotRegistry::active_count() const {
    double now_s = clock_.now();
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(
        std::count_if(pilots_.begin(), pilots_.end(),
                      [&](const auto& entry) { return is_current(entry.second, now_s); }));
}

void PilotRegistry::set_traffic_source(std::shared_ptr<TrafficSource> source) {
    std::lock_guard lock(mutex_);
    source_ = std::move(source);
}

}  // namespace tarvel::standin
