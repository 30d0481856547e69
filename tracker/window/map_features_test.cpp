// The traffic map's readability features in the window: emergencies, trails, the tile choices
// with their attributions, a custom MBTiles source, and pictures of crowded and offline maps.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QTreeView>

#include <cmath>
#include <random>

#include "support/testing/fixed_traffic.h"
#include "support/testing/standin_service.h"
#include "tools/standin/service.h"
#include "tracker/map_view/test_tile_server.h"
#include "tracker/window/tracker_window_fixture.h"
#include "tracker/window/traffic_list_window.h"

namespace tarvel::kestrow::testing {
namespace {

constexpr const char* KEY = "test-key-1";

using tarvel::testing::FixedTraffic;

standin::TrafficAircraft aircraft(const std::string& address, const std::string& callsign,
                                  const std::string& squawk, double lat, double lon) {
    standin::TrafficAircraft one;
    one.icao_address = address;
    one.latitude = lat;
    one.longitude = lon;
    one.altitude_ft = 24000.0;
    one.heading_true = 45.0;
    one.velocity_knots = 420.0;
    one.airborne = true;
    one.callsign = callsign;
    one.squawk_code = squawk;
    one.departure_airport = "EDDH";
    one.arrival_airport = "EKCH";
    one.airplane_model = "A320";
    one.airplane_livery = "Lufthansa";
    return one;
}

// Traffic around Hamburg: `count` aircraft within about 60 NM.
std::vector<standin::TrafficAircraft> crowd(int count) {
    std::mt19937 random(3);
    std::normal_distribution<double> lat(53.63, 0.45);
    std::normal_distribution<double> lon(9.99, 0.75);
    std::vector<standin::TrafficAircraft> all;
    for (int i = 0; i < count; ++i) {
        const std::string address =
            QString("C%1").arg(i, 5, 16, QChar('0')).toUpper().toStdString();
        auto one = aircraft(address, "TRF" + std::to_string(i), "7000", lat(random), lon(random));
        one.heading_true = double((i * 37) % 360);
        one.altitude_ft = 2000.0 + (i * 311) % 36000;
        all.push_back(one);
    }
    return all;
}

class MapFeatures : public TrackerWindowTest {
  protected:
    void SetUp() override {
        TrackerWindowTest::SetUp();
        service = tarvel::testing::start_standin_accepting_any_key();
        service->set_traffic_source(traffic);
    }
    void TearDown() override {
        TrackerWindowTest::TearDown();
        service.reset();
    }

    // Connects the standalone map to the stand-in service around Hamburg.
    void connect_to_service() {
        ui<QLineEdit>("api_server_url_entry")
            ->setText(QString::fromStdString("127.0.0.1:" + std::to_string(service->port())));
        ui<QLineEdit>("api_key_entry")->setText(KEY);
        ui<QLineEdit>("obs_lat_entry")->setText("53.63");
        ui<QLineEdit>("obs_lon_entry")->setText("9.99");
        ui<QLineEdit>("poll_interval_entry")->setText("1.0");
        QTest::mouseClick(ui<QPushButton>("api_connect_button"), Qt::LeftButton);
        ASSERT_TRUE(wait_for_tasks());
    }
    void wait_for(const std::string& address) {
        ASSERT_TRUE(wait_until([&] { return receiver().find_traffic(address).has_value(); }))
            << address;
    }
    void save(const QString& name) {
        QDir().mkpath(TARVEL_SCREENSHOT_DIR);
        settle(20);
        ASSERT_TRUE(window->grab().save(QString(TARVEL_SCREENSHOT_DIR) + "/" + name));
    }

