// Range rings around the own tower, with the stand-in service on 127.0.0.1 returning the
// user's own record as a controller: the rings, their labels and spacing, that an unchanged
// refresh draws nothing, the "Range Rings" window's Apply with its bounds, and removal when
// the link goes quiet.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "support/config_utils.h"
#include "tracker/geodesy.h"
#include "tracker/window/range_rings.h"
#include "tracker/window/rings_options_window.h"
#include "tracker/window/tracker_window_fixture.h"

namespace tarvel::kestrow::testing {
namespace {

constexpr const char* KEY = "controller-key";
constexpr double TOWER_LAT = 50.0379;
constexpr double TOWER_LON = 8.5622;

class RangeRingsWindow : public TrackerWindowTest {
  protected:
    void SetUp() override {
        TrackerWindowTest::SetUp();
        standin::ServiceOptions service_options;
        service_options.accept_any_key = true;
        service = std::make_unique<standin::Service>(service_options);
        service->start();
    }
    void TearDown() override {
        TrackerWindowTest::TearDown();
        service.reset();
    }

    // The user reports from the tower (as the Connect tab does in ATC mode) and the map
    // connects to the service with the same key.
    void connect_as(const std::string& callsign, const std::string& model,
                    const std::string& livery) {
        standin::FlightPlan plan;
        plan.callsign = callsign;
        plan.airplane_model = model;
        plan.airplane_livery = livery;
        service->pilots().put_flight_plan(KEY, plan);
        standin::PositionReport report;
        report.latitude = TOWER_LAT;
        report.longitude = TOWER_LON;
        report.altitude_ft = 364.0;
        service->pilots().put_position(KEY, report);
        ui<QLineEdit>("api_server_url_entry")->setText(QString::fromStdString(service->base_url()));
        ui<QLineEdit>("api_key_entry")->setText(KEY);
        QTest::mouseClick(ui<QPushButton>("api_connect_button"), Qt::LeftButton);
        ASSERT_TRUE(wait_for_tasks());
        own_icao = *compute_own_icao(KEY);
        ASSERT_TRUE(wait_until([&] { return receiver().find_traffic(own_icao).has_value(); }));
        app->update_aircraft_position();
    }

    std::vector<QString> label_texts() const {
        std::vector<QString> texts;
        for (const MarkerId id : app->range_rings().labels()) {
            texts.push_back(app->map_widget()->marker_text(id));
        }
        return texts;
    }

    // Each ring's radius, measured from the tower to its first point.
    std::vector<double> ring_radii_nm() const {
        std::vector<double> radii;
        for (const ShapeId id : app->range_rings().polygons()) {
            const std::vector<LatLon> points = app->map_widget()->shape_points(id);
            EXPECT_EQ(points.size(), 73u);
            radii.push_back(
                haversine_nm(TOWER_LAT, TOWER_LON, points.front().lat_deg, points.front().lon_deg));
        }
        return radii;
    }

    template <typename T>
    T* child(QWidget* parent, const char* name) const {
        T* found = parent->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    std::unique_ptr<standin::Service> service;
    std::string own_icao;
};

TEST_F(RangeRingsWindow, AControllersTowerGetsSixRingsLabelledDueEast) {
    make_app();
    // No tower before the connection: no rings.
    EXPECT_TRUE(app->range_rings().polygons().empty());
    connect_as("ATC_EDDF", "EDDF", "TOWER");
    ASSERT_EQ(app->range_rings().polygons().size(), 6u);
    const std::vector<double> radii = ring_radii_nm();
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(radii[i], 10.0 * (i + 1), 1e-6);
    }
    EXPECT_EQ(label_texts(),
              (std::vector<QString>{"10 NM", "20 NM", "30 NM", "40 NM", "50 NM", "60 NM"}));
    const std::optional<LatLon> east =
        app->map_widget()->marker_position(app->range_rings().labels().back());
    ASSERT_TRUE(east.has_value());
    // Due east of the tower, on the ring.
    const GeoPoint want = destination_point(TOWER_LAT, TOWER_LON, 60.0, 90.0);
    EXPECT_NEAR(east->lat_deg, want.lat, 1e-9);
    EXPECT_NEAR(east->lon_deg, want.lon, 1e-9);
    EXPECT_GT(east->lon_deg, TOWER_LON + 1.0);

