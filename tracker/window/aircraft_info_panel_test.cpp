// The information panel and the targets in the map window, fed by XTRAFFIC datagrams on
// loopback and by the stand-in service's traffic on 127.0.0.1: every section's texts, the
// in-place refresh that leaves typed text and focus alone, the focus kept across a rebuild,
// targets set, replaced and cleared with their marks on the markers, and refused inputs.
#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "support/testing/fixed_traffic.h"
#include "support/testing/standin_service.h"
#include "tracker/window/target_settings_section.h"
#include "tracker/window/tracker_window_fixture.h"

namespace tarvel::kestrow::testing {
namespace {

constexpr const char* KEY = "test-key-1";

using tarvel::testing::FixedTraffic;

class InfoPanelAndTargets : public TrackerWindowTest {
  protected:
    QLineEdit* target_field(const char* key) const {
        return app->aircraft_info_content()->findChild<QLineEdit*>(QString("target_") + key);
    }
    QPushButton* target_button(const char* name) const {
        return app->aircraft_info_content()->findChild<QPushButton*>(name);
    }
    QString target_message() const {
        const auto* label = app->aircraft_info_content()->findChild<QLabel*>("target_message");
        return label && label->isVisibleTo(app) ? label->text() : QString();
    }
    QString route_box() const {
        return app->aircraft_info_content()
            ->findChild<QPlainTextEdit*>("route_text")
            ->toPlainText();
    }
    QStringList flight_plan() const {
        QStringList lines;
        for (const QGroupBox* box : app->aircraft_info_content()->findChildren<QGroupBox*>()) {
            if (box->title() == "Flight Plan") {
                for (const QLabel* label : box->findChildren<QLabel*>()) {
                    lines << label->text();
                }
            }
        }
        return lines;
    }
    // Types into a target field as a user would and presses Return.
    void enter_target(const char* key, const QString& text) {
        QLineEdit* field = target_field(key);
        ASSERT_NE(field, nullptr) << key;
        field->setFocus();
        field->selectAll();
        if (text.isEmpty()) {
            QTest::keyClick(field, Qt::Key_Backspace);
        } else {
            QTest::keyClicks(field, text);
        }
        QTest::keyClick(field, Qt::Key_Return);
    }
    // Lets the queued deletion of a rebuilt panel and its focus hand-over run.
    void let_panel_settle() {
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        settle();
    }
};

TEST_F(InfoPanelAndTargets, HintUntilSelectedThenEverySectionOfTheRecord) {
    AircraftTrackerApp& map = make_app();
    const auto* hint = ui<QLabel>("aircraft_info_hint");
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->text(), "NO DATA\n\nSelect an aircraft\nby clicking on\na marker");
    save(ui<QFrame>("aircraft_info_frame")->grab(), "tracker_info_panel_hint.png");

    // No simulator and no observer: the own position is unknown.
    feed_traffic({{"3C4B26", xtraffic("3C4B26", 50.05, 8.57, 1234.9, 271.6, "DLH4AB")}});
    map.update_aircraft_position();
    map.select_aircraft("3C4B26");
    ASSERT_NE(map.aircraft_info_content(), nullptr);
    EXPECT_NE(map.aircraft_info_content()->parentWidget(), nullptr);
    EXPECT_NE(ui<QScrollArea>("aircraft_info_scroll"), nullptr);
    EXPECT_EQ(info_text("callsign_label"), "Callsign: DLH4AB");
    EXPECT_EQ(info_text("icao_label"), "ICAO: 3C4B26");
    EXPECT_EQ(info_text("squawk_label"), "Squawk: 0000");
    EXPECT_EQ(info_text("lat_label"), "Latitude: 50.050000°");
    EXPECT_EQ(info_text("lon_label"), "Longitude: 8.570000°");
    EXPECT_EQ(info_text("dist_label"), "Distance: —");
    EXPECT_EQ(info_text("alt_label"), "Altitude: 1234 ft");
    EXPECT_EQ(info_text("heading_label"), "Heading: 271°");
    EXPECT_EQ(info_text("speed_label"), "Ground Speed: 250 kts");
    EXPECT_EQ(info_text("vs_label"), "Vertical Speed: 0 ft/min");
    EXPECT_EQ(flight_plan(),
              (QStringList{"Departure: N/B", "Arrival: N/B", "Model: N/B", "Livery: N/B"}));
    EXPECT_EQ(route_box(), "No route data available");
    const QStringList payload = info_text("payload_text")->split('\n');
    ASSERT_EQ(payload.size(), 15);
    EXPECT_EQ(payload[0], "ICAO Address:     3C4B26");
    EXPECT_EQ(payload[3], "Altitude (ft):   1234.9");
    EXPECT_EQ(payload[6], "Heading:         271.6°");
    EXPECT_EQ(payload[14], "Route:           NO DATA...");
    ASSERT_NE(target_field("speed"), nullptr);
    EXPECT_EQ(target_field("speed")->text(), "");

