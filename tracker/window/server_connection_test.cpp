// The stripe's connection to the service, against the stand-in service on 127.0.0.1: input
// errors and bounds, the polled traffic with the own aircraft, the receiver rebuild, the
// hand-over from the unified program, the embedded radius field and closing while polling.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <functional>

#include "support/config_utils.h"
#include "support/testing/standin_service.h"
#include "tools/standin/fault.h"
#include "tracker/window/kestrow_constants.h"
#include "tracker/window/tracker_window_fixture.h"

namespace tarvel::kestrow::testing {
namespace {

constexpr const char* KEY = "test-key-1";
constexpr const char* OTHER_KEY = "test-key-2";

class ServerConnection : public TrackerWindowTest {
  protected:
    void SetUp() override {
        TrackerWindowTest::SetUp();
        service = tarvel::testing::start_standin_accepting_any_key();
    }
    void TearDown() override {
        TrackerWindowTest::TearDown();
        service.reset();
    }

    // "127.0.0.1:PORT": the address as a user might type it, without a scheme.
    std::string address() const { return "127.0.0.1:" + std::to_string(service->port()); }

    void fill_connection(const std::string& url, const std::string& key) {
        ui<QLineEdit>("api_server_url_entry")->setText(QString::fromStdString(url));
        ui<QLineEdit>("api_key_entry")->setText(QString::fromStdString(key));
    }

    // Presses Connect (or Disconnect) and waits until the receiver task is done.
    void press_connect() {
        QTest::mouseClick(ui<QPushButton>("api_connect_button"), Qt::LeftButton);
        ASSERT_TRUE(wait_for_tasks());
    }

    void put_position(const std::string& key, double lat, double lon, double altitude_ft,
                      const std::string& squawk) {
        standin::PositionReport report;
        report.latitude = lat;
        report.longitude = lon;
        report.altitude_ft = altitude_ft;
        report.track_deg = 90.0;
        report.ground_speed_kt = 300.0;
        report.squawk_code = squawk;
        service->pilots().put_position(key, report);
    }