    // Refreshes with the tower where it was draw nothing anew.
    const std::vector<ShapeId> drawn = app->range_rings().polygons();
    const int draws = app->range_rings().draw_count();
    for (int i = 0; i < 3; ++i) {
        app->update_aircraft_position();
    }
    EXPECT_EQ(app->range_rings().polygons(), drawn);
    EXPECT_EQ(app->range_rings().draw_count(), draws);
    for (const ShapeId id : drawn) {
        EXPECT_TRUE(app->map_widget()->has_shape(id));
    }
}

TEST_F(RangeRingsWindow, APilotGetsNoRings) {
    make_app();
    connect_as("DLH4AB", "A320", "Lufthansa");
    EXPECT_TRUE(app->range_rings().polygons().empty());
    EXPECT_TRUE(app->range_rings().labels().empty());
    EXPECT_EQ(app->map_widget()->shape_count(), 0u);
}

TEST_F(RangeRingsWindow, TheOptionsWindowAppliesItsFieldsWithinBounds) {
    make_app();
    connect_as("ATC_EDDF", "EDDF", "TOWER");
    QTest::mouseClick(ui<QPushButton>("rings_button"), Qt::LeftButton);
    RingsOptionsWindow* options_window = app->rings_options_window();
    ASSERT_NE(options_window, nullptr);
    EXPECT_EQ(options_window->windowTitle(), "Range Rings");
    EXPECT_EQ(options_window->size(), QSize(320, 220));
    auto* show = child<QCheckBox>(options_window, "rings_show_checkbox");
    auto* interval = child<QLineEdit>(options_window, "rings_interval_entry");
    auto* count = child<QLineEdit>(options_window, "rings_count_entry");
    auto* apply = child<QPushButton>(options_window, "rings_apply_button");
    EXPECT_EQ(show->text(), "Show range rings");
    EXPECT_TRUE(show->isChecked());
    EXPECT_EQ(interval->text(), "10");
    EXPECT_EQ(count->text(), "6");
    EXPECT_EQ(child<QLabel>(options_window, "rings_hint_label")->text(),
              QString::fromUtf8(
                  "Default: 6 rings every 10 NM (10–60).\nUse 5 NM for tighter vectoring."));

    // Nothing changes before "Apply".
    interval->setText("2.5");
    count->setText("3");
    app->update_aircraft_position();
    EXPECT_EQ(app->range_rings().polygons().size(), 6u);
    QTest::mouseClick(apply, Qt::LeftButton);
    EXPECT_EQ(label_texts(), (std::vector<QString>{"2.5 NM", "5 NM", "7.5 NM"}));
    const std::vector<double> radii = ring_radii_nm();
    ASSERT_EQ(radii.size(), 3u);
    EXPECT_NEAR(radii[2], 7.5, 1e-6);
    EXPECT_EQ(app->map_widget()->shape_count(), 3u);  // the six before are gone

    struct Case {
        const char* interval;
        const char* count;
        const char* interval_after;
        const char* count_after;
    };
    for (const Case& c : {Case{"-5", "0", "10", "1"}, Case{"abc", "12", "10", "8"},
                          Case{"5", "3.9", "5", "3"}, Case{"", "abc", "10", "6"}}) {
        interval->setText(c.interval);
        count->setText(c.count);
        QTest::mouseClick(apply, Qt::LeftButton);
        EXPECT_EQ(interval->text(), c.interval_after) << c.interval;
        EXPECT_EQ(count->text(), c.count_after) << c.count;
        EXPECT_EQ(int(app->range_rings().polygons().size()), count->text().toInt());
    }
    EXPECT_EQ(app->range_rings().settings().interval_nm, 10.0);

    // Switched off, the rings go at once and stay away on every refresh.
    show->setChecked(false);
    QTest::mouseClick(apply, Qt::LeftButton);
    EXPECT_TRUE(app->range_rings().polygons().empty());
    EXPECT_EQ(app->map_widget()->shape_count(), 0u);
    app->update_aircraft_position();
    EXPECT_TRUE(app->range_rings().polygons().empty());
    EXPECT_EQ(app->rings_options_window(), options_window);  // stays open after Apply
    show->setChecked(true);
    QTest::mouseClick(apply, Qt::LeftButton);
    EXPECT_EQ(app->range_rings().polygons().size(), 6u);

    // Pressing "Rings" again brings the same window forward.
    QTest::mouseClick(ui<QPushButton>("rings_button"), Qt::LeftButton);
    EXPECT_EQ(app->rings_options_window(), options_window);
    EXPECT_EQ(app->findChildren<RingsOptionsWindow*>().size(), 1);
    // Closed and opened again, it shows the settings in force.
    QPointer<RingsOptionsWindow> closed = options_window;
    options_window->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return closed.isNull(); }));
    QTest::mouseClick(ui<QPushButton>("rings_button"), Qt::LeftButton);
    ASSERT_NE(app->rings_options_window(), nullptr);
    EXPECT_EQ(child<QLineEdit>(app->rings_options_window(), "rings_interval_entry")->text(), "10");
}

TEST_F(RangeRingsWindow, RingsGoWhenTheLinkGoesQuietAndComeBackWithIt) {
    receiver_clock = &held_clock;
    make_app();
    connect_as("ATC_EDDF", "EDDF", "TOWER");
    ASSERT_EQ(app->range_rings().polygons().size(), 6u);
    service->stop();
    // An answer still on its way when the service stopped counts as a sign of life; the link
    // goes quiet five seconds after the last one.
    ASSERT_TRUE(wait_until([&] {
        held_clock.advance(6.0);
        app->update_aircraft_position();
        return ui<QLabel>("connection_status")->text() == "Disconnected";
    }));
    EXPECT_TRUE(app->range_rings().polygons().empty());
    EXPECT_EQ(app->map_widget()->shape_count(), 0u);

    service->start();
    // The poll waits its interval on the test's clock, which moves on in small steps.
    const double quiet_since = held_clock.now();
    ASSERT_TRUE(wait_until([&] {
        held_clock.advance(0.25);
        return receiver().last_receive_time() > quiet_since;
    }));
    app->update_aircraft_position();
    EXPECT_EQ(app->range_rings().polygons().size(), 6u);

    // Closing the map removes them.
    app->close_application();
    EXPECT_TRUE(app->range_rings().polygons().empty());
    EXPECT_EQ(app->map_widget()->shape_count(), 0u);
    EXPECT_EQ(app->map_widget()->marker_count(), app->traffic_markers().size());
}

}  // namespace
}  // namespace tarvel::kestrow::testing
