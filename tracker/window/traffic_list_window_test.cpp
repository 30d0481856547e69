// The traffic list window fed by real XTRAFFIC datagrams on loopback: its rows and their
// order, which the cycling keys follow, the double-click, refreshing in place, one window and
// one refresh per opening, and closing with the map.
#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTreeView>

#include "tracker/window/tracker_window_fixture.h"
#include "tracker/window/traffic_list_window.h"

namespace tarvel::kestrow::testing {
namespace {

class TrafficList : public TrackerWindowTest {
  protected:
    TrafficListWindow* open_list() {
        QTest::mouseClick(ui<QPushButton>("traffic_list_button"), Qt::LeftButton);
        TrafficListWindow* list = app->traffic_list_window();
        if (list) {
            (void)QTest::qWaitForWindowExposed(list, 2000);
        }
        return list;
    }
    static QTreeView* tree_of(TrafficListWindow* list) {
        return list->findChild<QTreeView*>("traffic_list_tree");
    }
    static QString cell(QTreeView* tree, int row, int column) {
        return tree->model()->index(row, column).data().toString();
    }
    static std::vector<std::string> column_of_tags(QTreeView* tree) {
        std::vector<std::string> tags;
        for (int row = 0; row < tree->model()->rowCount(); ++row) {
            tags.push_back(
                tree->model()->index(row, 0).data(Qt::UserRole + 1).toString().toStdString());
        }
        return tags;
    }
    // Feeds `count` aircraft with addresses 100000, 100001, ... (in descending order).
    void feed_many(int count) {
        std::vector<std::pair<std::string, std::string>> traffic;
        for (int i = count - 1; i >= 0; --i) {
            const std::string address = std::to_string(100000 + i);
            traffic.push_back(
                {address, xtraffic(address, 50.0 + i * 0.01, 8.0, 10000 + i, 90, "T" + address)});
        }
        feed_traffic(traffic);
    }
};

TEST_F(TrafficList, RowsAreInAddressOrderAndTheKeysWalkTheSameOrder) {
    AircraftTrackerApp& map = make_app();
    // Arrival order differs from address order.
    feed_traffic({{"A0B1C2", xtraffic("A0B1C2", 50.3, 8.9, 12000.7, 181.6, "SAS1")},
                  {"3C4B26", xtraffic("3C4B26", 50.05, 8.57, 35000, 270.2, "DLH4AB")},
                  {"4CA1E5", xtraffic("4CA1E5", 50.1, 8.6, 364.8, 90, "RYR12")}});
    map.update_aircraft_position();
    ASSERT_TRUE(ui<QPushButton>("traffic_list_button")->isEnabled());
    TrafficListWindow* list = open_list();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->windowTitle(), "Traffic List - Kestrow");
    EXPECT_EQ(list->size(), QSize(600, 400));
    QTreeView* tree = tree_of(list);
    ASSERT_NE(tree, nullptr);
    EXPECT_FALSE(tree->rootIsDecorated());
    const QStringList headings{"Squawk",        "Callsign",    "Target",
                               "Altitude (ft)", "Speed (kts)", "Heading (°)"};
    const int widths[] = {60, 100, 60, 80, 80, 80};
    for (int column = 0; column < 6; ++column) {
        EXPECT_EQ(tree->model()->headerData(column, Qt::Horizontal).toString(), headings[column]);
        EXPECT_EQ(tree->columnWidth(column), widths[column]);
    }
    const std::vector<std::string> order{"3C4B26", "4CA1E5", "A0B1C2"};
    EXPECT_EQ(column_of_tags(tree), order);
    const QStringList first{"0000", "DLH4AB", "-", "35000", "250", "270"};
    const QStringList last{"0000", "SAS1", "-", "12000", "250", "181"};
    for (int column = 0; column < 6; ++column) {
        EXPECT_EQ(cell(tree, 0, column), first[column]);
        EXPECT_EQ(cell(tree, 2, column), last[column]);
    }