    // With an own position the distance is counted in whole miles, rounded up.
    feed_gps(50.01, 8.57);
    map.update_aircraft_position();
    EXPECT_EQ(info_text("dist_label"), "Distance: 3 NM");

    // Escape goes back to the hint.
    QTest::keyClick(ui<QFrame>("aircraft_info_frame"), Qt::Key_Escape);
    EXPECT_EQ(map.aircraft_info_content(), nullptr);
    EXPECT_TRUE(map.aircraft_info_widgets().empty());
}

TEST_F(InfoPanelAndTargets, ServiceRecordsShowTheirPlansRoutesAndStandIns) {
    const std::unique_ptr<standin::Service> service =
        tarvel::testing::start_standin_accepting_any_key();
    auto traffic = std::make_shared<FixedTraffic>();
    service->set_traffic_source(traffic);
    const std::string eighty =
        "EDDF ANEKI Y163 NATOR UN850 TRA UZ669 MILPA UM984 DEGIM UN857 RESMI UN975 LEPA";
    std::string route80 = eighty;
    route80.resize(80, 'X');

    struct Case {
        const char* address;
        std::string callsign;
        std::optional<std::string> squawk;
        std::optional<std::string> route;
        double altitude_ft;
        double vs_ft_min;
        const char* callsign_label;
        const char* squawk_label;
        std::string route_box;
        std::string payload_route;
    };
    const Case cases[] = {
        {.address = "AA0001",
         .callsign = "",
         .squawk = "",
         .route = "NO DATA",
         .altitude_ft = 1234.9,
         .vs_ft_min = -450.7,
         .callsign_label = "Callsign: N/A",
         .squawk_label = "Squawk: 0000",
         .route_box = "No route data available",
         .payload_route = "Route:           NO DATA..."},
        {.address = "AA0002",
         .callsign = "DLH4AB",
         .squawk = "7421",
         .route = "DCT TOBAK",
         .altitude_ft = 35000.0,
         .vs_ft_min = 0.0,
         .callsign_label = "Callsign: DLH4AB",
         .squawk_label = "Squawk: 7421",
         .route_box = "DCT TOBAK",
         .payload_route = "Route:           DCT TOBAK..."},
        {.address = "AA0003",
         .callsign = "RYR12K",
         .squawk = std::nullopt,
         .route = "0123456789",
         .altitude_ft = 2000.0,
         .vs_ft_min = 1800.2,
         .callsign_label = "Callsign: RYR12K",
         .squawk_label = "Squawk: 0000",
         .route_box = "0123456789",
         .payload_route = "Route:           0123456789..."},
        {.address = "AA0004",
         .callsign = "BAW917",
         .squawk = "2000",
         .route = route80,
         .altitude_ft = 12000.0,
         .vs_ft_min = -1200.0,
         .callsign_label = "Callsign: BAW917",
         .squawk_label = "Squawk: 2000",
         .route_box = route80,
         .payload_route = "Route:           " + route80.substr(0, 50) + "..."},
    };
    std::vector<standin::TrafficAircraft> aircraft;
    for (const Case& c : cases) {
        standin::TrafficAircraft one;
        one.icao_address = c.address;
        one.latitude = 50.09;
        one.longitude = 8.6;
        one.altitude_ft = c.altitude_ft;
        one.vertical_speed_ft_min = c.vs_ft_min;
        one.heading_true = 90.0;
        one.velocity_knots = 240.0;
        one.airborne = true;
        one.callsign = c.callsign;
        one.squawk_code = c.squawk;
        one.departure_airport = "EDDF";
        one.arrival_airport = "LEPA";
        one.airplane_model = "A320";
        one.airplane_livery = "Lufthansa";
        one.flightplan_route = c.route;
        aircraft.push_back(one);
    }
    traffic->set(aircraft);

    AircraftTrackerApp& map = make_app();
    ui<QLineEdit>("api_server_url_entry")
        ->setText(QString::fromStdString("127.0.0.1:" + std::to_string(service->port())));
    ui<QLineEdit>("api_key_entry")->setText(KEY);
    // An observer position, so that the service is asked around it.
    ui<QLineEdit>("obs_lat_entry")->setText("50.0");
    ui<QLineEdit>("obs_lon_entry")->setText("8.6");
    ui<QLineEdit>("poll_interval_entry")->setText("1.0");
    QTest::mouseClick(ui<QPushButton>("api_connect_button"), Qt::LeftButton);
    ASSERT_TRUE(wait_for_tasks());
    for (const Case& c : cases) {
        ASSERT_TRUE(wait_until([&] { return receiver().find_traffic(c.address).has_value(); }))
            << c.address;
    }
    map.update_aircraft_position();

    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        map.select_aircraft(c.address);
        EXPECT_EQ(info_text("callsign_label"), c.callsign_label);
        EXPECT_EQ(info_text("squawk_label"), c.squawk_label);
        EXPECT_EQ(info_text("dist_label"), "Distance: 6 NM");
        EXPECT_EQ(route_box(), QString::fromStdString(c.route_box));
        EXPECT_EQ(flight_plan(), (QStringList{"Departure: EDDF", "Arrival: LEPA", "Model: A320",
                                              "Livery: Lufthansa"}));
        const QStringList payload = info_text("payload_text")->split('\n');
        ASSERT_EQ(payload.size(), 15);
        EXPECT_EQ(payload[14], QString::fromStdString(c.payload_route));
        EXPECT_EQ(payload[8], QString(c.callsign_label).replace("Callsign: ", "Callsign:        "));
        EXPECT_EQ(payload[9], QString(c.squawk_label).replace("Squawk: ", "Squawk:          "));
    }
    map.select_aircraft("AA0001");
    EXPECT_EQ(info_text("alt_label"), "Altitude: 1234 ft");
    EXPECT_EQ(info_text("vs_label"), "Vertical Speed: -450 ft/min");
    EXPECT_EQ(info_text("payload_text")->split('\n')[3], "Altitude (ft):   1234.9");
    EXPECT_EQ(info_text("payload_text")->split('\n')[4], "VS (ft/min):     -450.7");
    settle(50);
    // The whole inner frame, also what lies below the panel's fold.
    save(map.aircraft_info_content()->grab(), "tracker_info_panel_details.png");
}

