// Pictures of the map's panels for a person to look at: the traffic list window, the range
// rings around a controller's tower and a flight plan's route, over tiles from the local tile
// server, and the stripe with its optional groups. Nothing is compared; the test only checks
// that the pictures were written.
#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include <cmath>

#include "support/config_utils.h"
#include "tracker/window/flight_plan_controls.h"
#include "tracker/window/kml_route.h"
#include "tracker/window/range_rings.h"
#include "tracker/window/recording_controls.h"
#include "tracker/window/tracker_window_fixture.h"
#include "tracker/window/traffic_list_window.h"

namespace tarvel::kestrow::testing {
namespace {

class PanelScreenshots : public TrackerWindowTest {
  protected:
    void feed_arrivals(int count) {
        std::vector<std::pair<std::string, std::string>> traffic;
        const char* airlines[] = {"DLH", "RYR", "BAW", "AFR", "KLM", "EWG", "SAS", "UAE"};
        for (int i = 0; i < count; ++i) {
            const double angle = i * 137.5 * M_PI / 180.0;
            char address[8];
            std::snprintf(address, sizeof address, "%06X", 0x3C4B00 + i * 7919 % 0xFFFF);
            traffic.push_back(
                {address, xtraffic(address, 50.03 + 0.4 * std::cos(angle) * (1 + i % 3),
                                   8.57 + 0.6 * std::sin(angle) * (1 + i % 3),
                                   2000.0 + (i * 1450) % 37000, std::fmod(i * 47.0, 360.0),
                                   airlines[i % 8] + std::to_string(100 + i * 13))});
        }
        feed_traffic(traffic);
    }
};

TEST_F(PanelScreenshots, TrafficListWindow) {
    AircraftTrackerApp& map = make_app();
    feed_arrivals(25);
    const TrafficTable table = receiver().traffic_data();
    int n = 0;
    for (const auto& [address, entry] : table) {
        const int altitude = int(entry.data->altitude_ft) + (n % 3) * 2000;
        if (n++ % 4 == 0) {
            map.set_target(address, TargetKey::altitude_ft, std::to_string(altitude));
        }
    }
    map.update_aircraft_position();
    QTest::mouseClick(ui<QPushButton>("traffic_list_button"), Qt::LeftButton);
    TrafficListWindow* list = map.traffic_list_window();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list));
    auto* tree = list->findChild<QTreeView*>("traffic_list_tree");
    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(tree, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(tree, Qt::Key_Right, Qt::ShiftModifier);
    settle(50);
    save(list->grab(), "traffic_list_window.png");
}

TEST_F(PanelScreenshots, RangeRingsAroundATower) {
    standin::ServiceOptions service_options;
    service_options.accept_any_key = true;
    standin::Service service(service_options);
    service.start();
    const std::string key = "controller-key";
    standin::FlightPlan plan;
    plan.callsign = "ATC_EDDF";
    plan.airplane_model = "EDDF";
    plan.airplane_livery = "TOWER";
    service.pilots().put_flight_plan(key, plan);
    standin::PositionReport tower;
    tower.latitude = 50.0379;
    tower.longitude = 8.5622;
    service.pilots().put_position(key, tower);
    for (int i = 0; i < 12; ++i) {
        const std::string other = "pilot-" + std::to_string(i);
        standin::FlightPlan flight;
        flight.callsign = "DLH" + std::to_string(400 + i * 7);
        flight.departure_airport = "EDDF";
        flight.arrival_airport = i % 2 ? "EGLL" : "LFPG";
        service.pilots().put_flight_plan(other, flight);
        standin::PositionReport report;
        const double angle = i * 30.0 * M_PI / 180.0;
        report.latitude = 50.0379 + 0.25 * (1 + i % 4) * std::cos(angle);
        report.longitude = 8.5622 + 0.4 * (1 + i % 4) * std::sin(angle);
        report.altitude_ft = 4000.0 + i * 2500.0;
        report.track_deg = std::fmod(i * 30.0 + 90.0, 360.0);
        report.ground_speed_kt = 280.0;
        report.squawk_code = std::to_string(1000 + i * 111);
        service.pilots().put_position(other, report);
    }

    AircraftTrackerApp& map = make_app();
    ui<QLineEdit>("api_server_url_entry")->setText(QString::fromStdString(service.base_url()));
    ui<QLineEdit>("api_key_entry")->setText(QString::fromStdString(key));
    QTest::mouseClick(ui<QPushButton>("api_connect_button"), Qt::LeftButton);
    ASSERT_TRUE(wait_for_tasks());
    ASSERT_TRUE(wait_until([&] { return receiver().traffic_data().size() == 13; }));
    map.update_aircraft_position();
    map.map_widget()->set_zoom(8);
    map.update_aircraft_position();
    ASSERT_EQ(map.range_rings().polygons().size(), 6u);
    wait_for_tiles();
    save(map.map_widget()->grab(), "range_rings_tower.png");
    save(window->grab(), "range_rings_window.png");
}

TEST_F(PanelScreenshots, FlightPlanRouteAndStripeGroups) {
    options.flight_plan_ui = true;
    options.recording_ui = true;
    AircraftTrackerApp& map = make_app();
    ui<QCheckBox>("follow_checkbox")->setChecked(false);
    const auto route =
        dir.write("EDDHEKCH.kml",
                  std::string("<?xml version=\"1.0\"?>\n<kml xmlns=\"") + KML_NAMESPACE +
                      "\"><Document><Placemark><LineString><coordinates>9.988,53.630 10.2,53.9 "
                      "10.6,54.3 11.1,54.6 11.6,54.9 12.1,55.2 12.4,55.45 12.656,55.618"
                      "</coordinates></LineString></Placemark></Document></kml>");
    map.flight_plan_controls()->load_kml_path(QString::fromStdString(route.string()));
    ASSERT_TRUE(wait_until([&] { return !map.flight_plan_controls()->loading(); }));
    ASSERT_TRUE(map.flight_plan_controls()->flight_plan_path().has_value());
    QTest::mouseClick(map.findChild<QPushButton*>("recording_rec_button"), Qt::LeftButton);
    wait_for_tiles();
    save(map.map_widget()->grab(), "flight_plan_route.png");
    save(ui<QWidget>("bottom_stripe")->grab(), "stripe_with_flight_plan_and_recording.png");
    QTest::mouseClick(map.findChild<QPushButton*>("recording_rec_button"), Qt::LeftButton);
}

}  // namespace
}  // namespace tarvel::kestrow::testing