    std::unique_ptr<standin::Service> service;
    std::shared_ptr<FixedTraffic> traffic = std::make_shared<FixedTraffic>();
};

TEST_F(MapFeatures, AnEmergencyIsMarkedLabelledListedAndAnnouncedOnce) {
    traffic->set({aircraft("AA0001", "DLH1", "7000", 53.60, 9.90),
                  aircraft("AA0002", "DLH4AB", "7700", 53.70, 10.10),
                  aircraft("AA0003", "SAS22", "7500", 53.50, 10.20)});
    AircraftTrackerApp& map = make_app();
    ui<QComboBox>("map_selection_dropdown")->setCurrentText("Offline (built-in)");
    connect_to_service();
    wait_for("AA0002");
    wait_for("AA0003");
    map.update_aircraft_position();

    EXPECT_EQ(marker_text("AA0001"), "7000 DLH1 EDDH/EKCH 4NM FL240");
    EXPECT_EQ(marker_text("AA0002"), "EMERGENCY\n7700 DLH4AB EDDH/EKCH 6NM FL240");
    EXPECT_EQ(marker_text("AA0003"), "HIJACK\n7500 SAS22 EDDH/EKCH 11NM FL240");
    // Both began at the same refresh: one line names both.
    const QString announced = map.map_widget()->announcement();
    EXPECT_TRUE(announced.contains("EMERGENCY: DLH4AB (AA0002) squawks 7700"))
        << announced.toStdString();
    EXPECT_TRUE(announced.contains("HIJACK: SAS22 (AA0003) squawks 7500"));
    save("map_emergency_announced.png");
    map.map_widget()->announce("");
    map.update_aircraft_position();
    EXPECT_TRUE(map.map_widget()->announcement().isEmpty()) << "announced once, not again";
    map.map_widget()->grab();
    int emergency_labels = 0;
    for (const DrawnLabel& label : map.map_widget()->drawn_labels()) {
        const auto found = map.traffic_markers().find("AA0002");
        emergency_labels += label.id == found->second.id ? 1 : 0;
    }
    EXPECT_EQ(emergency_labels, 1);

    // The panel heads its details with the emergency; the list highlights the row.
    map.select_aircraft("AA0002");
    const auto* line = map.aircraft_info_content()->findChild<QLabel*>("emergency_label");
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->isVisibleTo(map.aircraft_info_content()));
    EXPECT_EQ(line->text(), "EMERGENCY: squawk 7700");
    QTest::mouseClick(ui<QPushButton>("traffic_list_button"), Qt::LeftButton);
    TrafficListWindow* list = map.traffic_list_window();
    ASSERT_NE(list, nullptr);
    auto* tree = list->findChild<QTreeView*>("traffic_list_tree");
    ASSERT_NE(tree, nullptr);
    ASSERT_TRUE(wait_until([&] { return tree->model()->rowCount() == 3; }));
    int highlighted = 0;
    for (int row = 0; row < tree->model()->rowCount(); ++row) {
        highlighted += tree->model()->index(row, 0).data(Qt::BackgroundRole).isValid() ? 1 : 0;
    }
    EXPECT_EQ(highlighted, 2);
    list->close();
    save("map_emergency.png");