    // The keys in the map window follow the list from top to bottom, and wrap.
    std::vector<std::string> visited;
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(map.map_widget(), Qt::Key_Right, Qt::ShiftModifier);
        visited.push_back(map.selected_aircraft_icao().value_or("-"));
    }
    EXPECT_EQ(visited, (std::vector<std::string>{"3C4B26", "4CA1E5", "A0B1C2", "3C4B26"}));
    QTest::keyClick(map.map_widget(), Qt::Key_Escape);
    QTest::keyClick(map.map_widget(), Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(map.selected_aircraft_icao(), "A0B1C2");

    // The same keys work in the list window, whose row follows the selection.
    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(map.selected_aircraft_icao(), "3C4B26");
    EXPECT_EQ(list->selected_icao(), "3C4B26");
    QTest::keyClick(tree, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(map.selected_aircraft_icao(), "A0B1C2");
    EXPECT_EQ(list->selected_icao(), "A0B1C2");
}

TEST_F(TrafficList, TheTargetColumnShowsTheMarkAfterARefresh) {
    AircraftTrackerApp& map = make_app();
    feed_traffic({{"3C4B26", xtraffic("3C4B26", 50.05, 8.57, 35000, 270, "DLH4AB")},
                  {"4CA1E5", xtraffic("4CA1E5", 50.1, 8.6, 10000, 90, "RYR12")}});
    TrafficListWindow* list = open_list();
    QTreeView* tree = tree_of(list);
    EXPECT_EQ(cell(tree, 0, 2), "-");
    map.set_target("3C4B26", TargetKey::altitude_ft, "35000");
    map.set_target("4CA1E5", TargetKey::altitude_ft, "20000");
    QTest::mouseClick(list->findChild<QPushButton*>("traffic_list_update_button"), Qt::LeftButton);
    EXPECT_EQ(cell(tree, 0, 2), QString::fromUtf8("Ⓣ"));
    EXPECT_EQ(cell(tree, 1, 2), QString::fromUtf8("Ⓣ***"));
}

TEST_F(TrafficList, TheListFollowsTheMapsSelectionWithoutOverridingTheUser) {
    AircraftTrackerApp& map = make_app();
    feed_traffic({{"3C4B26", xtraffic("3C4B26", 50.05, 8.57, 35000, 270, "DLH4AB")},
                  {"4CA1E5", xtraffic("4CA1E5", 50.1, 8.6, 10000, 90, "RYR12")},
                  {"A0B1C2", xtraffic("A0B1C2", 50.2, 8.7, 12000, 90, "SAS1")}});
    map.select_aircraft("4CA1E5");
    TrafficListWindow* list = open_list();
    EXPECT_EQ(list->selected_icao(), "4CA1E5");  // shown at once on opening
    auto* update = list->findChild<QPushButton*>("traffic_list_update_button");

    // The user picks another row in the list; refills leave it while the map's choice stays.
    QTreeView* tree = tree_of(list);
    tree->setCurrentIndex(tree->model()->index(2, 0));
    QTest::mouseClick(update, Qt::LeftButton);
    EXPECT_EQ(list->selected_icao(), "A0B1C2");
    // A click on the map (here: its selection) moves the list's row with the next refill.
    map.select_aircraft("3C4B26");
    QTest::mouseClick(update, Qt::LeftButton);
    EXPECT_EQ(list->selected_icao(), "3C4B26");
    QTest::keyClick(map.map_widget(), Qt::Key_Escape);
    QTest::mouseClick(update, Qt::LeftButton);
    EXPECT_EQ(list->selected_icao(), "3C4B26");  // clearing the map's choice clears nothing here
}

TEST_F(TrafficList, DoubleClickSelectsTheRowsAircraftAndRaisesTheMap) {
    AircraftTrackerApp& map = make_app();
    feed_traffic({{"3C4B26", xtraffic("3C4B26", 50.05, 8.57, 35000, 270, "DLH4AB")},
                  {"4CA1E5", xtraffic("4CA1E5", 50.1, 8.6, 10000, 90, "RYR12")}});
    TrafficListWindow* list = open_list();
    QTreeView* tree = tree_of(list);
    list->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(list, 2000));

    // Below the rows there is nothing to select, whatever row is selected.
    tree->setCurrentIndex(tree->model()->index(0, 0));
    const QPoint below(20, tree->viewport()->height() - 5);
    ASSERT_FALSE(tree->indexAt(below).isValid());
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, below);
    EXPECT_FALSE(map.selected_aircraft_icao().has_value());

    const QRect second = tree->visualRect(tree->model()->index(1, 1));
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(map.selected_aircraft_icao(), "4CA1E5");
    ASSERT_NE(map.aircraft_info_content(), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == window.get(); }));
}

