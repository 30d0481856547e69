// The standalone stripe's flight-plan and recording groups, built with both switches on: KML
// files from a temporary folder drawn as the route, and the recording buttons through their
// states with real datagrams on loopback. As delivered neither group exists.
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>

#include "tracker/window/flight_plan_controls.h"
#include "tracker/window/kml_route.h"
#include "tracker/window/recording_controls.h"
#include "tracker/window/tracker_window_fixture.h"

namespace tarvel::kestrow::testing {
namespace {

std::string kml_route(const std::string& coordinates) {
    return std::string("<?xml version=\"1.0\"?>\n<kml xmlns=\"") + KML_NAMESPACE +
           "\"><Document><Placemark><LineString><coordinates>" + coordinates +
           "</coordinates></LineString></Placemark></Document></kml>\n";
}

class StripeGroups : public TrackerWindowTest {
  protected:
    void SetUp() override {
        TrackerWindowTest::SetUp();
        options.flight_plan_ui = true;
        options.recording_ui = true;
    }

    FlightPlanControls& flight_plan() { return *app->flight_plan_controls(); }
    RecordingControls& recording() { return *app->recording_controls(); }

    // Loads a file and waits until it has been read.
    void load(const std::filesystem::path& path) {
        flight_plan().load_kml_path(QString::fromStdString(path.string()));
        ASSERT_TRUE(wait_until([&] { return !flight_plan().loading(); }));
    }
    QString fp_status() const {
        return app->findChild<QLabel*>("flight_plan_status_label")->text();
    }
    QCheckBox* fp_show() const { return app->findChild<QCheckBox*>("flight_plan_show_checkbox"); }
    std::vector<LatLon> drawn_route() const {
        return app->flight_plan_controls()->flight_plan_path()
                   ? app->map_widget()->shape_points(
                         *app->flight_plan_controls()->flight_plan_path())
                   : std::vector<LatLon>{};
    }