    std::unique_ptr<standin::Service> service;
};

TEST_F(ServerConnection, MissingAddressOrKeyIsShownAndChangesNothing) {
    AircraftTrackerApp& map = make_app();
    const UDPReceiver* before = map.current_receiver().get();
    EXPECT_EQ(ui<QLabel>("api_status_label")->text(), "Not connected");
    EXPECT_EQ(map.api_status_color(), "gray");

    fill_connection("  ", KEY);
    press_connect();
    EXPECT_EQ(ui<QLabel>("api_status_label")->text(), "Error: No server URL");
    EXPECT_EQ(map.api_status_color(), "red");

    fill_connection(address(), " ");
    press_connect();
    EXPECT_EQ(ui<QLabel>("api_status_label")->text(), "Error: No API key");
    EXPECT_EQ(map.api_status_color(), "red");

    EXPECT_EQ(map.current_receiver().get(), before);
    EXPECT_FALSE(map.current_receiver()->use_http_api());
    EXPECT_EQ(ui<QPushButton>("api_connect_button")->text(), "Connect");
}

TEST_F(ServerConnection, AnInvalidObserverPositionIsShownAndNothingConnects) {
    AircraftTrackerApp& map = make_app();
    fill_connection(address(), KEY);
    struct Case {
        const char* lat;
        const char* lon;
        const char* status;
    };
    for (const Case& c : {Case{"91", "8", "Error: Latitude must be -90 to 90"},
                          Case{"50", "-181", "Error: Longitude must be -180 to 180"},
                          Case{"50,1", "8.6", "Error: Invalid lat/lon format"}}) {
        ui<QLineEdit>("obs_lat_entry")->setText(c.lat);
        ui<QLineEdit>("obs_lon_entry")->setText(c.lon);
        press_connect();
        EXPECT_EQ(ui<QLabel>("api_status_label")->text(), c.status);
        EXPECT_EQ(map.api_status_color(), "red");
        EXPECT_FALSE(map.current_receiver()->use_http_api());
        EXPECT_EQ(ui<QPushButton>("api_connect_button")->text(), "Connect");
    }
}

TEST_F(ServerConnection, RadiusAndIntervalAreBoundedOnTheirWayToTheReceiver) {
    make_app();
    fill_connection(address(), KEY);
    struct Case {
        const char* radius;
        const char* interval;
        double want_radius;
        double want_interval;
        const char* interval_entry_after;
    };
    for (const Case& c :
         {Case{"0", "2.0", 12500.0, 2.0, "2.0"}, Case{"-5", "abc", 12500.0, 2.0, "abc"},
          Case{"20000", "0.2", 12500.0, 1.0, "1.0"}, Case{"abc", "", 12500.0, 2.0, ""},
          Case{"300", "3", 300.0, 3.0, "3"}}) {
        ui<QLineEdit>("traffic_radius_entry")->setText(c.radius);
        ui<QLineEdit>("poll_interval_entry")->setText(c.interval);
        press_connect();
        EXPECT_EQ(ui<QPushButton>("api_connect_button")->text(), "Disconnect");
        EXPECT_EQ(receiver().traffic_radius(), c.want_radius) << c.radius;
        EXPECT_EQ(receiver().poll_interval(), c.want_interval) << c.interval;
        EXPECT_EQ(ui<QLineEdit>("poll_interval_entry")->text(), c.interval_entry_after);
        EXPECT_EQ(ui<QLineEdit>("traffic_radius_entry")->text(), c.radius);  // never rewritten
        press_connect();                                                     // Disconnect
        EXPECT_EQ(ui<QPushButton>("api_connect_button")->text(), "Connect");
    }
}

TEST_F(ServerConnection, PolledTrafficShowsTheOwnAircraftFromItsEntryWithTheLearnedCallsign) {
    const std::string own_icao = *compute_own_icao(KEY);
    const std::string other_icao = *compute_own_icao(OTHER_KEY);
    put_position(KEY, 50.03, 8.57, 5000, "7000");
    standin::FlightPlan plan;
    plan.departure_airport = "EDDF";
    plan.arrival_airport = "EGLL";
    plan.callsign = "DLH4AB";
    service->pilots().put_flight_plan(OTHER_KEY, plan);
    put_position(OTHER_KEY, 50.22, 8.57, 35000, "7000");  // 11.4 NM north

    AircraftTrackerApp& map = make_app();
    // Typed without a scheme: the standalone map puts "http://" in front.
    fill_connection(address(), KEY);
    press_connect();
    EXPECT_EQ(receiver().api_server_url(), "http://" + address());
    EXPECT_EQ(ui<QLabel>("api_status_label")->text(), "Connected (Waiting for GPS)");
    EXPECT_EQ(map.api_status_color(), "gray");
    EXPECT_EQ(ui<QPushButton>("api_connect_button")->text(), "Disconnect");

    ASSERT_TRUE(wait_until([&] { return receiver().find_traffic(other_icao).has_value(); }));
    map.update_aircraft_position();
    EXPECT_EQ(ui<QLabel>("connection_status")->text(), "Connected");
    EXPECT_EQ(ui<QLabel>("api_status_label")->text(), "Connected (Waiting for position)");
    // The own aircraft is drawn by its traffic entry, with the own icon, 0 NM from itself.
    EXPECT_FALSE(map.aircraft_marker().has_value());
    EXPECT_EQ(marker_icon(own_icao), MarkerIcon::own_aircraft);
    ASSERT_TRUE(marker_text(own_icao).has_value());
    EXPECT_TRUE(marker_text(own_icao)->startsWith("7000 ")) << marker_text(own_icao)->toStdString();
    EXPECT_TRUE(marker_text(own_icao)->endsWith(" 0NM FL050"))
        << marker_text(own_icao)->toStdString();
    EXPECT_EQ(marker_text(other_icao), "7000 DLH4AB EDDF/EGLL 12NM FL350");
    // Follow centres on the own entry; the callsign the service gave it is shown.
    EXPECT_NEAR(map.map_widget()->get_position().lat_deg, 50.03, 1e-6);
    const QString callsign = ui<QLineEdit>("callsign_entry")->text();
    EXPECT_FALSE(callsign.isEmpty());
    EXPECT_EQ(callsign.toStdString(), *receiver().callsign());
    EXPECT_TRUE(ui<QLineEdit>("callsign_entry")->isReadOnly());

    const auto requests = service->requests_to("/api/traffic");
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.front().api_key_icao, own_icao);