TEST_F(InfoPanelAndTargets, RefreshRewritesValuesAndLeavesTypedTextAndFocusAlone) {
    receiver_clock = &held_clock;
    AircraftTrackerApp& map = make_app();
    feed_traffic({{"3C4B26", xtraffic("3C4B26", 50.05, 8.57, 35000, 270, "DLH4AB")}});
    map.update_aircraft_position();
    map.select_aircraft("3C4B26");
    let_panel_settle();
    QWidget* altitude_label = map.aircraft_info_widgets().at("alt_label");

    QLineEdit* heading = target_field("heading");
    heading->setFocus();
    QTest::keyClicks(heading, "27");
    heading->setCursorPosition(1);
    for (int refresh = 0; refresh < 3; ++refresh) {
        // New traffic and a newer record of the selected aircraft arrive between refreshes.
        const std::string other = "4CA1E" + std::to_string(refresh);
        feed_traffic({{"3C4B26", xtraffic("3C4B26", 50.05, 8.57, 35000 + 100.0 * (refresh + 1), 270,
                                          "DLH4AB")},
                      {other, xtraffic(other, 50.2, 8.7, 5000, 90, "RYR" + other)}});
        ASSERT_TRUE(wait_until([&] {
            return receiver().find_traffic("3C4B26")->data->altitude_ft ==
                   35000 + 100.0 * (refresh + 1);
        }));
        map.update_aircraft_position();
        settle();
        EXPECT_EQ(info_text("alt_label"),
                  QString("Altitude: %1 ft").arg(35000 + 100 * (refresh + 1)));
        EXPECT_EQ(map.aircraft_info_widgets().at("alt_label"), altitude_label);
        EXPECT_EQ(target_field("heading"), heading);
        EXPECT_EQ(heading->text(), "27");
        EXPECT_EQ(heading->cursorPosition(), 1);
        EXPECT_EQ(QApplication::focusWidget(), heading);
    }
    // Typing goes on where it stopped.
    QTest::keyClicks(heading, "5");
    EXPECT_EQ(heading->text(), "257");
}