    map.select_aircraft("AA0001");
    EXPECT_FALSE(map.aircraft_info_content()
                     ->findChild<QLabel*>("emergency_label")
                     ->isVisibleTo(map.aircraft_info_content()));
}

TEST_F(MapFeatures, TheSelectedAircraftHasATrailAndTheBoxAddsEveryones) {
    traffic->set({aircraft("AA0001", "DLH1", "7000", 53.60, 9.90),
                  aircraft("AA0002", "DLH2", "7000", 53.70, 10.10)});
    AircraftTrackerApp& map = make_app();
    connect_to_service();
    wait_for("AA0002");
    map.update_aircraft_position();
    EXPECT_EQ(map.map_widget()->trail_count(), 0u) << "nothing selected, box off";
    map.select_aircraft("AA0001");
    map.update_aircraft_position();
    EXPECT_EQ(map.map_widget()->trail_count(), 1u);
    ui<QCheckBox>("trails_checkbox")->setChecked(true);
    EXPECT_EQ(map.map_widget()->trail_count(), 2u);
    traffic->set({aircraft("AA0001", "DLH1", "7000", 53.61, 9.91)});
    ASSERT_TRUE(wait_until([&] { return !receiver().find_traffic("AA0002").has_value(); }));
    map.update_aircraft_position();
    EXPECT_EQ(map.map_widget()->trail_count(), 1u) << "dropped when the aircraft leaves";
}

TEST_F(MapFeatures, TheAttributionFollowsTheTileServerAndStaysInsideTheMap) {
    AircraftTrackerApp& map = make_app();
    QComboBox* servers = ui<QComboBox>("map_selection_dropdown");
    const QRectF area(QPointF(0, 0), QSizeF(map.map_widget()->size()));
    QString last;
    for (int i = 0; i < servers->count(); ++i) {
        servers->setCurrentIndex(i);
        map.map_widget()->grab();
        QString text;
        for (const AttributionPart& part : map.map_widget()->attribution()) {
            text += part.text;
        }
        EXPECT_FALSE(text.isEmpty()) << servers->itemText(i).toStdString();
        EXPECT_TRUE(area.contains(map.map_widget()->drawn_attribution_box()));
        EXPECT_FALSE(map.map_widget()->drawn_attribution_box().intersects(
            map.map_widget()->drawn_scale_box()));
        if (servers->itemText(i) == "Carto Positron") {
            EXPECT_TRUE(text.contains("\u00a9 CARTO"));
        }
        last = text;
    }
    EXPECT_EQ(servers->currentText(), "Offline (built-in)");
    EXPECT_TRUE(last.contains("Natural Earth"));
    EXPECT_TRUE(map.map_widget()->builtin_basemap_only());
}

TEST_F(MapFeatures, ACustomMBTilesSourceFromTheConfigurationServesTiles) {
    const QString file = QString::fromStdString((dir.path() / "home.mbtiles").string());
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "make-home");
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(
            q.exec("CREATE TABLE tiles (zoom_level INTEGER, tile_column INTEGER, "
                   "tile_row INTEGER, tile_data BLOB)"));
        ASSERT_TRUE(q.prepare("INSERT INTO tiles VALUES (2, 2, 2, ?)"));  // tile 2/2/1
        q.addBindValue(make_test_tile_png(TEST_TILE_DARK));
        ASSERT_TRUE(q.exec());
        db.close();
    }
    QSqlDatabase::removeDatabase("make-home");
    dir.write("tarvel.json", "{\"custom_tile_source\": \"" + file.toStdString() +
                                 "\", \"custom_tile_attribution\": \"Tiles by my club\"}");

    AircraftTrackerApp& map = make_app();
    QComboBox* servers = ui<QComboBox>("map_selection_dropdown");
    ASSERT_EQ(servers->count(), 15);
    EXPECT_EQ(servers->itemText(13), "Custom");
    EXPECT_EQ(servers->itemText(14), "Offline (built-in)");
    servers->setCurrentText("Custom");
    EXPECT_TRUE(map.map_widget()->tile_loader().is_local_source());
    ASSERT_EQ(map.map_widget()->attribution().size(), 1u);
    EXPECT_EQ(map.map_widget()->attribution()[0].text, "Tiles by my club");
    map.map_widget()->tile_loader().request({{2, 2, 1}});
    ASSERT_NE(map.map_widget()->tile_loader().cached({2, 2, 1}), nullptr);
    EXPECT_EQ(map.map_widget()->tile_loader().cached({2, 2, 1})->toImage().pixelColor(5, 5),
              TEST_TILE_DARK);
}

TEST_F(MapFeatures, ScreenshotsOfACrowdedMapOverTheBuiltInMap) {
    AircraftTrackerApp& map = make_app();
    ui<QComboBox>("map_selection_dropdown")->setCurrentText("Offline (built-in)");
    for (const int count : {200, 2000}) {
        std::vector<standin::TrafficAircraft> all = crowd(count);
        all.push_back(aircraft("EE7700", "DLH4AB", "7700", 53.70, 10.05));
        traffic->set(all);
        if (count == 200) {
            connect_to_service();
        }
        ASSERT_TRUE(
            wait_until([&] { return receiver().traffic_data().size() == all.size(); }, 10000));
        map.update_aircraft_position();
        map.select_aircraft("C0000A");
        map.map_widget()->set_zoom(count == 200 ? 8 : 9);
        map.map_widget()->set_position(53.63, 9.99);
        map.map_widget()->grab();
        // Never two labels on one another.
        const auto& labels = map.map_widget()->drawn_labels();
        for (std::size_t i = 0; i < labels.size(); ++i) {
            for (std::size_t j = i + 1; j < labels.size(); ++j) {
                ASSERT_FALSE(labels[i].box.intersects(labels[j].box));
            }
        }
        save(QString("map_traffic_%1.png").arg(count));
    }
    // The offline map at a world zoom and a local one.
    for (const int zoom : {4, 9}) {
        map.map_widget()->set_zoom(zoom);
        save(QString("map_offline_window_z%1.png").arg(zoom));
    }
}

}  // namespace
}  // namespace tarvel::kestrow::testing
