// Pictures of the map window for a person to look at: the standalone window with traffic, a
// tower, the own aircraft and a selection over tiles from the local tile server, and both
// stripes. Nothing is compared; the test only checks that the pictures were written.
#include <QFrame>

#include <cmath>

#include "support/testing/child_process.h"
#include "support/testing/standin_service.h"
#include "tools/standin/fault.h"
#include "tracker/window/tracker_window_fixture.h"

namespace tarvel::kestrow::testing {
namespace {

class TrackerWindowScreenshots : public TrackerWindowTest {};

TEST_F(TrackerWindowScreenshots, StandaloneWindowWithTraffic) {
    AircraftTrackerApp& map = make_app();
    // Arrivals and departures around Frankfurt, a tower at the field and the own aircraft.
    std::vector<std::pair<std::string, std::string>> traffic;
    const char* callsigns[] = {"DLH4AB", "RYR12K", "BAW917", "AFR1234", "KLM55",
                               "EWG7TR", "UAE45",  "SWR3",   "CFG22",   "TUI4KL"};
    for (int i = 0; i < 10; ++i) {
        const double angle = i * 36.0 * M_PI / 180.0;
        const double lat = 50.03 + 0.22 * std::cos(angle) + 0.02 * (i % 3);
        const double lon = 8.57 + 0.34 * std::sin(angle);
        char address[8];
        std::snprintf(address, sizeof address, "3C%04X", 0x4B20 + i);
        traffic.push_back({address, xtraffic(address, lat, lon, 3000.0 + i * 2900.0,
                                             std::fmod(i * 47.0 + 20.0, 360.0), callsigns[i])});
    }
    traffic.push_back({"ATC001", xtraffic("ATC001", 50.0379, 8.5622, 364, 0, "ATC_EDDF")});
    feed_traffic(traffic);
    feed_gps(50.08, 8.45, 250.0);
    send_simulator("XAIRCRAFTAerofly FS 4,1,A320,D-AXSF,TVL101,3C6A01,TV101");
    ASSERT_TRUE(wait_until([&] { return receiver().latest_aircraft_data() != nullptr; }));
    map.update_aircraft_position();
    map.select_aircraft("3C4B23");
    map.update_aircraft_position();
    wait_for_tiles();

    save(window->grab(), "tracker_window_standalone.png");
    save(map.map_widget()->grab(), "tracker_map_traffic.png");
    save(ui<QFrame>("bottom_stripe")->grab(), "tracker_stripe_standalone.png");
}

TEST_F(TrackerWindowScreenshots, EmbeddedStripe) {
    make_app(true);
    wait_for_tiles();
    save(ui<QFrame>("bottom_stripe")->grab(), "tracker_stripe_embedded.png");
    save(window->grab(), "tracker_window_embedded.png");
}

TEST_F(TrackerWindowScreenshots, OfflineFallbackGrid) {
    // A tile server that cannot be reached: the map shows its neutral grid.
    const int closed_port = tarvel::testing::free_tcp_port();
    options.tile_url = [closed_port](const MapOption&) {
        return QString("http://127.0.0.1:%1/{z}/{x}/{y}.png").arg(closed_port);
    };
    AircraftTrackerApp& map = make_app();
    feed_traffic({{"3C4B26", xtraffic("3C4B26", 50.05, 8.57, 35000, 270, "DLH4AB")},
                  {"4CA1E5", xtraffic("4CA1E5", 50.12, 8.70, 4800, 95, "RYR12K")}});
    feed_gps(50.0, 8.5, 45.0);
    map.update_aircraft_position();
    wait_for_tiles();
    save(map.map_widget()->grab(), "tracker_map_offline.png");
}

TEST_F(TrackerWindowScreenshots, StandaloneStripeWhileTheServiceRefusesTheKey) {
    auto service = tarvel::testing::start_standin_accepting_any_key();
    service->set_fault("/api/traffic", standin::Fault::answer(401));
    AircraftTrackerApp& map = make_app();
    feed_gps(50.08, 8.45, 250.0);
    ui<QLineEdit>("api_server_url_entry")
        ->setText(QString::fromStdString("127.0.0.1:" + std::to_string(service->port())));
    ui<QLineEdit>("api_key_entry")->setText("wrong-key");
    QTest::mouseClick(ui<QPushButton>("api_connect_button"), Qt::LeftButton);
    ASSERT_TRUE(wait_for_tasks());
    ASSERT_TRUE(wait_until([&] { return receiver().poll_outcome().consecutive_failures > 0; }));
    map.update_aircraft_position();
    ASSERT_EQ(ui<QLabel>("api_status_label")->text(), "Invalid API key");
    save(ui<QFrame>("bottom_stripe")->grab(), "tracker_stripe_failing.png");
    app = nullptr;
    window.reset();
}

}  // namespace
}  // namespace tarvel::kestrow::testing