TEST_F(InfoPanelAndTargets, FocusReturnsToTheSameAircraftsFieldAfterARebuild) {
    AircraftTrackerApp& map = make_app();
    feed_traffic({{"3C4B26", xtraffic("3C4B26", 50.05, 8.57, 35000, 270, "DLH4AB")}});
    map.update_aircraft_position();
    map.select_aircraft("3C4B26");
    let_panel_settle();
    QLineEdit* before = target_field("vs");
    before->setFocus();
    QTest::keyClicks(before, "-500");

    // Shift+Right with one aircraft in the traffic selects it again and rebuilds the panel.
    QTest::keyClick(before, Qt::Key_Right, Qt::ShiftModifier);
    let_panel_settle();
    QLineEdit* after = target_field("vs");
    ASSERT_NE(after, nullptr);
    EXPECT_NE(after, before);
    EXPECT_EQ(QApplication::focusWidget(), after);
    // The rebuilt field shows the targets that are set, and -500 was never set.
    EXPECT_EQ(after->text(), "");

    // Another aircraft's panel does not take the focus into its fields.
    feed_traffic({{"4CA1E5", xtraffic("4CA1E5", 50.1, 8.6, 5000, 90, "RYR12")}});
    map.update_aircraft_position();
    map.select_aircraft("4CA1E5");
    let_panel_settle();
    EXPECT_NE(QApplication::focusWidget(), target_field("vs"));
}