    // Disconnect empties the callsign; the receiver keeps it, so the next refresh shows it.
    press_connect();
    EXPECT_EQ(ui<QLabel>("api_status_label")->text(), "Not connected");
    EXPECT_EQ(ui<QPushButton>("api_connect_button")->text(), "Connect");
    EXPECT_EQ(ui<QLineEdit>("callsign_entry")->text(), "");
    EXPECT_FALSE(receiver().use_http_api());
    map.update_aircraft_position();
    EXPECT_EQ(ui<QLineEdit>("callsign_entry")->text(), callsign);
    EXPECT_EQ(ui<QLabel>("api_status_label")->text(), "Not connected");
}

TEST_F(ServerConnection, AnObserverWithoutSimulatorIsCentredAndDrawnThereAtOnce) {
    AircraftTrackerApp& map = make_app();
    fill_connection(address(), KEY);
    ui<QLineEdit>("obs_lat_entry")->setText("47.45");
    ui<QLineEdit>("obs_lon_entry")->setText(" 8.56 ");
    press_connect();
    EXPECT_EQ(ui<QLabel>("api_status_label")->text(), "Connected (Observer Mode)");
    EXPECT_EQ(map.api_status_color(), "orange");
    EXPECT_EQ(receiver().manual_obs_lat(), 47.45);

    map.update_aircraft_position();
    EXPECT_EQ(ui<QLabel>("connection_status")->text(), "Connected");
    EXPECT_TRUE(map.initial_position_set());
    EXPECT_EQ(map.map_widget()->get_zoom(), INITIAL_ZOOM);
    EXPECT_NEAR(map.map_widget()->get_position().lat_deg, 47.45, 1e-6);
    ASSERT_TRUE(map.aircraft_marker().has_value());
    EXPECT_NEAR(map.map_widget()->marker_position(*map.aircraft_marker())->lon_deg, 8.56, 1e-6);
    EXPECT_EQ(map.map_widget()->marker_text(*map.aircraft_marker()), "Aircraft");
    EXPECT_EQ(ui<QLabel>("api_status_label")->text(), "Connected (Observer Mode)");
}

TEST_F(ServerConnection, ChangingTheSimulatorSourceRebuildsTheReceiverAndNothingElseDoes) {
    AircraftTrackerApp& map = make_app();
    fill_connection(address(), KEY);
    EXPECT_FALSE(ui<QLineEdit>("fswidget_ip_entry")->isEnabled());
    EXPECT_EQ(receivers_made, 1);

    press_connect();  // UDP as before: the receiver stays
    EXPECT_EQ(receivers_made, 1);
    press_connect();  // Disconnect

    ui<QRadioButton>("fswidget_radio")->setChecked(true);
    EXPECT_TRUE(ui<QLineEdit>("fswidget_ip_entry")->isEnabled());
    ui<QCheckBox>("auto_detect_checkbox")->setChecked(true);
    EXPECT_FALSE(ui<QLineEdit>("fswidget_ip_entry")->isEnabled());
    ui<QCheckBox>("auto_detect_checkbox")->setChecked(false);
    ui<QLineEdit>("fswidget_ip_entry")->setText("127.0.0.1");
    const UDPReceiver* old_receiver = map.current_receiver().get();
    press_connect();
    EXPECT_EQ(receivers_made, 2);
    EXPECT_NE(map.current_receiver().get(), old_receiver);
    EXPECT_EQ(map.data_source_type(), DataSourceType::FSWIDGET);
    EXPECT_EQ(map.fswidget_ip(), "127.0.0.1");
    EXPECT_EQ(receiver().simulator_data_source()->source_type(), DataSourceType::FSWIDGET);
    EXPECT_TRUE(receiver().use_http_api());
    EXPECT_EQ(receiver().latest_gps_data(), nullptr);  // the new receiver starts empty

    press_connect();  // Disconnect
    press_connect();  // the same choice again: kept
    EXPECT_EQ(receivers_made, 2);
    press_connect();

    ui<QLineEdit>("fswidget_ip_entry")->setText("127.0.0.2");  // only the address changes: rebuilt
    press_connect();
    EXPECT_EQ(receivers_made, 3);
    EXPECT_EQ(map.fswidget_ip(), "127.0.0.2");
}

TEST_F(ServerConnection, AHandOverWaitsForNoPollThatIsUnderWay) {
    make_app();
    service->set_fault("/api/traffic", standin::Fault::delay(4.0));
    fill_connection(address(), KEY);
    press_connect();
    ASSERT_TRUE(service->wait_for_requests(1, 5.0));

    // Disconnect while the request is waiting for its answer: the poll gives up at once and
    // the window never waits for it.
    QElapsedTimer timer;
    timer.start();
    QTest::mouseClick(ui<QPushButton>("api_connect_button"), Qt::LeftButton);
    EXPECT_LT(timer.elapsed(), 100);
    ASSERT_TRUE(wait_for_tasks());
    EXPECT_LT(timer.elapsed(), 1000);
    EXPECT_EQ(ui<QPushButton>("api_connect_button")->text(), "Connect");
    EXPECT_FALSE(receiver().use_http_api());
}

TEST_F(ServerConnection, ClosingWhilePollingEndsThePollAndTheReceiver) {
    AircraftTrackerApp& map = make_app();
    fill_connection(address(), KEY);
    press_connect();
    ASSERT_TRUE(service->wait_for_requests(1, 5.0));
    std::shared_ptr<UDPReceiver> receiver = map.current_receiver();

    QElapsedTimer timer;
    timer.start();
    window->close();  // the window manager's close request
    EXPECT_LT(timer.elapsed(), 1000);
    EXPECT_TRUE(map.is_closed());
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(receiver->running());
    EXPECT_FALSE(receiver->use_http_api());
    service->clear_requests();
    settle(1300);
    EXPECT_TRUE(service->requests_to("/api/traffic").empty());

    // The refresh chain has ended too.
    map.update_aircraft_position();
    map.close_application();
}

TEST_F(ServerConnection, ASearchForTheSimulatorRunsBehindTheWindowWhichClosesWithoutWaitingForIt) {
    AircraftTrackerApp& map = make_app();
    // Auto-detection of the UDP simulator listens for its datagrams (it sends nothing); an
    // own address outside loopback makes it listen for the whole scan.
    tune_receiver = [](UDPReceiverTuning& tuning) {
        tuning.source_tuning.udp_listen.own_address = "192.0.2.10";
        tuning.source_tuning.udp_listen.scan_duration = 3.0;
    };
    fill_connection(address(), KEY);
    ui<QCheckBox>("auto_detect_checkbox")->setChecked(true);

    QElapsedTimer timer;
    timer.start();
    QTest::mouseClick(ui<QPushButton>("api_connect_button"), Qt::LeftButton);
    // A search on this thread would take its whole 3 s scan; a busy machine alone can take a
    // few hundred milliseconds.
    EXPECT_LT(timer.elapsed(), 1000);
    EXPECT_TRUE(map.receiver_busy());
    EXPECT_EQ(ui<QLabel>("api_status_label")->text(), "Searching for the simulator...");
    EXPECT_FALSE(ui<QPushButton>("api_connect_button")->isEnabled());
    // The window goes on refreshing meanwhile.
    settle(300);
    map.update_aircraft_position();
    EXPECT_TRUE(map.receiver_busy());

    // The window closes at once; the search ends behind it and the receiver it was building
    // is stopped when the window is destroyed.
    timer.restart();
    map.close_application();
    EXPECT_LT(timer.elapsed(), 1000);
    EXPECT_TRUE(map.is_closed());
    EXPECT_FALSE(window->isVisible());
    window.reset();
    app = nullptr;
}

TEST_F(ServerConnection, TheCloseButtonClosesTheStandaloneWindow) {
    AircraftTrackerApp& map = make_app();
    // The program runs its event loop until its only window closes; here the button must end
    // that loop (the safety timer would end it otherwise).
    bool ended_by_closing = true;
    QTimer::singleShot(0, &map,
                       [&] { QTest::mouseClick(ui<QPushButton>("close_button"), Qt::LeftButton); });
    QTimer safety;
    safety.setSingleShot(true);
    QObject::connect(&safety, &QTimer::timeout, [&] {
        ended_by_closing = false;
        QApplication::quit();
    });
    safety.start(3000);
    QApplication::exec();
    EXPECT_TRUE(ended_by_closing);
    EXPECT_TRUE(map.is_closed());
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(map.current_receiver()->running());
}

TEST_F(ServerConnection, TheUnifiedHandOverPollsOverHttpsWithTheStripesRadius) {
    AircraftTrackerApp& map = make_app(true);
    EXPECT_EQ(ui<QFrame>("bottom_stripe")->height(), BOTTOM_STRIPE_HEIGHT_EMBEDDED);
    EXPECT_EQ(ui<QLabel>("api_status_label")->text(), "Use Connect tab");
    EXPECT_EQ(map.findChild<QPushButton*>("api_connect_button"), nullptr);
    EXPECT_EQ(map.findChild<QLineEdit*>("api_server_url_entry"), nullptr);
    EXPECT_EQ(map.findChild<QPushButton*>("close_button"), nullptr);
    EXPECT_FALSE(ui<QLineEdit>("poll_interval_entry")->isVisible());

    map.set_http_api_from_client("", KEY);
    map.set_http_api_from_client(address(), "");
    ASSERT_TRUE(wait_for_tasks());
    EXPECT_FALSE(receiver().use_http_api());
    EXPECT_EQ(ui<QLabel>("api_status_label")->text(), "Use Connect tab");

    ui<QLineEdit>("traffic_radius_entry")->setText("250");
    map.set_http_api_from_client(address(), KEY);
    ASSERT_TRUE(wait_for_tasks());
    // The unified program's addresses default to HTTPS.
    EXPECT_EQ(receiver().api_server_url(), "https://" + address());
    EXPECT_EQ(receiver().traffic_radius(), 250.0);
    EXPECT_EQ(receiver().poll_interval(), 2.0);
    EXPECT_EQ(ui<QLabel>("api_status_label")->text(), "Connected (GPS Mode)");
    EXPECT_EQ(map.api_status_color(), "green");

    // A controller's fixed position: observer mode at once.
    map.set_http_api_from_client(service->base_url(), KEY, 50.03, 8.57);
    ASSERT_TRUE(wait_for_tasks());
    EXPECT_EQ(receiver().api_server_url(), service->base_url());
    EXPECT_EQ(ui<QLabel>("api_status_label")->text(), "Connected (Observer Mode)");
    EXPECT_EQ(map.api_status_color(), "orange");
    map.update_aircraft_position();
    EXPECT_EQ(ui<QLabel>("connection_status")->text(), "Connected");
    EXPECT_NEAR(map.map_widget()->get_position().lat_deg, 50.03, 1e-6);
}

TEST_F(ServerConnection, TheEmbeddedRadiusFieldWritesTheReceiversRadius) {
    AircraftTrackerApp& map = make_app(true);
    QLineEdit* field = ui<QLineEdit>("traffic_radius_entry");
    EXPECT_EQ(field->text(), "12500");
    EXPECT_EQ(receiver().traffic_radius(), 12500.0);
    QSignalSpy returns(field, &QLineEdit::returnPressed);

    struct Case {
        const char* typed;
        const char* shown;
        double radius;
    };
    for (const Case& c : {Case{" 300.0 ", "300", 300.0}, Case{"20000", "12500", 12500.0},
                          Case{"250.5", "250.5", 250.5}, Case{"", "12500", 12500.0},
                          Case{"-3", "12500", 12500.0}}) {
        field->setText(c.typed);
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(field->text(), c.shown) << c.typed;
        EXPECT_EQ(receiver().traffic_radius(), c.radius) << c.typed;
    }
    // Return goes no further than the field.
    EXPECT_EQ(returns.count(), 0);

    // Text that is no number puts the radius in force back; leaving the field applies too.
    field->setText("300");
    QTest::keyClick(field, Qt::Key_Enter);
    field->setText("abc");
    ui<QCheckBox>("follow_checkbox")->setFocus();
    settle();
    EXPECT_EQ(field->text(), "300");
    EXPECT_EQ(receiver().traffic_radius(), 300.0);

    // A later hand-over reads the field again.
    map.set_http_api_from_client(address(), KEY);
    ASSERT_TRUE(wait_for_tasks());
    EXPECT_EQ(receiver().traffic_radius(), 300.0);
}

TEST_F(ServerConnection, FailingPollsTellWhyInTheStatusAndNothingIsGreen) {
    AircraftTrackerApp& map = make_app();
    feed_gps(50.03, 8.57);
    fill_connection(address(), KEY);
    ui<QLineEdit>("poll_interval_entry")->setText("1.0");
    press_connect();
    // Polls get through: the Part's green texts.
    ASSERT_TRUE(wait_until([&] { return receiver().poll_outcome().last_success_time > 0.0; }));
    map.update_aircraft_position();
    EXPECT_EQ(ui<QLabel>("api_status_label")->text(), "Connected (GPS Mode)");
    EXPECT_EQ(map.connection_status_color(), "green");

    // Then each kind of failure, while the simulator keeps sending.
    struct Case {
        const char* name;
        std::function<void()> fail;
        long status;
        QString text;
    };
    const Case cases[] = {
        {"service error", [&] { service->set_fault("/api/traffic", standin::Fault::answer(500)); },
         500, "Last answer "},
        {"refused key", [&] { service->set_fault("/api/traffic", standin::Fault::answer(401)); },
         401, "Invalid API key"},
        {"service gone", [&] { service->stop(); }, 0, "Service unreachable"},
    };
    for (const Case& c : cases) {
        c.fail();
        ASSERT_TRUE(wait_until(
            [&] {
                const PollOutcome outcome = receiver().poll_outcome();
                return outcome.consecutive_failures > 0 && outcome.last_status == c.status;
            },
            10000))
            << c.name;
        feed_gps(50.03, 8.57);
        map.update_aircraft_position();
        EXPECT_TRUE(ui<QLabel>("api_status_label")->text().startsWith(c.text))
            << c.name << ": " << ui<QLabel>("api_status_label")->text().toStdString();
        EXPECT_EQ(map.api_status_color(), "red") << c.name;
        EXPECT_EQ(ui<QLabel>("connection_status")->text(), "Connected") << c.name;
        EXPECT_EQ(map.connection_status_color(), "orange") << c.name;
    }
}

}  // namespace
}  // namespace tarvel::kestrow::testing
