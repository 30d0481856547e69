// The map window fed by real datagrams on loopback ports: markers follow the traffic, the own
// aircraft is drawn and centred by its rules, the selection and the window's keys work from
// anywhere in the window, the panel can be resized and the tile server chosen.
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QMouseEvent>
#include <QTabWidget>
#include <QTest>

#include "tracker/window/kestrow_constants.h"
#include "tracker/window/marker_labels.h"
#include "tracker/window/nautical_distance.h"
#include "tracker/window/panel_separator.h"
#include "tracker/window/tracker_window_fixture.h"

namespace tarvel::kestrow::testing {
namespace {

class TrackerWindow : public TrackerWindowTest {};

TEST_F(TrackerWindow, StandaloneWindowIsTitledAndBuiltAroundTheMap) {
    AircraftTrackerApp& map = make_app();
    EXPECT_EQ(window->windowTitle(), "Kestrow / 3.2.0");
    EXPECT_TRUE(map.is_standalone());
    EXPECT_EQ(map.master(), window.get());
    EXPECT_EQ(ui<QFrame>("bottom_stripe")->height(), BOTTOM_STRIPE_HEIGHT);
    EXPECT_EQ(ui<QFrame>("aircraft_info_frame")->width(), DEFAULT_RIGHT_PANEL_WIDTH);
    EXPECT_EQ(ui<PanelSeparator>("panel_separator")->width(), PANEL_SEPARATOR_WIDTH);
    EXPECT_EQ(ui<PanelSeparator>("panel_separator")->cursor().shape(), Qt::SizeHorCursor);
    EXPECT_EQ(ui<QLabel>("connection_status")->text(), "Disconnected");
    EXPECT_EQ(map.connection_status_color(), "red");
    EXPECT_TRUE(ui<QCheckBox>("follow_checkbox")->isChecked());
    EXPECT_EQ(ui<QComboBox>("map_selection_dropdown")->currentText(), "OpenStreetMap");
    // The 13 servers, then the built-in map (no "Custom" without its configuration key).
    EXPECT_EQ(ui<QComboBox>("map_selection_dropdown")->count(), 14);
    EXPECT_EQ(ui<QComboBox>("map_selection_dropdown")->itemText(13), "Offline (built-in)");
    EXPECT_FALSE(ui<QCheckBox>("trails_checkbox")->isChecked());
    EXPECT_EQ(map.aircraft_info_content(), nullptr);
    EXPECT_TRUE(map.current_receiver()->running());
    // The map gets what the stripe and panel leave.
    EXPECT_GT(map.map_widget()->width(), 600);
    EXPECT_EQ(map.map_widget()->height() + ui<QFrame>("bottom_stripe")->height(), map.height());
}

TEST_F(TrackerWindow, MarkersAppearWithTheTrafficAndVanishWhenItIsGone) {
    receiver_clock = &held_clock;
    AircraftTrackerApp& map = make_app();
    feed_traffic({{"3C4B26", xtraffic("3C4B26", 50.05, 8.57, 35000, 270, "DLH4AB")},
                  {"4CA1E5", xtraffic("4CA1E5", 50.10, 8.60, 364.8, 90, "RYR12")}});
    map.update_aircraft_position();
    EXPECT_EQ(ui<QLabel>("connection_status")->text(), "Connected");
    EXPECT_EQ(map.connection_status_color(), "green");
    EXPECT_EQ(map.traffic_markers().size(), 2u);
    // The UDP feed has no flight plan: its placeholder shows as the route.
    EXPECT_EQ(marker_text("3C4B26"), "0000 DLH4AB N/B/N/B FL350");
    EXPECT_EQ(marker_text("4CA1E5"), "0000 RYR12 N/B/N/B 364'");
    EXPECT_EQ(marker_icon("3C4B26"), MarkerIcon::traffic);
    const QVariantMap data =
        map.map_widget()->marker_data(map.traffic_markers().at("3C4B26").id).toMap();
    EXPECT_EQ(data.value("icao").toString(), "3C4B26");
    EXPECT_EQ(data.value("callsign").toString(), "DLH4AB");

    // A refresh reuses the markers: a moved aircraft keeps its marker.
    const MarkerId first = map.traffic_markers().at("3C4B26").id;
    feed_traffic({{"3C4B26", xtraffic("3C4B26", 50.20, 8.57, 36000, 270, "DLH4AB")}});
    ASSERT_TRUE(
        wait_until([&] { return receiver().find_traffic("3C4B26")->data->altitude_ft == 36000; }));
    map.update_aircraft_position();
    EXPECT_EQ(map.traffic_markers().at("3C4B26").id, first);
    EXPECT_EQ(map.map_widget()->marker_position(first)->lat_deg, 50.20);
    EXPECT_EQ(marker_text("3C4B26"), "0000 DLH4AB N/B/N/B FL360");

    // Silence: the link is down, but the markers stay until data comes back.
    held_clock.advance(31.0);
    map.update_aircraft_position();
    EXPECT_EQ(ui<QLabel>("connection_status")->text(), "Disconnected");
    EXPECT_EQ(map.connection_status_color(), "red");
    EXPECT_EQ(map.traffic_markers().size(), 2u);

    // One aircraft reports again: the other has aged out and its marker goes.
    feed_traffic({{"4CA1E5", xtraffic("4CA1E5", 50.10, 8.60, 364.8, 90, "RYR12")}});
    ASSERT_TRUE(wait_until([&] { return receiver().last_receive_time() >= held_clock.now(); }));
    map.update_aircraft_position();
    EXPECT_EQ(map.traffic_markers().size(), 1u);
    EXPECT_FALSE(marker_text("3C4B26").has_value());
    EXPECT_FALSE(map.map_widget()->has_marker(first));
    EXPECT_EQ(map.map_widget()->marker_count(), 1u);
}

TEST_F(TrackerWindow, TowersAreLabelledAndDrawnUpright) {
    AircraftTrackerApp& map = make_app();
    feed_traffic({{"AA0001", xtraffic("AA0001", 50.03, 8.55, 364, 180, "ATC_EDDF")},
                  {"AA0002", xtraffic("AA0002", 50.04, 8.56, 364, 180, "DLH1")}});
    map.update_aircraft_position();
    // The UDP feed's tower has only the placeholder N/B: it reads by its callsign.
    EXPECT_EQ(marker_text("AA0001"), "ATC_EDDF");
    EXPECT_EQ(marker_icon("AA0001"), MarkerIcon::control_tower);
    EXPECT_EQ(marker_icon("AA0002"), MarkerIcon::traffic);
    // A tower keeps its icon when it is selected.
    map.select_aircraft("AA0001");
    EXPECT_EQ(map.selected_aircraft_icao(), "AA0001");
    EXPECT_EQ(marker_icon("AA0001"), MarkerIcon::control_tower);
}

TEST_F(TrackerWindow, OwnAircraftIsDrawnCentredOnceAndRemovedWhenTheLinkGoesQuiet) {
    receiver_clock = &held_clock;
    AircraftTrackerApp& map = make_app();
    EXPECT_FALSE(map.aircraft_marker().has_value());
    feed_gps(53.63, 9.99, 45.0);
    map.update_aircraft_position();
    ASSERT_TRUE(map.aircraft_marker().has_value());
    EXPECT_TRUE(map.initial_position_set());
    EXPECT_EQ(map.map_widget()->get_zoom(), INITIAL_ZOOM);
    EXPECT_NEAR(map.map_widget()->get_position().lat_deg, 53.63, 1e-6);
    EXPECT_NEAR(map.map_widget()->get_position().lon_deg, 9.99, 1e-6);
    // No identity and no callsign: the simulator's name from the position datagram.
    EXPECT_EQ(map.map_widget()->marker_text(*map.aircraft_marker()), "Aerofly FS 4");

    send_simulator("XAIRCRAFTAerofly FS 4,1,A320,D-AXSF,TVL101,3C6A01,TV101");
    ASSERT_TRUE(wait_until([&] { return receiver().latest_aircraft_data() != nullptr; }));
    // The user zooms out; later refreshes follow the aircraft but keep the zoom.
    map.map_widget()->set_zoom(6);
    feed_gps(53.70, 10.10);
    map.update_aircraft_position();
    EXPECT_EQ(map.map_widget()->marker_text(*map.aircraft_marker()), "TV101 TVL101");
    EXPECT_EQ(map.map_widget()->get_zoom(), 6);
    EXPECT_NEAR(map.map_widget()->get_position().lat_deg, 53.70, 1e-6);
    EXPECT_NEAR(map.map_widget()->marker_position(*map.aircraft_marker())->lon_deg, 10.10, 1e-6);

    // The attitude listener sees every datagram of the position port too; once it has read a
    // last XATT it has also read the XGPS before it, so no late sign of life follows the jump.
    send_simulator("XATTAerofly FS 4,271.5,0,0");
    ASSERT_TRUE(wait_until([&] {
        auto attitude = receiver().latest_attitude_data();
        return attitude && attitude->true_heading == 271.5;
    }));
    // Five seconds without a sign of life: the own marker goes, traffic markers would stay.
    held_clock.advance(6.0);
    map.update_aircraft_position();
    EXPECT_EQ(ui<QLabel>("connection_status")->text(), "Disconnected");
    EXPECT_FALSE(map.aircraft_marker().has_value());
}

TEST_F(TrackerWindow, TheOwnMarkerIsAircraftWithoutAnyName) {
    AircraftTrackerApp& map = make_app();
    // A position datagram whose type field carries no simulator name.
    feed_gps(48.35, 11.78, 0.0, "");
    map.update_aircraft_position();
    ASSERT_TRUE(map.aircraft_marker().has_value());
    EXPECT_EQ(map.map_widget()->marker_text(*map.aircraft_marker()), "Aircraft");
}

TEST_F(TrackerWindow, TrafficBeforeTheOwnPositionCentresOnTheFirstAircraftThenFollowsTheOwn) {
    AircraftTrackerApp& map = make_app();
    feed_traffic({{"111111", xtraffic("111111", 40.0, -3.5, 20000, 0, "IBE1")},
                  {"222222", xtraffic("222222", 41.0, 2.0, 20000, 0, "VLG2")}});
    map.update_aircraft_position();
    EXPECT_TRUE(map.initial_position_set());
    EXPECT_EQ(map.map_widget()->get_zoom(), INITIAL_ZOOM);
    EXPECT_NEAR(map.map_widget()->get_position().lat_deg, 40.0, 1e-6);
    EXPECT_NEAR(map.map_widget()->get_position().lon_deg, -3.5, 1e-6);

    feed_gps(40.5, -3.6);
    map.update_aircraft_position();
    EXPECT_NEAR(map.map_widget()->get_position().lat_deg, 40.5, 1e-6);
    // Distances are now measured from the own position.
    const int nm = whole_nm_between(40.5, -3.6, 40.0, -3.5);
    EXPECT_EQ(marker_text("111111"), QString("0000 IBE1 N/B/N/B %1NM FL200").arg(nm));
}

TEST_F(TrackerWindow, WithFollowOffOnlyTheFirstOwnPositionCentresTheMap) {
    AircraftTrackerApp& map = make_app();
    ui<QCheckBox>("follow_checkbox")->setChecked(false);
    EXPECT_FALSE(map.follow_aircraft());
    const LatLon start = map.map_widget()->get_position();
    feed_traffic({{"111111", xtraffic("111111", 40.0, -3.5, 20000, 0, "IBE1")}});
    map.update_aircraft_position();
    EXPECT_FALSE(map.initial_position_set());
    EXPECT_EQ(map.map_widget()->get_position(), start);

    feed_gps(45.0, 7.0);
    map.update_aircraft_position();
    EXPECT_TRUE(map.initial_position_set());
    EXPECT_NEAR(map.map_widget()->get_position().lat_deg, 45.0, 1e-6);
    EXPECT_EQ(map.map_widget()->get_zoom(), INITIAL_ZOOM);

    // The user pans away; refreshes leave the map there.
    map.map_widget()->set_position(30.0, 0.0);
    feed_gps(45.1, 7.1);
    map.update_aircraft_position();
    EXPECT_NEAR(map.map_widget()->get_position().lat_deg, 30.0, 1e-6);

    // Switching follow on centres on the own position at once.
    ui<QCheckBox>("follow_checkbox")->setChecked(true);
    EXPECT_NEAR(map.map_widget()->get_position().lat_deg, 45.1, 1e-6);
}

TEST_F(TrackerWindow, ClickingAMarkerSelectsItHighlightsItAndFocusesThePanel) {
    AircraftTrackerApp& map = make_app();
    feed_traffic({{"3C4B26", xtraffic("3C4B26", 50.05, 8.57, 35000, 270, "DLH4AB")},
                  {"4CA1E5", xtraffic("4CA1E5", 50.30, 8.90, 12000, 90, "RYR12")}});
    map.update_aircraft_position();
    settle();
    const QPoint pixel = map.map_widget()->lat_lon_to_screen(LatLon{50.05, 8.57}).toPoint();
    ASSERT_TRUE(map.map_widget()->rect().contains(pixel));
    QTest::mouseClick(map.map_widget(), Qt::LeftButton, {}, pixel);

    EXPECT_EQ(map.selected_aircraft_icao(), "3C4B26");
    EXPECT_EQ(marker_icon("3C4B26"), MarkerIcon::selected);
    EXPECT_EQ(marker_icon("4CA1E5"), MarkerIcon::traffic);
    EXPECT_EQ(map.traffic_markers().size(), 2u);
    ASSERT_NE(map.aircraft_info_content(), nullptr);
    EXPECT_EQ(info_text("callsign_label"), "Callsign: DLH4AB");
    EXPECT_EQ(info_text("icao_label"), "ICAO: 3C4B26");
    EXPECT_EQ(QApplication::focusWidget(), ui<QFrame>("aircraft_info_frame"));

    // The selection survives refreshes; a click on the empty map changes nothing.
    map.update_aircraft_position();
    EXPECT_EQ(marker_icon("3C4B26"), MarkerIcon::selected);
    QTest::mouseClick(map.map_widget(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(map.selected_aircraft_icao(), "3C4B26");
}

TEST_F(TrackerWindow, WithoutTheHighlightFileTheSelectedAircraftKeepsItsIcon) {
    options.icon_folders = {QString::fromStdString((dir.path() / "no_icons").string())};
    AircraftTrackerApp& map = make_app();
    EXPECT_FALSE(map.aircraft_image().isNull());  // drawn in place of the missing file
    feed_traffic({{"3C4B26", xtraffic("3C4B26", 50.05, 8.57, 35000, 270, "DLH4AB")}});
    map.update_aircraft_position();
    map.select_aircraft("3C4B26");
    EXPECT_EQ(map.selected_aircraft_icao(), "3C4B26");
    EXPECT_EQ(marker_icon("3C4B26"), MarkerIcon::traffic);
}

TEST_F(TrackerWindow, SelectingAnAircraftThatLeftSelectsNothing) {
    receiver_clock = &held_clock;
    AircraftTrackerApp& map = make_app();
    feed_traffic({{"3C4B26", xtraffic("3C4B26", 50.05, 8.57, 35000, 270, "DLH4AB")}});
    map.update_aircraft_position();
    map.select_aircraft("3C4B26");
    ASSERT_NE(map.aircraft_info_content(), nullptr);

    map.select_aircraft("FFFFFF");
    EXPECT_FALSE(map.selected_aircraft_icao().has_value());
    EXPECT_EQ(map.aircraft_info_content(), nullptr);

    // A refresh that no longer finds the selected aircraft clears the selection.
    map.select_aircraft("3C4B26");
    held_clock.advance(31.0);
    feed_traffic({{"4CA1E5", xtraffic("4CA1E5", 50.10, 8.60, 5000, 90, "RYR12")}});
    ASSERT_TRUE(wait_until([&] { return receiver().last_receive_time() >= held_clock.now(); }));
    map.update_aircraft_position();
    EXPECT_FALSE(map.selected_aircraft_icao().has_value());
    EXPECT_EQ(map.aircraft_info_content(), nullptr);
}

TEST_F(TrackerWindow, TheWindowKeysWorkFromATextFieldWhichStillTakesTyping) {
    AircraftTrackerApp& map = make_app();
    feed_traffic({{"AAAAAA", xtraffic("AAAAAA", 50.0, 8.0, 10000, 0, "ONE")},
                  {"BBBBBB", xtraffic("BBBBBB", 50.1, 8.1, 10000, 0, "TWO")},
                  {"CCCCCC", xtraffic("CCCCCC", 50.2, 8.2, 10000, 0, "THREE")}});
    map.update_aircraft_position();

    QLineEdit* field = ui<QLineEdit>("obs_lat_entry");
    field->setFocus();
    QTest::keyClicks(field, "50.5");
    field->setCursorPosition(2);
    ASSERT_EQ(QApplication::focusWidget(), field);

    QTest::keyClick(field, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(map.selected_aircraft_icao(), "AAAAAA");
    QTest::keyClick(field, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(map.selected_aircraft_icao(), "BBBBBB");
    QTest::keyClick(field, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(field, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(map.selected_aircraft_icao(), "CCCCCC");  // wrapped round from the first
    QTest::keyClick(field, Qt::Key_Right, Qt::ShiftModifier | Qt::KeypadModifier);
    EXPECT_EQ(map.selected_aircraft_icao(), "AAAAAA");
    // The field neither moved its cursor nor selected text.
    EXPECT_EQ(field->cursorPosition(), 2);
    EXPECT_FALSE(field->hasSelectedText());

    // A refresh leaves the focus where it was.
    map.update_aircraft_position();
    EXPECT_EQ(QApplication::focusWidget(), field);

    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_FALSE(map.selected_aircraft_icao().has_value());
    EXPECT_EQ(marker_icon("AAAAAA"), MarkerIcon::traffic);
    EXPECT_EQ(map.aircraft_info_content(), nullptr);

    // Plain arrows and typing still belong to the field.
    QTest::keyClick(field, Qt::Key_Right);
    QTest::keyClicks(field, "7");
    EXPECT_EQ(field->text(), "50.75");
    EXPECT_FALSE(map.selected_aircraft_icao().has_value());
}

TEST_F(TrackerWindow, CyclingWithoutTrafficDoesNothing) {
    AircraftTrackerApp& map = make_app();
    QTest::keyClick(map.map_widget(), Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(map.map_widget(), Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_FALSE(map.selected_aircraft_icao().has_value());
}

TEST_F(TrackerWindow, EmbeddedTheKeysAreTheMapsOnlyWhileItsTabIsInView) {
    // The unified program's window: a notebook with a Connect tab and the Map tab.
    window = std::make_unique<QWidget>();
    auto* notebook = new QTabWidget(window.get());
    auto* connect_tab = new QWidget;
    auto* callsign_field = new QLineEdit(connect_tab);
    auto* map_frame = new QWidget;
    notebook->addTab(connect_tab, "Connect");
    notebook->addTab(map_frame, "Map");
    (new QVBoxLayout(window.get()))->addWidget(notebook);
    app = new AircraftTrackerApp(map_frame, nullptr, true, options);
    show_window();
    EXPECT_FALSE(app->is_standalone());
    EXPECT_EQ(app->master(), window.get());

    feed_traffic({{"AAAAAA", xtraffic("AAAAAA", 50.0, 8.0, 10000, 0, "ONE")}});
    app->update_aircraft_position();

    // On the Connect tab Shift+Left selects text in the field, as everywhere else.
    callsign_field->setText("DLH4AB");
    callsign_field->setFocus();
    callsign_field->setCursorPosition(6);
    QTest::keyClick(callsign_field, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(callsign_field->selectedText(), "B");
    QTest::keyClick(callsign_field, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_FALSE(app->selected_aircraft_icao().has_value());

    notebook->setCurrentIndex(1);
    QTest::keyClick(notebook, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(app->selected_aircraft_icao(), "AAAAAA");
    // A single aircraft: both directions select it again.
    QTest::keyClick(notebook, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(app->selected_aircraft_icao(), "AAAAAA");
    QTest::keyClick(notebook, Qt::Key_Escape);
    EXPECT_FALSE(app->selected_aircraft_icao().has_value());

    // Keys of another window are not the map's.
    QWidget other;
    auto* other_field = new QLineEdit(&other);
    other.show();
    QTest::keyClick(other_field, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_FALSE(app->selected_aircraft_icao().has_value());
}

TEST_F(TrackerWindow, DraggingTheSeparatorResizesThePanelWithinItsBounds) {
    AircraftTrackerApp& map = make_app();
    PanelSeparator* separator = ui<PanelSeparator>("panel_separator");
    const auto send = [&](QEvent::Type type, int content_x, Qt::MouseButtons buttons) {
        const QPointF global = ui<QWidget>("content_frame")->mapToGlobal(QPointF(content_x, 100));
        const QPointF local = separator->mapFromGlobal(global);
        QMouseEvent event(type, local, global,
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(separator, &event);
    };
    const int width = ui<QWidget>("content_frame")->width();
    const int start_x = separator->geometry().center().x();
    send(QEvent::MouseButtonPress, start_x, Qt::LeftButton);
    EXPECT_TRUE(map.is_resizing());
    // The panel's width is the pointer's distance from the right edge, less the separator.
    send(QEvent::MouseMove, width - 454, Qt::LeftButton);
    EXPECT_EQ(ui<QFrame>("aircraft_info_frame")->width(), 450);
    send(QEvent::MouseMove, 10, Qt::LeftButton);
    EXPECT_EQ(ui<QFrame>("aircraft_info_frame")->width(), MAX_RIGHT_PANEL_WIDTH);
    send(QEvent::MouseMove, width - 2, Qt::LeftButton);
    EXPECT_EQ(ui<QFrame>("aircraft_info_frame")->width(), MIN_RIGHT_PANEL_WIDTH);
    send(QEvent::MouseButtonRelease, width - 2, Qt::NoButton);
    EXPECT_FALSE(map.is_resizing());
    // Movements after the release change nothing.
    map.resize_panel(ui<QWidget>("content_frame")->mapToGlobal(QPoint(width - 500, 100)));
    EXPECT_EQ(ui<QFrame>("aircraft_info_frame")->width(), MIN_RIGHT_PANEL_WIDTH);
    settle();
    EXPECT_EQ(ui<QFrame>("aircraft_info_frame")->geometry().right(), width - 1);
}

TEST_F(TrackerWindow, ChoosingATileServerSwitchesTheTilesAndOpenStreetMapComesBack) {
    AircraftTrackerApp& map = make_app();
    map.map_widget()->grab();  // a paint asks the tile server for the tiles in view
    ASSERT_TRUE(wait_until([&] { return tiles.requests() > 0; }));
    EXPECT_EQ(map.current_map_template(), "https://tile.openstreetmap.org/{z}/{x}/{y}.png");

    const LatLon position = map.map_widget()->get_position();
    const int zoom = map.map_widget()->get_zoom();
    ui<QComboBox>("map_selection_dropdown")->setCurrentText("Google Satellite");
    EXPECT_EQ(map.current_map_template(),
              "https://mt0.google.com/vt/lyrs=s&hl=en&x={x}&y={y}&z={z}");
    EXPECT_EQ(map.map_widget()->get_position(), position);
    EXPECT_EQ(map.map_widget()->get_zoom(), zoom);
    ui<QComboBox>("map_selection_dropdown")->setCurrentText("OpenStreetMap");
    EXPECT_EQ(map.current_map_template(), "https://tile.openstreetmap.org/{z}/{x}/{y}.png");
    // Every template went through the test's rewriting: only the local server was asked.
    EXPECT_EQ(map.map_widget()->tile_server(), tiles.url_template());
}

}  // namespace
}  // namespace tarvel::kestrow::testing