TEST_F(InfoPanelAndTargets, TargetsSetReplaceAndClearWithTheWorstMarkOnTheMarker) {
    AircraftTrackerApp& map = make_app();
    // Both fly 250 kts, heading 0 and 270, level at 35000 and 5000 ft.
    feed_traffic({{"3C4B26", xtraffic("3C4B26", 50.05, 8.57, 35000, 0, "DLH4AB")},
                  {"4CA1E5", xtraffic("4CA1E5", 50.10, 8.60, 5000, 270, "RYR12")}});
    map.update_aircraft_position();
    const QString plain = *marker_text("3C4B26");

    map.select_aircraft("3C4B26");
    let_panel_settle();
    enter_target("speed", "250");
    EXPECT_EQ(map.aircraft_targets().at("3C4B26").ground_speed_kts, 250);
    EXPECT_EQ(marker_text("3C4B26"), "Ⓣ " + plain);
    // A heading target of 360 is met by a heading of 0.
    enter_target("heading", "360");
    EXPECT_EQ(marker_text("3C4B26"), "Ⓣ " + plain);
    // The worst of the set targets decides: 35000 against 33000 is 6 % off.
    enter_target("altitude", "33000");
    EXPECT_EQ(marker_text("3C4B26"), "Ⓣ** " + plain);
    enter_target("altitude", "34000");
    EXPECT_EQ(marker_text("3C4B26"), "Ⓣ* " + plain);
    enter_target("speed", "1000");
    EXPECT_EQ(map.aircraft_targets().at("3C4B26").ground_speed_kts, 1000);
    EXPECT_EQ(marker_text("3C4B26"), "Ⓣ*** " + plain);
    // The mark follows on every refresh as well.
    map.update_aircraft_position();
    EXPECT_EQ(marker_text("3C4B26"), "Ⓣ*** " + plain);

    // "Assign Targets" with two filled and two empty fields: two set, two removed.
    target_field("speed")->setText("250");
    target_field("heading")->clear();
    target_field("vs")->setText("0");
    target_field("altitude")->clear();
    QTest::mouseClick(target_button("assign_targets_button"), Qt::LeftButton);
    const AircraftTarget& set = map.aircraft_targets().at("3C4B26");
    EXPECT_EQ(set.ground_speed_kts, 250);
    EXPECT_EQ(set.heading_deg, std::nullopt);
    EXPECT_EQ(set.vertical_speed_ft_min, 0);
    EXPECT_EQ(set.altitude_ft, std::nullopt);
    EXPECT_EQ(marker_text("3C4B26"), "Ⓣ " + plain);

    // Clearing the last non-empty fields removes the record and the mark.
    enter_target("speed", "");
    EXPECT_EQ(map.aircraft_targets().count("3C4B26"), 1u);
    enter_target("vs", "");
    EXPECT_EQ(map.aircraft_targets().count("3C4B26"), 0u);
    EXPECT_EQ(marker_text("3C4B26"), plain);

    // "Assign Targets" with all four fields empty removes every target of the aircraft.
    enter_target("altitude", "20000");
    for (const char* key : {"speed", "heading", "vs", "altitude"}) {
        target_field(key)->clear();
    }
    QTest::mouseClick(target_button("assign_targets_button"), Qt::LeftButton);
    EXPECT_TRUE(map.aircraft_targets().empty());

    // "Clear All Targets" in one panel clears the marks of the others too.
    enter_target("speed", "250");
    map.select_aircraft("4CA1E5");
    let_panel_settle();
    enter_target("heading", "270");
    EXPECT_TRUE(marker_text("4CA1E5")->startsWith("Ⓣ "));
    map.select_aircraft("3C4B26");
    let_panel_settle();
    // The section is built with the targets that are set.
    EXPECT_EQ(target_field("speed")->text(), "250");
    settle(50);
    // Scrolled down to the target settings, as the user sees them.
    QScrollBar* scroll = ui<QScrollArea>("aircraft_info_scroll")->verticalScrollBar();
    scroll->setValue(scroll->maximum());
    settle(50);
    save(ui<QFrame>("aircraft_info_frame")->grab(), "tracker_info_panel_targets.png");
    map.map_widget()->set_zoom(11);
    map.map_widget()->set_position(50.07, 8.58);
    EXPECT_TRUE(wait_for_tiles());
    save(window->grab(), "tracker_window_targets.png");
    QTest::mouseClick(target_button("clear_all_targets_button"), Qt::LeftButton);
    EXPECT_TRUE(map.aircraft_targets().empty());
    EXPECT_EQ(marker_text("3C4B26"), plain);
    EXPECT_FALSE(marker_text("4CA1E5")->startsWith("Ⓣ"));
    // The fields keep their text.
    EXPECT_EQ(target_field("speed")->text(), "250");
}

