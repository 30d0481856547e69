#include "tools/simfeed/traffic_scenario.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>
#include <set>

#include "tracker/geodesy.h"

namespace tarvel::simfeed {

namespace {

constexpr double SECONDS_PER_HOUR = 3600.0;

const char* const AIRLINES[] = {"DLH", "AUA", "SAS", "KLM", "BAW", "AFR", "EZY", "RYR",
                                "SWR", "EWG", "UAL", "QFA", "ANZ", "FJI", "THY", "LOT"};

std::string hex_address(std::mt19937& random, std::set<std::string>& used) {
    std::uniform_int_distribution<std::uint32_t> any(0x100000, 0xFFFFFF);
    for (;;) {
        char text[8];
        std::snprintf(text, sizeof text, "%06X", static_cast<unsigned>(any(random)));
        if (used.insert(text).second) {
            return text;
        }
    }
}

std::string airline_callsign(std::mt19937& random, std::set<std::string>& used) {
    std::uniform_int_distribution<std::size_t> airline(0, std::size(AIRLINES) - 1);
    std::uniform_int_distribution<int> flight(1, 9999);
    std::uniform_int_distribution<int> style(0, 9);
    for (;;) {
        std::string callsign;
        switch (style(random)) {
            case 0: {
                // General aviation, with a registration as the callsign.
                const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
                std::uniform_int_distribution<int> letter(0, 25);
                callsign = "D-E";
                for (int i = 0; i < 3; ++i) {
                    callsign += letters[letter(random)];
                }
                break;
            }
            case 1:
                // Some feeds keep a blank inside the callsign.
                callsign =
                    std::string(AIRLINES[airline(random)]) + " " + std::to_string(flight(random));
                break;
            default:
                callsign = std::string(AIRLINES[airline(random)]) + std::to_string(flight(random));
        }
        if (used.insert(callsign).second) {
            return callsign;
        }
    }
}

// Airports for towers and ground traffic: the route's two, then the nearest others of the
// table.
std::vector<Airport> airports_near(const Route& route) {
    std::vector<Airport> airports = {route.departure(), route.arrival()};
    const RoutePoint middle = route.at(route.length_nm() / 2.0);
    std::vector<Airport> others;
    for (const Airport& airport : known_airports()) {
        if (airport.icao != route.departure().icao && airport.icao != route.arrival().icao) {
            others.push_back(airport);
        }
    }
    auto distance = [&](const Airport& a) {
        return kestrow::haversine_nm(middle.position.lat, middle.position.lon, a.latitude_deg,
                                     a.longitude_deg);
    };
    std::sort(others.begin(), others.end(),
              [&](const Airport& a, const Airport& b) { return distance(a) < distance(b); });
    airports.insert(airports.end(), others.begin(), others.end());
    return airports;
}

// A tower callsign such as "ATC_EDDH"; the service keeps callsigns of up to 8 characters.
std::string tower_callsign(const std::string& code) {
    return "ATC_" + code.substr(0, 4);
}

// "X" and three letters or digits, distinct for the first 46656 numbers.
std::string imagined_airport_code(std::size_t number) {
    const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string code = "X000";
    for (int place = 3; place >= 1; --place) {
        code[place] = digits[number % 36];
        number /= 36;
    }
    return code;
}

double wrap_deg(double degrees) {
    return normalize_deg(degrees);
}

}  // namespace

TrafficScenario::TrafficScenario(const Route& route, int aircraft_count, int tower_count,
                                 std::uint32_t seed) {
    const int count = std::clamp(aircraft_count, 0, MAX_TRAFFIC_AIRCRAFT);
    const int towers = std::clamp(tower_count, 0, count);
    std::mt19937 random(seed);
    std::set<std::string> addresses;
    std::set<std::string> callsigns;
    const std::vector<Airport> airports = airports_near(route);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    auto between = [&](double low, double high) { return low + (high - low) * unit(random); };

    for (int i = 0; i < towers; ++i) {
        TrafficAircraft tower;
        tower.path = TrafficPath::tower;
        tower.icao_address = hex_address(random, addresses);
        if (static_cast<std::size_t>(i) < airports.size()) {
            const Airport& airport = airports[i];
            tower.callsign = tower_callsign(airport.icao);
            tower.centre = {airport.latitude_deg, airport.longitude_deg};
            tower.base_altitude_ft = airport.elevation_ft;
        } else {
            // More towers than airports: controllers of imagined fields along the route.
            tower.callsign = tower_callsign(imagined_airport_code(i - airports.size()));
            const RoutePoint point = route.at(between(0.0, route.length_nm()));
            tower.centre = kestrow::destination_point(point.position.lat, point.position.lon,
                                                      between(5.0, 40.0), between(0.0, 360.0));
            tower.base_altitude_ft = between(0.0, 2000.0);
        }
        callsigns.insert(tower.callsign);
        aircraft_.push_back(tower);
    }

    for (int i = towers; i < count; ++i) {
        TrafficAircraft plane;
        plane.icao_address = hex_address(random, addresses);
        plane.callsign = airline_callsign(random, callsigns);
        plane.clockwise = unit(random) < 0.5;
        plane.phase_offset_s = between(0.0, 3600.0);
        const double kind = unit(random);
        if (kind < 0.15) {
            const Airport& airport = airports[random() % std::min<std::size_t>(2, airports.size())];
            plane.path = TrafficPath::taxiing;
            plane.centre = kestrow::destination_point(airport.latitude_deg, airport.longitude_deg,
                                                      between(0.2, 1.0), between(0.0, 360.0));
            plane.radius_nm = between(0.1, 0.4);
            plane.speed_kts = between(8.0, 20.0);
            plane.base_altitude_ft = airport.elevation_ft;
        } else {
            const RoutePoint point = route.at(between(-20.0, route.length_nm() + 20.0));
            plane.centre = kestrow::destination_point(point.position.lat, point.position.lon,
                                                      between(0.0, 40.0), between(0.0, 360.0));
            plane.course_deg = between(0.0, 360.0);
            const bool high = unit(random) < 0.6;
            plane.base_altitude_ft = high ? std::round(between(240.0, 400.0)) * 100.0
                                          : std::round(between(30.0, 150.0)) * 100.0;
            plane.speed_kts = high ? between(380.0, 500.0) : between(110.0, 300.0);
            plane.altitude_swing_ft = unit(random) < 0.4 ? between(500.0, 4000.0) : 0.0;
            plane.swing_period_s = between(300.0, 1200.0);
            if (kind < 0.55) {
                plane.path = TrafficPath::orbit;
                plane.radius_nm = between(3.0, 15.0);
            } else {
                plane.path = TrafficPath::leg;
                plane.radius_nm = between(20.0, 80.0);
            }
        }
        aircraft_.push_back(plane);
    }
}

TrafficReport TrafficScenario::report_at(std::size_t index, double time_s) const {
    const TrafficAircraft& plane = aircraft_.at(index);
    TrafficReport report;
    report.icao_address = plane.icao_address;
    report.callsign = plane.callsign;
    const double t = time_s + plane.phase_offset_s;

    if (plane.path == TrafficPath::tower) {
        report.latitude_deg = plane.centre.lat;
        report.longitude_deg = plane.centre.lon;
        report.altitude_ft = plane.base_altitude_ft;
        return report;
    }

    const double travelled_nm = plane.speed_kts * t / SECONDS_PER_HOUR;
    kestrow::GeoPoint position;
    double heading = 0.0;
    if (plane.path == TrafficPath::leg) {
        // Back and forth along the leg; the turn at each end is a reversal.
        const double length = 2.0 * plane.radius_nm;
        const double along = std::fmod(travelled_nm, 2.0 * length);
        const bool outbound = along < length;
        const double from_centre = (outbound ? along : 2.0 * length - along) - plane.radius_nm;
        position = kestrow::destination_point(plane.centre.lat, plane.centre.lon, from_centre,
                                              plane.course_deg);
        heading = outbound ? plane.course_deg : plane.course_deg + 180.0;
    } else {
        const double turned_deg = travelled_nm / (2.0 * std::numbers::pi * plane.radius_nm) * 360.0;
        const double bearing = plane.course_deg + (plane.clockwise ? turned_deg : -turned_deg);
        position = kestrow::destination_point(plane.centre.lat, plane.centre.lon, plane.radius_nm,
                                              bearing);
        heading = bearing + (plane.clockwise ? 90.0 : -90.0);
    }
    report.latitude_deg = position.lat;
    report.longitude_deg = position.lon;
    report.heading_deg = wrap_deg(heading);
    report.speed_kts = plane.speed_kts;
    report.airborne = plane.path != TrafficPath::taxiing;

    const double swing = 2.0 * std::numbers::pi * t / plane.swing_period_s;
    report.altitude_ft = plane.base_altitude_ft + plane.altitude_swing_ft * std::sin(swing);
    report.vertical_speed_ft_min = plane.altitude_swing_ft * std::cos(swing) * 2.0 *
                                   std::numbers::pi / plane.swing_period_s * 60.0;
    return report;
}

}  // namespace tarvel::simfeed
