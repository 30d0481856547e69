// The traffic data layer with 5,000 aircraft, the most a wide query radius brings in:
// - AnswerToTable: the body of one traffic answer (generated here in the service's own format)
//   read and made the receiver's new traffic table; target at most 20 ms;
// - PollCycle: the same plus everything else the poll does with an answer (tower checks and the
//   per-aircraft console lines, the console channel muted as a user with this much traffic
//   would have it);
// - Snapshot: get_latest_data on a receiver that holds 5,000 aircraft from a real poll of the
//   stand-in service; target at most 2 ms;
// - HandOver: the user-interface thread's wait when the traffic feed changes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/terminal_debug.h"
#include "tools/standin/service.h"
#include "tools/standin/traffic_source.h"
#include "tracker/receiver_state.h"
#include "tracker/receiver_test_support.h"
#include "tracker/traffic_answer.h"
#include "tracker/udp_receiver.h"

namespace tarvel::kestrow {
namespace {

constexpr int AIRCRAFT = 5000;

// A believable crowd around 50 N 8 E: most with a flight plan, some with a long route, a few
// controllers' towers.
std::vector<standin::TrafficAircraft> crowd() {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> spread(-8.0, 8.0);
    std::vector<standin::TrafficAircraft> all;
    const char* airports[] = {"EDDF", "EGLL", "LFPG", "EHAM", "LSZH", "EDDM", "LOWW", "EKCH"};
    for (int i = 0; i < AIRCRAFT; ++i) {
        standin::TrafficAircraft aircraft;
        char address[8];
        std::snprintf(address, sizeof address, "%06X", 0x3C0000 + i);
        aircraft.icao_address = address;
        aircraft.latitude = 50.0 + spread(random);
        aircraft.longitude = 8.0 + spread(random);
        aircraft.altitude_ft = 1000.0 + 37000.0 * std::abs(spread(random)) / 8.0;
        aircraft.vertical_speed_ft_min = 200.0 * spread(random);
        aircraft.heading_true = 180.0 + 22.5 * spread(random);
        aircraft.velocity_knots = 250.0 + 25.0 * spread(random);
        aircraft.airborne = i % 10 != 0;
        aircraft.last_update_s = 1'700'000'000.0;
        if (i % 500 == 0) {
            aircraft.callsign = "ATC_" + std::string(airports[i % 8]).substr(0, 4);
            aircraft.airplane_model = airports[i % 8];
            aircraft.airplane_livery = "TOWER";
        } else {
            aircraft.callsign = "DLH" + std::to_string(100 + i);
            aircraft.squawk_code = std::to_string(1000 + i % 7000);
            if (i % 4 != 0) {
                aircraft.departure_airport = airports[i % 8];
                aircraft.arrival_airport = airports[(i + 3) % 8];
                aircraft.airplane_model = i % 2 ? "A320neo" : "Boeing 737-800";
                aircraft.airplane_livery = "Lufthansa";
            }
            if (i % 2 == 0) {
                aircraft.flightplan_route = "EDDF SULUS UZ29 TORNI Z74 HAREM T104 ROTEM EGLL";
            }
        }
        all.push_back(aircraft);
    }
    return all;
}

std::string answer_body() {
    nlohmann::json traffic = nlohmann::json::array();
    for (const auto& aircraft : crowd()) {
        traffic.push_back(standin::to_json(aircraft));
    }
    return nlohmann::json{{"traffic", traffic},
                          {"count", AIRCRAFT},
                          {"query", {{"lat", 50.0}, {"lon", 8.0}, {"radius_miles", 12500.0}}}}
        .dump();
}

void AnswerToTable(benchmark::State& bench) {
    const std::string body = answer_body();
    std::mutex table_mutex;
    TrafficTable table;
    for (auto _ : bench) {
        TrafficAnswer answer = parse_traffic_answer(body);
        TrafficTable fresh = build_traffic_table(answer.entries, 1'700'000'000.0);
        std::lock_guard lock(table_mutex);
        std::swap(table, fresh);
    }
    bench.counters["bytes"] = static_cast<double>(body.size());
    bench.counters["aircraft"] = static_cast<double>(table.size());
}
BENCHMARK(AnswerToTable)->Unit(benchmark::kMillisecond);

void PollCycle(benchmark::State& bench) {
    apply_cli_terminal_debug("none");
    HttpReply reply;
    reply.status = 200;
    reply.body = answer_body();
    testing::HeldClock clock;
    detail::ReceiverState state(clock, UDPReceiverTuning{});
    state.running = true;
    detail::ThreadControl control;
    detail::PollSettings settings;
    settings.own_icao = "3C0001";
    int request = 0;
    for (auto _ : bench) {
        detail::handle_traffic_reply(state, control, settings, reply, ++request);
    }
    std::lock_guard lock(state.traffic_mutex);
    bench.counters["aircraft"] = static_cast<double>(state.traffic_data.size());
    apply_cli_terminal_debug(std::nullopt);
}
BENCHMARK(PollCycle)->Unit(benchmark::kMillisecond);

class Crowd : public standin::TrafficSource {
  public:
    std::vector<standin::TrafficAircraft> aircraft_at(double) override { return all_; }

  private:
    std::vector<standin::TrafficAircraft> all_ = crowd();
};

void Snapshot(benchmark::State& bench) {
    apply_cli_terminal_debug("none");
    standin::ServiceOptions options;
    options.accept_any_key = true;
    standin::Service service(options);
    service.set_traffic_source(std::make_shared<Crowd>());
    service.start();
    // The clock stands still, so the table neither ages out nor is polled again meanwhile.
    testing::HeldClock clock;
    UDPReceiverTuning tuning;
    tuning.print_line = [](const std::string&) {};
    UDPReceiver receiver(0, 0, false, "localhost", false,
                         std::make_shared<SimulatorDataSource>(DataSourceType::UDP, 0), clock,
                         tuning);
    receiver.start_receiving();
    receiver.set_http_api(service.base_url(), "bench-key", 12500.0, 2.0, 50.0, 8.0);
    if (!testing::eventually([&] { return receiver.traffic_data().size() == AIRCRAFT; },
                             std::chrono::seconds(30))) {
        bench.SkipWithError("the poll did not bring the aircraft in");
        return;
    }
    std::size_t held = 0;
    for (auto _ : bench) {
        ReceiverSnapshot snapshot = receiver.get_latest_data();
        held = snapshot.traffic.size();
        benchmark::DoNotOptimize(snapshot);
    }
    bench.counters["aircraft"] = static_cast<double>(held);
    receiver.stop();
    apply_cli_terminal_debug(std::nullopt);
}
BENCHMARK(Snapshot)->Unit(benchmark::kMillisecond);

// How long the user-interface thread waits for a feed hand-over: from the UDP listener to the
// poll (set_http_api), and back while the poll's request is in flight (disable_http_api). The
// service never answers, so every disable_http_api has a request to abort. Target: about
// 100 ms each. The time is the sum of the two waits.
void HandOver(benchmark::State& bench) {
    apply_cli_terminal_debug("none");
    standin::ServiceOptions options;
    options.accept_any_key = true;
    standin::Service service(options);
    service.set_fault("/api/traffic", standin::Fault::black_hole_fault());
    service.start();
    UDPReceiverTuning tuning;
    tuning.print_line = [](const std::string&) {};
    tuning.debug_print = [](const std::string&, const std::string&, bool) {};
    UDPReceiver receiver(0, 0, false, "localhost", false,
                         std::make_shared<SimulatorDataSource>(DataSourceType::UDP, 0),
                         system_clock(), tuning);
    receiver.start_receiving();
    double to_poll_s = 0.0;
    double to_udp_s = 0.0;
    double longest_s = 0.0;
    std::size_t requests = 0;
    for (auto _ : bench) {
        // The UDP listener is somewhere in its wait for a datagram, as when a user switches.
        std::this_thread::sleep_for(std::chrono::milliseconds(10 + (requests * 37) % 140));
        auto begin = std::chrono::steady_clock::now();
        receiver.set_http_api(service.base_url(), "bench-key");
        auto polling = std::chrono::steady_clock::now();
        service.wait_for_requests(++requests, 5.0);
        auto in_flight = std::chrono::steady_clock::now();
        receiver.disable_http_api();
        auto end = std::chrono::steady_clock::now();
        double first = std::chrono::duration<double>(polling - begin).count();
        double second = std::chrono::duration<double>(end - in_flight).count();
        to_poll_s += first;
        to_udp_s += second;
        longest_s = std::max({longest_s, first, second});
        bench.SetIterationTime(first + second);
    }
    const auto n = static_cast<double>(bench.iterations());
    bench.counters["to_poll_ms"] = 1000.0 * to_poll_s / n;
    bench.counters["to_udp_ms"] = 1000.0 * to_udp_s / n;
    bench.counters["longest_ms"] = 1000.0 * longest_s;
    receiver.stop();
    apply_cli_terminal_debug(std::nullopt);
}
BENCHMARK(HandOver)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
}  // namespace tarvel::kestrow

BENCHMARK_MAIN();