TEST_F(InfoPanelAndTargets, RefusedTargetInputsSayWhyAndChangeNothing) {
    AircraftTrackerApp& map = make_app();
    feed_traffic({{"3C4B26", xtraffic("3C4B26", 50.05, 8.57, 35000, 0, "DLH4AB")}});
    map.update_aircraft_position();
    map.select_aircraft("3C4B26");
    let_panel_settle();
    enter_target("speed", "250");
    enter_target("altitude", "35000");
    const QString marked = *marker_text("3C4B26");

    struct Case {
        const char* key;
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {.key = "speed", .text = "1001", .message = "Speed must be a whole number from 0 to 1000"},
        {.key = "speed", .text = "250.5", .message = "Speed must be a whole number from 0 to 1000"},
        {.key = "speed", .text = "nan", .message = "Speed must be a whole number from 0 to 1000"},
        {.key = "speed", .text = "inf", .message = "Speed must be a whole number from 0 to 1000"},
        {.key = "heading",
         .text = "361",
         .message = "Heading must be a whole number from 0 to 360"},
        {.key = "vs",
         .text = "-6001",
         .message = "Vertical speed must be a whole number from -6000 to 6000"},
        {.key = "altitude",
         .text = "60001",
         .message = "Altitude must be a whole number from 0 to 60000"},
        {.key = "altitude",
         .text = "-5",
         .message = "Altitude must be a whole number from 0 to 60000"},
        {.key = "altitude",
         .text = "high",
         .message = "Altitude must be a whole number from 0 to 60000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.text);
        enter_target(c.key, c.text);
        EXPECT_EQ(target_message(), c.message);
        const AircraftTarget& set = map.aircraft_targets().at("3C4B26");
        EXPECT_EQ(set.ground_speed_kts, 250);
        EXPECT_EQ(set.heading_deg, std::nullopt);
        EXPECT_EQ(set.vertical_speed_ft_min, std::nullopt);
        EXPECT_EQ(set.altitude_ft, 35000);
        EXPECT_EQ(marker_text("3C4B26"), marked);
        // The field keeps what was typed.
        EXPECT_EQ(target_field(c.key)->text(), c.text);
        target_field(c.key)->clear();
    }
    // "Assign Targets" names every refused field and sets the rest.
    target_field("speed")->setText("1200");
    target_field("heading")->setText("90");
    target_field("altitude")->setText("99999");
    QTest::mouseClick(target_button("assign_targets_button"), Qt::LeftButton);
    EXPECT_EQ(target_message(),
              "Speed must be a whole number from 0 to 1000\n"
              "Altitude must be a whole number from 0 to 60000");
    EXPECT_EQ(map.aircraft_targets().at("3C4B26").heading_deg, 90);
    EXPECT_EQ(map.aircraft_targets().at("3C4B26").ground_speed_kts, 250);
    settle(50);
    QScrollBar* scroll = ui<QScrollArea>("aircraft_info_scroll")->verticalScrollBar();
    scroll->setValue(scroll->maximum());
    settle(50);
    save(ui<QFrame>("aircraft_info_frame")->grab(), "tracker_info_panel_refused_targets.png");
    // An accepted value takes the message away.
    enter_target("speed", "260");
    EXPECT_EQ(target_message(), "");
}

TEST_F(InfoPanelAndTargets, TargetsOutliveTheAircraftLeavingAndComingBack) {
    receiver_clock = &held_clock;
    AircraftTrackerApp& map = make_app();
    feed_traffic({{"3C4B26", xtraffic("3C4B26", 50.05, 8.57, 35000, 0, "DLH4AB")},
                  {"4CA1E5", xtraffic("4CA1E5", 50.10, 8.60, 5000, 270, "RYR12")}});
    map.update_aircraft_position();
    map.select_aircraft("3C4B26");
    let_panel_settle();
    enter_target("speed", "250");

    // Only the other aircraft keeps sending, until the first one ages out of the traffic.
    for (int i = 0; i < 40 && receiver().find_traffic("3C4B26"); ++i) {
        held_clock.advance(2.0);
        send_traffic(xtraffic("4CA1E5", 50.10, 8.60, 5000, 270, "RYR12"));
        // Received at the new time, so that the feed counts as alive.
        ASSERT_TRUE(wait_until(
            [&] { return receiver().find_traffic("4CA1E5")->receive_time == held_clock.now(); }));
        map.update_aircraft_position();
    }
    ASSERT_FALSE(marker_text("3C4B26").has_value());
    EXPECT_EQ(map.aircraft_info_content(), nullptr);
    EXPECT_EQ(map.aircraft_targets().at("3C4B26").ground_speed_kts, 250);

    feed_traffic({{"3C4B26", xtraffic("3C4B26", 50.05, 8.57, 35000, 0, "DLH4AB")}});
    map.update_aircraft_position();
    EXPECT_TRUE(marker_text("3C4B26")->startsWith("Ⓣ "));
    map.select_aircraft("3C4B26");
    let_panel_settle();
    EXPECT_EQ(target_field("speed")->text(), "250");
}

TEST_F(InfoPanelAndTargets, TheEmbeddedMapHasTheSamePanelAndTargets) {
    AircraftTrackerApp& map = make_app(true);
    feed_traffic({{"3C4B26", xtraffic("3C4B26", 50.05, 8.57, 35000, 0, "DLH4AB")}});
    map.update_aircraft_position();
    map.select_aircraft("3C4B26");
    let_panel_settle();
    EXPECT_EQ(info_text("callsign_label"), "Callsign: DLH4AB");
    enter_target("speed", "250");
    EXPECT_TRUE(marker_text("3C4B26")->startsWith("Ⓣ "));
    // Return in a target field is the field's, not the radius field's.
    EXPECT_EQ(ui<QLineEdit>("traffic_radius_entry")->text(), "12500");
    EXPECT_TRUE(wait_for_tiles());
    save(window->grab(), "tracker_window_embedded_details.png");
}

}  // namespace
}  // namespace tarvel::kestrow::testing
