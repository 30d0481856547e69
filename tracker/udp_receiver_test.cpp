#include "tracker/udp_receiver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "intake/shared_udp_port.h"
#include "support/testing/temp_dir.h"
#include "tracker/receiver_test_support.h"
#include "tracker/record_plausibility.h"

namespace tarvel::kestrow {
namespace {

using namespace std::chrono_literals;
using testing::DatagramSender;
using testing::eventually;
using testing::HeldClock;
using testing::ReceiverLog;

constexpr double T0 = 1'700'000'000.0;

std::string xtraffic(const std::string& address, const std::string& callsign,
                     const std::string& altitude_ft = "35000") {
    return "XTRAFFICAerofly FS 4," + address + ",50.05,8.57," + altitude_ft + ",-500,1,271.5,452," +
           callsign;
}

std::vector<std::string> order(const TrafficMap& traffic) {
    std::vector<std::string> seen;
    for (const auto& [address, record] : traffic) {
        seen.push_back(address + "=" + record->callsign);
    }
    return seen;
}

class UdpReceiverTest : public ::testing::Test {
  protected:
    UDPReceiverTuning tuning() {
        UDPReceiverTuning tuning;
        log.attach(tuning);
        tuning.recording_dir = dir.path() / "output_recorder";
        return tuning;
    }

    // A receiver with its own UDP data source, every port chosen by the system.
    void start() {
        receiver = std::make_unique<UDPReceiver>(0, 0, false, "localhost", false, nullptr, clock,
                                                 tuning());
        receiver->start_receiving();
        ASSERT_NE(receiver->port(), 0);
        ASSERT_NE(receiver->traffic_port(), 0);
    }

    void send_traffic(const std::string& text) { sender.send(text, receiver->traffic_port()); }
    void send_simulator(const std::string& text) { sender.send(text, receiver->port()); }

    bool traffic_holds(const std::string& address, const std::string& callsign) const {
        auto entry = receiver->find_traffic(address);
        return entry && entry->data->callsign == callsign;
    }