TEST_F(TrafficList, RefreshesKeepTheSelectionAndScrollPosition) {
    receiver_clock = &held_clock;
    options.traffic_list_refresh_ms = 50;
    AircraftTrackerApp& map = make_app();
    feed_many(80);
    TrafficListWindow* list = open_list();
    QTreeView* tree = tree_of(list);
    ASSERT_EQ(tree->model()->rowCount(), 80);
    QScrollBar* scroll = tree->verticalScrollBar();
    ASSERT_GT(scroll->maximum(), 20);
    tree->setCurrentIndex(tree->model()->index(40, 0));
    scroll->setValue(30);

    // An aircraft arrives below the selected one, another one above it: the periodic refresh
    // takes them in without a press of "Update".
    feed_traffic({{"0FFFFF", xtraffic("0FFFFF", 49.0, 8.0, 5000, 90, "NEW1")},
                  {"FFFFFF", xtraffic("FFFFFF", 49.0, 8.0, 5000, 90, "NEW2")},
                  {"100040", xtraffic("100040", 50.4, 8.0, 24000, 90, "T100040")}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return tree->model()->rowCount() == 82; }, 5000));
    EXPECT_EQ(list->selected_icao(), "100040");
    EXPECT_EQ(cell(tree, 41, 3), "24000");
    EXPECT_EQ(column_of_tags(tree).front(), "0FFFFF");
    EXPECT_EQ(column_of_tags(tree).back(), "FFFFFF");
    EXPECT_EQ(scroll->value(), 30);

    // The selected aircraft leaves (the others report again): no other row takes its place.
    held_clock.advance(31.0);
    const double now = held_clock.now();
    for (const std::string& address : column_of_tags(tree)) {
        if (address != "100040") {
            send_traffic(xtraffic(address, 50.0, 8.0, 10000, 90, "T" + address));
        }
    }
    for (const std::string& address : column_of_tags(tree)) {
        if (address != "100040") {
            ASSERT_TRUE(
                wait_until([&] { return receiver().find_traffic(address)->receive_time >= now; }));
        }
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return tree->model()->rowCount() == 81; }, 5000));
    EXPECT_EQ(list->selected_icao(), std::nullopt);

    // Nor does the row that holds the current index when its aircraft leaves.
    tree->setCurrentIndex(tree->model()->index(0, 0));
    tree->selectionModel()->clearSelection();
    const std::string current = column_of_tags(tree).front();
    held_clock.advance(31.0);
    const double later = held_clock.now();
    std::vector<std::string> staying = column_of_tags(tree);
    staying.erase(staying.begin());
    for (const std::string& address : staying) {
        send_traffic(xtraffic(address, 50.0, 8.0, 10000, 90, "T" + address));
    }
    for (const std::string& address : staying) {
        ASSERT_TRUE(
            wait_until([&] { return receiver().find_traffic(address)->receive_time >= later; }));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return tree->model()->rowCount() == 80; }, 5000));
    EXPECT_NE(column_of_tags(tree).front(), current);
    EXPECT_EQ(list->selected_icao(), std::nullopt);
    (void)map;
}

TEST_F(TrafficList, OneWindowAndOneRefreshPerOpening) {
    AircraftTrackerApp& map = make_app();
    TrafficListWindow* first = open_list();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->refresh_running());
    EXPECT_EQ(tree_of(first)->model()->rowCount(), 0);
    // Pressing again refills and raises the open window.
    feed_traffic({{"4CA1E5", xtraffic("4CA1E5", 50.1, 8.6, 10000, 90, "RYR12")}});
    EXPECT_EQ(open_list(), first);
    EXPECT_EQ(tree_of(first)->model()->rowCount(), 1);
    EXPECT_EQ(map.findChildren<TrafficListWindow*>().size(), 1);

    QPointer<TrafficListWindow> closed = first;
    first->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return closed.isNull(); }));
    EXPECT_EQ(map.traffic_list_window(), nullptr);

    feed_traffic({{"3C4B26", xtraffic("3C4B26", 50.05, 8.57, 35000, 270, "DLH4AB")}});
    TrafficListWindow* second = open_list();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(map.findChildren<TrafficListWindow*>().size(), 1);
    EXPECT_TRUE(second->refresh_running());
    EXPECT_EQ(tree_of(second)->model()->rowCount(), 2);
}

TEST_F(TrafficList, TheEmbeddedStripesButtonsOpenBothWindows) {
    AircraftTrackerApp& map = make_app(true);
    feed_traffic({{"3C4B26", xtraffic("3C4B26", 50.05, 8.57, 35000, 270, "DLH4AB")}});
    TrafficListWindow* list = open_list();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(tree_of(list)->model()->rowCount(), 1);
    QTest::mouseClick(ui<QPushButton>("rings_button"), Qt::LeftButton);
    EXPECT_NE(map.rings_options_window(), nullptr);
}

TEST_F(TrafficList, ClosingTheMapClosesTheListAndTheRingsWindow) {
    AircraftTrackerApp& map = make_app();
    QPointer<TrafficListWindow> list = open_list();
    QTest::mouseClick(ui<QPushButton>("rings_button"), Qt::LeftButton);
    QPointer<QWidget> rings = map.findChild<QWidget*>("rings_options_window");
    ASSERT_FALSE(list.isNull());
    ASSERT_FALSE(rings.isNull());
    map.close_application();
    EXPECT_TRUE(list.isNull());
    EXPECT_TRUE(rings.isNull());
    // A closed map opens nothing more.
    map.open_traffic_list_window();
    map.open_rings_options_window();
    EXPECT_EQ(map.traffic_list_window(), nullptr);
    EXPECT_EQ(map.rings_options_window(), nullptr);
}

}  // namespace
}  // namespace tarvel::kestrow::testing