    QPushButton* arm() const { return app->findChild<QPushButton*>("recording_arm_button"); }
    QPushButton* rec() const { return app->findChild<QPushButton*>("recording_rec_button"); }
    QString rec_status() const { return app->findChild<QLabel*>("recording_status_label")->text(); }
    std::size_t recording_files() const {
        const std::filesystem::path folder = dir.path() / "output_recorder";
        if (!std::filesystem::exists(folder)) {
            return 0;
        }
        return std::size_t(std::distance(std::filesystem::directory_iterator(folder),
                                         std::filesystem::directory_iterator()));
    }
};

TEST_F(StripeGroups, AsDeliveredNeitherGroupIsBuilt) {
    EXPECT_FALSE(ENABLE_FLIGHT_PLAN_UI);
    EXPECT_FALSE(ENABLE_RECORDING_UI);
    const AircraftTrackerOptions delivered;
    options.flight_plan_ui = delivered.flight_plan_ui;
    options.recording_ui = delivered.recording_ui;
    AircraftTrackerApp& map = make_app();
    EXPECT_EQ(map.findChild<QWidget*>("flight_plan_group"), nullptr);
    EXPECT_EQ(map.findChild<QWidget*>("recording_group"), nullptr);
    EXPECT_EQ(map.flight_plan_controls(), nullptr);
    EXPECT_EQ(map.recording_controls(), nullptr);
}

TEST_F(StripeGroups, EmbeddedTheSwitchesBuildNothing) {
    AircraftTrackerApp& map = make_app(true);
    EXPECT_EQ(map.flight_plan_controls(), nullptr);
    EXPECT_EQ(map.recording_controls(), nullptr);
}

TEST_F(StripeGroups, KmlRoutesAreDrawnReplacedHiddenAndRemovedWithTheMap) {
    AircraftTrackerApp& map = make_app();
    ASSERT_NE(map.flight_plan_controls(), nullptr);
    EXPECT_EQ(map.flight_plan_controls()->title(), "Flight Plan");
    EXPECT_EQ(fp_status(), "No FP");
    EXPECT_EQ(flight_plan().status_color(), "gray");
    EXPECT_FALSE(fp_show()->isChecked());

    const auto first = dir.write("EDDHEKCH.kml", kml_route("9.99,53.63,0 11.0,54.5 12.65,55.62"));
    const auto second = dir.write("EDDFEGLL.kml", kml_route("8.57,50.03 -0.46,51.47"));
    const auto bad = dir.write("bad.kml", kml_route("8.57,50.03 -0.46,5l.47"));

    // Follow mode is on: the route is drawn and the view left alone.
    const LatLon before = map.map_widget()->get_position();
    load(first);
    EXPECT_EQ(fp_status(), "Loaded: EDDHEKCH.kml");
    EXPECT_EQ(flight_plan().status_color(), "green");
    EXPECT_TRUE(fp_show()->isChecked());
    EXPECT_EQ(drawn_route().size(), 3u);
    EXPECT_EQ(map.map_widget()->get_position(), before);
    EXPECT_EQ(flight_plan().current_kml_file().toStdString(), first.string());

    // A second file replaces the route; without follow mode the view fits it.
    ui<QCheckBox>("follow_checkbox")->setChecked(false);
    load(second);
    EXPECT_EQ(fp_status(), "Loaded: EDDFEGLL.kml");
    EXPECT_EQ(map.map_widget()->shape_count(), 1u);
    ASSERT_EQ(drawn_route().size(), 2u);
    EXPECT_EQ(drawn_route().back(), (LatLon{51.47, -0.46}));
    EXPECT_NEAR(map.map_widget()->get_position().lon_deg, (8.57 - 0.46) / 2, 0.5);

    // A file with one bad number has no route; what was loaded stays.
    load(bad);
    EXPECT_EQ(fp_status(), "Error: No route found in KML");
    EXPECT_EQ(flight_plan().status_color(), "red");
    EXPECT_EQ(drawn_route().size(), 2u);

    // A huge file is refused unread.
    const std::filesystem::path huge = dir.path() / "huge.kml";
    std::ofstream(huge) << kml_route("1,2");
    std::filesystem::resize_file(huge, KML_MAX_BYTES + 1);
    load(huge);
    EXPECT_EQ(fp_status(), "Error loading KML");

    // "Show" hides and shows the route.
    const QPoint box(6, fp_show()->height() / 2);
    QTest::mouseClick(fp_show(), Qt::LeftButton, {}, box);
    EXPECT_FALSE(fp_show()->isChecked());
    EXPECT_EQ(map.map_widget()->shape_count(), 0u);
    QTest::mouseClick(fp_show(), Qt::LeftButton, {}, box);
    EXPECT_EQ(map.map_widget()->shape_count(), 1u);

    map.close_application();
    EXPECT_EQ(map.map_widget()->shape_count(), 0u);
}

TEST_F(StripeGroups, LoadKmlAsksForAFileAndACancelChangesNothing) {
    AircraftTrackerApp& map = make_app();
    QString title;
    QStringList filters;
    QTimer::singleShot(0, [&] {
        wait_until([&] { return QApplication::activeModalWidget() != nullptr; });
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            title = dialog->windowTitle();
            filters = dialog->nameFilters();
            dialog->reject();
        }
    });
    QTest::mouseClick(map.findChild<QPushButton*>("flight_plan_load_button"), Qt::LeftButton);
    EXPECT_EQ(title, "Select SimBrief KML File");
    EXPECT_EQ(filters, (QStringList{"KML files (*.kml)", "All files (*)"}));
    EXPECT_EQ(fp_status(), "No FP");
    EXPECT_FALSE(flight_plan().loading());
}

TEST_F(StripeGroups, RecordingButtonsGoThroughTheirStates) {
    AircraftTrackerApp& map = make_app();
    ASSERT_NE(map.recording_controls(), nullptr);
    EXPECT_EQ(arm()->text(), "ARM");
    EXPECT_EQ(rec()->text(), "REC");
    EXPECT_EQ(rec_status(), "Ready");

    QTest::mouseClick(arm(), Qt::LeftButton);
    EXPECT_TRUE(recording().armed());
    EXPECT_EQ(arm()->text(), "ARMED");
    EXPECT_TRUE(arm()->property("sunken").toBool());
    EXPECT_EQ(rec()->text(), "START RECORDING");
    EXPECT_FALSE(rec()->isEnabled());
    EXPECT_EQ(rec_status(), "Status: Armed for Recording");
    EXPECT_EQ(recording().status_color(), "orange");
    EXPECT_TRUE(receiver().armed_for_recording());

    // REC while armed does nothing (its button is disabled, and the handler checks too).
    recording().toggle_csv_logging();
    EXPECT_TRUE(recording().armed());
    EXPECT_FALSE(receiver().log_to_csv());

    QTest::mouseClick(arm(), Qt::LeftButton);
    EXPECT_FALSE(recording().armed());
    EXPECT_EQ(arm()->text(), "ARM RECORDING");
    EXPECT_FALSE(arm()->property("sunken").toBool());
    EXPECT_TRUE(rec()->isEnabled());
    EXPECT_EQ(rec_status(), "Status: Ready");
    EXPECT_EQ(recording().status_color(), "black");
    EXPECT_FALSE(receiver().armed_for_recording());

    QTest::mouseClick(rec(), Qt::LeftButton);
    EXPECT_TRUE(recording().recording());
    EXPECT_EQ(rec()->text(), "STOP RECORDING");
    EXPECT_TRUE(rec()->property("sunken").toBool());
    EXPECT_FALSE(arm()->isEnabled());
    EXPECT_EQ(rec_status(), "Status: Recording");
    EXPECT_EQ(recording().status_color(), "#ff3333");
    EXPECT_TRUE(receiver().log_to_csv());
    EXPECT_EQ(recording_files(), 3u);
    // A refresh keeps the state the receiver has.
    map.update_aircraft_position();
    EXPECT_TRUE(recording().recording());

    QTest::mouseClick(rec(), Qt::LeftButton);
    EXPECT_FALSE(recording().recording());
    EXPECT_EQ(rec()->text(), "START RECORDING");
    EXPECT_TRUE(arm()->isEnabled());
    EXPECT_EQ(rec_status(), "Status: Ready");
    EXPECT_FALSE(receiver().log_to_csv());
}

TEST_F(StripeGroups, ArmedTheFirstDataStartsTheRecordingAndTheButtonsFollow) {
    AircraftTrackerApp& map = make_app();
    QTest::mouseClick(arm(), Qt::LeftButton);
    map.update_aircraft_position();
    EXPECT_TRUE(recording().armed());  // nothing has arrived yet

    feed_gps(53.63, 9.99);
    // The arming check runs after each datagram on the simulator port; this one follows the
    // position that is now there.
    send_simulator("XATTAerofly FS 4,90.0,0,0");
    ASSERT_TRUE(wait_until([&] { return receiver().log_to_csv(); }));
    EXPECT_FALSE(receiver().armed_for_recording());
    map.update_aircraft_position();
    EXPECT_TRUE(recording().recording());
    EXPECT_FALSE(recording().armed());
    EXPECT_EQ(arm()->text(), "ARM RECORDING");
    EXPECT_FALSE(arm()->isEnabled());
    EXPECT_EQ(rec()->text(), "STOP RECORDING");
    EXPECT_TRUE(rec()->property("sunken").toBool());
    EXPECT_EQ(rec_status(), "Status: Recording");
    EXPECT_EQ(recording_files(), 3u);

    QTest::mouseClick(rec(), Qt::LeftButton);
    EXPECT_EQ(rec_status(), "Status: Ready");
    EXPECT_FALSE(receiver().log_to_csv());
}

TEST_F(StripeGroups, ARecordingThatCannotStartSaysSo) {
    // A file where the recording folder should be.
    tune_receiver = [this](UDPReceiverTuning& tuning) {
        tuning.recording_dir = dir.write("not_a_folder", "x");
    };
    make_app();
    QTest::mouseClick(rec(), Qt::LeftButton);
    EXPECT_FALSE(recording().recording());
    EXPECT_TRUE(rec_status().startsWith("Error: ")) << rec_status().toStdString();
    EXPECT_EQ(recording().status_color(), "red");
    EXPECT_FALSE(receiver().log_to_csv());
    EXPECT_TRUE(arm()->isEnabled());
    EXPECT_TRUE(rec()->isEnabled());
}

}  // namespace
}  // namespace tarvel::kestrow::testing