    HeldClock clock{T0};
    ReceiverLog log;
    tarvel::testing::TempDir dir;
    DatagramSender sender;
    std::unique_ptr<UDPReceiver> receiver;
};

TEST_F(UdpReceiverTest, ASnapshotWithoutDataHasNothingAndIsNotConnected) {
    UDPReceiver idle(0, 0, false, "localhost", false, nullptr, clock, tuning());
    ReceiverSnapshot snapshot = idle.get_latest_data();
    EXPECT_EQ(snapshot.gps, nullptr);
    EXPECT_EQ(snapshot.attitude, nullptr);
    EXPECT_EQ(snapshot.aircraft, nullptr);
    EXPECT_TRUE(snapshot.traffic.empty());
    EXPECT_FALSE(snapshot.connected);
    EXPECT_EQ(idle.simulator_name(), "Unknown");
    EXPECT_TRUE(idle.owns_simulator_data_source());
    EXPECT_EQ(idle.traffic_radius(), 12500.0);
    EXPECT_EQ(idle.poll_interval(), 2.0);
    EXPECT_FALSE(idle.running());
}

TEST_F(UdpReceiverTest, TrafficDatagramsKeepTheirPlaceWhenReplaced) {
    start();
    send_traffic(xtraffic("AAAAAA", "FIRST"));
    send_traffic(xtraffic("BBBBBB", "SECOND"));
    ASSERT_TRUE(eventually([&] { return traffic_holds("BBBBBB", "SECOND"); }));
    clock.advance(3.0);
    send_traffic(xtraffic("AAAAAA", "FIRST B", "36000"));
    send_traffic(xtraffic("CCCCCC", "THIRD"));
    ASSERT_TRUE(eventually([&] { return traffic_holds("CCCCCC", "THIRD"); }));

    ReceiverSnapshot snapshot = receiver->get_latest_data();
    EXPECT_EQ(order(snapshot.traffic),
              (std::vector<std::string>{"AAAAAA=FIRST B", "BBBBBB=SECOND", "CCCCCC=THIRD"}));
    // A datagram has no squawk, airports, model, livery or route: the feed's placeholders.
    EXPECT_EQ(**snapshot.traffic.find("AAAAAA"), (AirTrafficData{.icao_address = "AAAAAA",
                                                                 .latitude = 50.05,
                                                                 .longitude = 8.57,
                                                                 .altitude_ft = 36000.0,
                                                                 .vertical_speed_ft_min = -500.0,
                                                                 .airborne_flag = 1,
                                                                 .heading_true = 271.5,
                                                                 .velocity_knots = 452.0,
                                                                 .callsign = "FIRST B",
                                                                 .squawk_code = "0000",
                                                                 .departure_airport = "N/B",
                                                                 .arrival_airport = "N/B",
                                                                 .airplane_model = "N/B",
                                                                 .airplane_livery = "N/B",
                                                                 .flightplan_route = "NO DATA"}));
    EXPECT_EQ(receiver->find_traffic("AAAAAA")->receive_time, T0 + 3.0);
    EXPECT_EQ(receiver->find_traffic("BBBBBB")->receive_time, T0);
    EXPECT_TRUE(snapshot.connected);
}

TEST_F(UdpReceiverTest, RecordsWithImpossibleValuesAreRefusedWithOneCollapsedLine) {
    start();
    send_simulator("XGPSAerofly FS 4,8.57,50.05,100,271.5,10");
    ASSERT_TRUE(eventually([&] { return receiver->latest_gps_data() != nullptr; }));
    const std::vector<std::string> bad_traffic = {
        "XTRAFFICAerofly FS 4,BAD001,1e30,8.57,35000,-500,1,271.5,452,BAD1",
        "XTRAFFICAerofly FS 4,BAD002,50.05,-181,35000,-500,1,271.5,452,BAD2",
        "XTRAFFICAerofly FS 4,BAD003,50.05,8.57,9999999999999999999999999,-500,1,271.5,452,BAD3",
        "XTRAFFICAerofly FS 4,BAD004,nan,8.57,35000,-500,1,271.5,452,BAD4",
        "XTRAFFICAerofly FS 4,BAD005,50.05,8.57,35000,-500,1,inf,452,BAD5",
    };
    for (const std::string& text : bad_traffic) {
        send_traffic(text);
    }
    send_simulator("XGPSAerofly FS 4,8.57,50.05,40000,271.5,10");  // 131,234 ft
    send_traffic(xtraffic("AAAAAA", "GOOD"));
    ASSERT_TRUE(eventually([&] { return traffic_holds("AAAAAA", "GOOD"); }));
    // Numbers the datagram reader cannot take (nan, inf, 25 digits) fail it before.
    ASSERT_TRUE(eventually([&] {
        return receiver->refused_records() + long(log.count("DEBUG: Failed")) == 6;
    })) << receiver->refused_records();
    EXPECT_GE(receiver->refused_records(), 3);

    const ReceiverSnapshot snapshot = receiver->get_latest_data();
    EXPECT_EQ(order(snapshot.traffic), (std::vector<std::string>{"AAAAAA=GOOD"}));
    ASSERT_NE(snapshot.gps, nullptr);
    EXPECT_EQ(snapshot.gps->latitude, 50.05) << "the refused fix does not move the map";
    const auto refused = log.debug_starting("[DEBUG KESTROW] Refused ");
    ASSERT_EQ(refused.size(), 1u) << "collapsed into one line";
    EXPECT_TRUE(refused[0].always);
    EXPECT_TRUE(refused[0].message.ends_with("outside -90..90") ||
                refused[0].message.ends_with("beyond 100000 ft") ||
                refused[0].message.ends_with("outside -180..180"))
        << refused[0].message;

    // After the quiet time a snapshot writes the count of those held back.
    clock.advance(10.0);
    receiver->get_latest_data();
    const auto counted = log.debug_starting(RefusedRecords::KIND);
    ASSERT_EQ(counted.size(), 1u);
    EXPECT_EQ(counted[0].message,
              RepeatLimiter::dropped_line(RefusedRecords::KIND, receiver->refused_records() - 1,
                                          RefusedRecords::COLLAPSE_S));
}

TEST_F(UdpReceiverTest, UnreadableTrafficDatagramsAreReportedAndTheFeedGoesOn) {
    start();
    // Not traffic: ignored, but a sign of life.
    clock.set(T0 + 1.0);
    send_traffic("HELLO,1,2,3");
    ASSERT_TRUE(eventually([&] { return receiver->last_receive_time() == T0 + 1.0; }));

    send_traffic("XTRAFFIC,AAAAAA,50,8,1000,0,2,90,100,BAD FLAG");  // airborne flag 2
    ASSERT_TRUE(eventually([&] { return log.count("DEBUG: Failed to parse XTRAFFIC") == 1; }));
    send_traffic("XTRAFFIC,AAAAAA,5.0.1,8,1000,0,1,90,100,BAD NUMBER");
    send_traffic("XTRAFFIC,AAAAAA,50,8,1000,0,1,90,100,BAD \xff\xfe");
    ASSERT_TRUE(eventually([&] { return log.count("Error receiving traffic data: ") == 2; }));
    send_traffic("  " + xtraffic("DDDDDD", "GOOD") + "\r\n");  // not a traffic text: ignored
    send_traffic(xtraffic("EEEEEE", "GOOD") + "\r\n");
    ASSERT_TRUE(eventually([&] { return traffic_holds("EEEEEE", "GOOD"); }));
    EXPECT_FALSE(receiver->find_traffic("AAAAAA"));
    EXPECT_FALSE(receiver->find_traffic("DDDDDD"));
    EXPECT_EQ(log.count("DEBUG: Failed to parse XTRAFFIC message!"), 1u);
}

TEST_F(UdpReceiverTest, AFloodOfUnreadableTrafficGetsAFewLinesPerSecondAndACount) {
    start();
    constexpr std::size_t FLOOD = 30;
    for (std::size_t i = 0; i < FLOOD; ++i) {
        send_traffic("XTRAFFIC,AAAAAA,50,8,1000,0,2,90,100,BAD FLAG");
    }
    // Loopback keeps the order: once this aircraft is in, the flood has been read.
    send_traffic(xtraffic("EEEEEE", "DLH.123"));
    ASSERT_TRUE(eventually([&] { return traffic_holds("EEEEEE", "DLH"); }));
    const std::size_t shown = log.count("DEBUG: Failed to parse XTRAFFIC message!");
    EXPECT_GE(shown, 1u);
    EXPECT_LE(shown, 5u);

    clock.advance(1.0);
    const std::string count = std::to_string(FLOOD - shown) + " more lines like this were dropped";
    ASSERT_TRUE(eventually(
        [&] { return log.count("DEBUG: Failed to parse XTRAFFIC message: " + count) == 1; }));
    send_traffic("XTRAFFIC,AAAAAA,50,8,1000,0,2,90,100,BAD FLAG");
    ASSERT_TRUE(eventually(
        [&] { return log.count("DEBUG: Failed to parse XTRAFFIC message!") == shown + 1; }));
}

TEST_F(UdpReceiverTest, TrafficExpiresAtExactlyThirtySecondsAndTheOwnFixNever) {
    start();
    send_simulator("XGPSAerofly FS 4,8.57,50.05,100,271.5,10");
    send_traffic(xtraffic("AAAAAA", "OLD"));
    ASSERT_TRUE(eventually([&] { return traffic_holds("AAAAAA", "OLD"); }));
    ASSERT_TRUE(eventually([&] { return receiver->latest_gps_data() != nullptr; }));
    clock.set(T0 + 10.0);
    send_traffic(xtraffic("BBBBBB", "NEWER"));
    ASSERT_TRUE(eventually([&] { return traffic_holds("BBBBBB", "NEWER"); }));

    clock.set(T0 + 14.999);
    EXPECT_TRUE(receiver->get_latest_data().connected);
    clock.set(T0 + 15.0);
    EXPECT_FALSE(receiver->get_latest_data().connected);

    clock.set(T0 + 29.999);
    EXPECT_EQ(receiver->get_latest_data().traffic.size(), 2u);
    clock.set(T0 + 30.0);
    ReceiverSnapshot snapshot = receiver->get_latest_data();
    EXPECT_EQ(order(snapshot.traffic), (std::vector<std::string>{"BBBBBB=NEWER"}));
    EXPECT_FALSE(receiver->find_traffic("AAAAAA")) << "the expiry replaces the table itself";
    clock.set(T0 + 40.0);
    EXPECT_TRUE(receiver->get_latest_data().traffic.empty());

    clock.set(T0 + 1000.0);
    snapshot = receiver->get_latest_data();
    ASSERT_NE(snapshot.gps, nullptr);
    EXPECT_EQ(snapshot.gps->latitude, 50.05);
    EXPECT_FALSE(snapshot.connected);
}

TEST_F(UdpReceiverTest, OwnPositionAttitudeIdentityAndNameFromTheSimulatorPort) {
    start();
    send_simulator("XGPS,8.57,50.05,100,271.5,10");  // no name in the type field
    ASSERT_TRUE(eventually([&] { return receiver->latest_gps_data() != nullptr; }));
    auto gps = receiver->latest_gps_data();
    EXPECT_EQ(*gps, (GPSData{8.57, 50.05, 100 * 3.28084, 271.5, 10 * 1.944}));
    ASSERT_TRUE(eventually([&] { return receiver->simulator_name().empty(); }));
    EXPECT_FALSE(receiver->simulator_name_set());

    send_simulator("XATTAerofly FS 4,271.5,2.5,-1.25");
    ASSERT_TRUE(eventually([&] { return receiver->latest_attitude_data() != nullptr; }));
    EXPECT_EQ(*receiver->latest_attitude_data(), (AttitudeData{271.5, 2.5, -1.25}));
    EXPECT_EQ(receiver->simulator_name(), "Aerofly FS 4");
    EXPECT_TRUE(receiver->simulator_name_set());

    send_simulator("XAIRCRAFTAerofly FS 4,c172,C172,D-EABC,DEABC,3C4B2A,LH_123");
    ASSERT_TRUE(eventually([&] { return receiver->latest_aircraft_data() != nullptr; }));
    EXPECT_EQ(*receiver->latest_aircraft_data(),
              (AircraftData{"c172", "C172", "D-EABC", "DEABC", "3C4B2A", "LH_123"}));

    send_simulator("XGPSOther Sim,8.6,50.1,100,271.5,10");
    ASSERT_TRUE(eventually([&] { return receiver->latest_gps_data()->latitude == 50.1; }));
    EXPECT_EQ(receiver->simulator_name(), "Aerofly FS 4");

    // A field that does not convert is an error and leaves the attitude; one without the form
    // makes it absent until the next good one.
    send_simulator("XATT,1.2.3,0,0");
    ASSERT_TRUE(eventually([&] { return log.count("Error receiving data: ") == 1; }));
    EXPECT_NE(receiver->latest_attitude_data(), nullptr);
    send_simulator("XATT,271.5,2.5");
    ASSERT_TRUE(eventually([&] { return receiver->latest_attitude_data() == nullptr; }));
    send_simulator("XAIRCRAFT,c172,C172,D.EABC,DEABC,3C4B2A,LH123");
    ASSERT_TRUE(eventually([&] { return receiver->latest_aircraft_data() == nullptr; }));
    send_simulator("XATT,90,0,0");
    ASSERT_TRUE(eventually([&] { return receiver->latest_attitude_data() != nullptr; }));

    ReceiverSnapshot snapshot = receiver->get_latest_data();
    EXPECT_EQ(snapshot.attitude->true_heading, 90.0);
    EXPECT_EQ(snapshot.aircraft, nullptr);
    EXPECT_EQ(snapshot.gps->latitude, 50.1);
}

TEST_F(UdpReceiverTest, StopEndsEveryListenerAtOnceWithoutAnErrorLine) {
    start();
    const int port = receiver->port();
    const int traffic_port = receiver->traffic_port();
    auto source = receiver->simulator_data_source();
    std::this_thread::sleep_for(50ms);  // both listeners are waiting in a receive now

    auto begin = std::chrono::steady_clock::now();
    receiver->stop();
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 500ms);
    EXPECT_FALSE(receiver->running());
    EXPECT_FALSE(source->running()) << "an owned source is stopped";
    EXPECT_FALSE(is_shared_udp_port_open(port));
    EXPECT_FALSE(is_shared_udp_port_open(traffic_port));
    receiver->stop();
    receiver.reset();
    for (const std::string& line : log.lines()) {
        EXPECT_EQ(line.find("Error"), std::string::npos) << line;
    }
}

TEST_F(UdpReceiverTest, AHandedInSourceReplacesTheOwnedOneAndIsNeverStopped) {
    start();
    send_traffic(xtraffic("AAAAAA", "KEPT"));
    ASSERT_TRUE(eventually([&] { return traffic_holds("AAAAAA", "KEPT"); }));
    auto owned = receiver->simulator_data_source();

    auto shared = std::make_shared<SimulatorDataSource>(DataSourceType::UDP, 0, "localhost",
                                                        FSWIDGET_PORT, false, clock);
    shared->start();
    receiver->replace_simulator_data_source(shared);
    EXPECT_FALSE(owned->running());
    EXPECT_FALSE(receiver->owns_simulator_data_source());
    EXPECT_EQ(receiver->simulator_data_source(), shared);

    sender.send("XGPS,9.0,51.0,0,0,0", shared->udp_port());
    ASSERT_TRUE(eventually([&] {
        auto gps = receiver->latest_gps_data();
        return gps && gps->latitude == 51.0;
    }));
    // The attitude listener stays where it was.
    send_simulator("XATT,45,0,0");
    ASSERT_TRUE(eventually([&] { return receiver->latest_attitude_data() != nullptr; }));
    EXPECT_TRUE(traffic_holds("AAAAAA", "KEPT"));

    receiver->stop();
    EXPECT_TRUE(shared->running());
    shared->stop();
}

class Recording : public UdpReceiverTest {
  protected:
    std::filesystem::path file(const std::string& kind, double time) const {
        return dir.path() / "output_recorder" /
               ("output_" + kind + "_DATA_" + recording_stamp(time) + ".csv");
    }
    static std::string read(const std::filesystem::path& path) {
        return tarvel::testing::read_file(path);
    }
};

TEST_F(Recording, EverySnapshotAddsRowsUntilRecordingEnds) {
    start();
    receiver->set_csv_logging(true);
    EXPECT_TRUE(receiver->log_to_csv());
    const std::string gps_header = "Timestamp,Latitude,Longitude,Altitude,Track,Ground_Speed\r\n";
    const std::string attitude_header = "Timestamp,True_Heading,Pitch,Roll\r\n";
    const std::string traffic_header =
        "Timestamp,ICAO,Latitude,Longitude,Altitude_ft,VS_ft_min,Airborne,Heading,Velocity_kts,"
        "Callsign,Departure_Airport,Arrival_Airport,Airplane_Model,Airplane_Livery\r\n";
    EXPECT_EQ(read(file("GPS", T0)), gps_header);
    EXPECT_EQ(read(file("ATTITUDE", T0)), attitude_header);
    EXPECT_EQ(read(file("TRAFFIC", T0)), traffic_header);

    send_simulator("XGPSAerofly,8.5,50.0,0,90.5,0");
    send_simulator("XATTAerofly,271.5,2.0,-1.0");
    send_traffic(xtraffic("3C6444", "DLH 4AB"));
    ASSERT_TRUE(eventually([&] {
        return receiver->latest_gps_data() && receiver->latest_attitude_data() &&
               receiver->find_traffic("3C6444");
    }));
    clock.set(T0 + 0.25);
    receiver->get_latest_data();
    EXPECT_EQ(read(file("GPS", T0)), gps_header + "1700000000.25,50.0,8.5,0.0,90.5,0.0\r\n");
    EXPECT_EQ(read(file("ATTITUDE", T0)), attitude_header + "1700000000.25,271.5,2.0,-1.0\r\n");
    EXPECT_EQ(read(file("TRAFFIC", T0)),
              traffic_header +
                  "1700000000.0,3C6444,50.05,8.57,35000.0,-500.0,1,271.5,452.0,DLH 4AB,N/B,N/B,"
                  "N/B,N/B\r\n");

    receiver->set_csv_logging(false);
    EXPECT_FALSE(receiver->log_to_csv());
    receiver->get_latest_data();
    EXPECT_EQ(read(file("ATTITUDE", T0)), attitude_header + "1700000000.25,271.5,2.0,-1.0\r\n");
}

TEST_F(Recording, ArmedRecordingStartsWithTheFirstDatagramOnceThereIsData) {
    start();
    receiver->arm_recording();
    EXPECT_TRUE(receiver->armed_for_recording());
    EXPECT_FALSE(receiver->log_to_csv());

    // Without an own position or traffic the arming waits.
    send_simulator("XATT,1,2,3");
    ASSERT_TRUE(eventually([&] { return receiver->latest_attitude_data() != nullptr; }));
    EXPECT_TRUE(receiver->armed_for_recording());

    clock.set(T0 + 5.0);
    send_simulator("XGPS,8.5,50.0,0,90.5,0");
    ASSERT_TRUE(eventually([&] { return receiver->latest_gps_data() != nullptr; }));
    // The listener may have seen the position datagram before the data source stored it; the
    // next datagram finds the position in any case.
    ASSERT_TRUE(eventually([&] {
        send_simulator("XATT,1,2,3");
        return eventually([&] { return receiver->log_to_csv(); }, 100ms);
    }));
    EXPECT_FALSE(receiver->armed_for_recording());
    EXPECT_TRUE(std::filesystem::exists(file("GPS", T0 + 5.0)));
    EXPECT_TRUE(std::filesystem::exists(file("TRAFFIC", T0 + 5.0)));
}

TEST_F(Recording, FilesThatCannotBeMadeAreReported) {
    // A file where the folder should be.
    dir.write("output_recorder", "in the way");
    start();
    EXPECT_THROW(receiver->set_csv_logging(true), std::runtime_error);

    receiver->arm_recording();
    send_simulator("XGPS,8.5,50.0,0,90.5,0");
    ASSERT_TRUE(eventually([&] { return receiver->latest_gps_data() != nullptr; }));
    ASSERT_TRUE(eventually([&] {
        send_simulator("XATT,1,2,3");
        return eventually([&] { return log.count("Error receiving data: ") >= 1; }, 100ms);
    }));
    EXPECT_EQ(log.count("Error receiving data: "), 1u) << "the arming fires once";
    EXPECT_TRUE(receiver->log_to_csv()) << "recording is on, without files";
    receiver->get_latest_data();
}

}  // namespace
}  // namespace tarvel::kestrow
