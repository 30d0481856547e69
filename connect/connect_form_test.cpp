#include "connect/connect_form.h"

#include <gtest/gtest.h>

#include "support/config_utils.h"

namespace tarvel {
namespace {

ConnectForm filled_form() {
    ConnectForm form;
    form.server_url = "  http://127.0.0.1:8000  ";
    form.api_key = " key-123 ";
    form.fswidget_ip = "localhost";
    form.atc = {"0.0", "0.0", "0", "0", "0"};
    return form;
}

ConnectRequest passes(const ConnectForm& form) {
    auto checked = check_connect_form(form);
    if (auto* problem = std::get_if<ConnectFormProblem>(&checked)) {
        ADD_FAILURE() << "refused: " << problem->message;
        return {};
    }
    return std::get<ConnectRequest>(checked);
}

ConnectFormProblem refused(const ConnectForm& form) {
    auto checked = check_connect_form(form);
    if (!std::holds_alternative<ConnectFormProblem>(checked)) {
        ADD_FAILURE() << "form passed";
        return {};
    }
    return std::get<ConnectFormProblem>(checked);
}

TEST(ConnectForm, ProblemsComeInOrderWithTheirStepAndMessage) {
    struct Case {
        const char* name;
        void (*change)(ConnectForm&);
        ConnectFormStep step;
        const char* message;
    };
    const Case cases[] = {
        {"blank URL, blank key",
         [](ConnectForm& f) {
             f.server_url = " ";
             f.api_key = "";
         },
         ConnectFormStep::credentials, "Error: Server URL is required"},
        {"blank key", [](ConnectForm& f) { f.api_key = " \t"; }, ConnectFormStep::credentials,
         "Error: API Key is required"},
        {"malformed URL before a blank key",
         [](ConnectForm& f) {
             f.server_url = " http://[::1 ";
             f.api_key = "";
         },
         ConnectFormStep::credentials,
         "Error: Server URL is not valid: the IPv6 address lacks its closing ']'"},
        {"bad ATC and bad cruise",
         [](ConnectForm& f) {
             f.atc_mode = true;
             f.atc.latitude = "95";
             f.cruise_altitude = "high";
         },
         ConnectFormStep::atc_position, "Error: Latitude must be between -90.0 and 90.0"},
        {"bad cruise", [](ConnectForm& f) { f.cruise_altitude = "FL"; },
         ConnectFormStep::cruise_altitude,
         "Error: Invalid FL notation 'FL'. Use format FL### (e.g., FL300)"},
        {"key blank and ATC bad",
         [](ConnectForm& f) {
             f.api_key = "";
             f.atc_mode = true;
             f.atc.latitude = "";
         },
         ConnectFormStep::credentials, "Error: API Key is required"},
    };
    for (const Case& c : cases) {
        ConnectForm form = filled_form();
        c.change(form);
        const ConnectFormProblem problem = refused(form);
        EXPECT_EQ(problem.step, c.step) << c.name;
        EXPECT_EQ(problem.message, c.message) << c.name;
    }
}

TEST(ConnectForm, NegativeCruiseAltitudeComesWithItsCorrection) {
    ConnectForm form = filled_form();
    form.cruise_altitude = "FL-50";
    const ConnectFormProblem problem = refused(form);
    EXPECT_EQ(problem.step, ConnectFormStep::cruise_altitude);
    EXPECT_EQ(problem.corrected_cruise_altitude, "FL50");
}

TEST(ConnectForm, AtcPositionIsIgnoredOutsideAtcMode) {
    ConnectForm form = filled_form();
    form.atc = {"", "abc", "", "999", "-5"};
    const ConnectRequest request = passes(form);
    EXPECT_FALSE(request.atc_position);
    EXPECT_FALSE(request.options.atc_mode_enabled);
    EXPECT_FALSE(request.options.atc_latitude);
    EXPECT_FALSE(request.options.atc_vertical_speed);
}

TEST(ConnectForm, AMinimalFormGivesTheClientDefaults) {
    const ConnectRequest request = passes(filled_form());
    ConnectFormOptions expected;
    expected.server_url = "http://127.0.0.1:8000";
    expected.api_key = "key-123";
    expected.use_fswidget = true;
    expected.fswidget_ip = "localhost";
    expected.squawk_code = "0000";
    EXPECT_EQ(request.options, expected);
    EXPECT_EQ(request.options.aerofly_port, 49002);
    // Without a callsign the service assigns one, looked up by the key's own address.
    EXPECT_TRUE(request.need_fetch_from_server);
    EXPECT_EQ(request.own_icao, compute_own_icao("key-123"));
}

TEST(ConnectForm, EveryFieldReachesItsOption) {
    ConnectForm form = filled_form();
    form.callsign = " DLH123 ";
    form.departure_airport = " eddf";
    form.arrival_airport = "LOWG ";
    form.airplane_model = " A320 ";
    form.airplane_livery = " Lufthansa ";
    form.cruise_altitude = " fl350 ";
    form.flightplan_route = "  EDDF DCT, LOWG!\n";
    form.wendra_ledger = true;
    form.current_squawk_code = "7700";
    form.simulator_source = SimulatorSource::udp;
    form.fswidget_ip = " 192.0.2.7 ";

    const ConnectRequest request = passes(form);
    const ConnectFormOptions& options = request.options;
    EXPECT_EQ(options.callsign, "DLH123");
    EXPECT_FALSE(request.need_fetch_from_server);
    EXPECT_FALSE(request.own_icao);
    // Airports go as typed; upper-casing is the client's business.
    EXPECT_EQ(options.departure_airport, "eddf");
    EXPECT_EQ(options.arrival_airport, "LOWG");
    EXPECT_EQ(options.airplane_model, "A320");
    EXPECT_EQ(options.airplane_livery, "Lufthansa");
    EXPECT_EQ(options.cruise_altitude, 35000);
    EXPECT_EQ(options.flightplan_route, "EDDF DCT LOWG");
    EXPECT_TRUE(options.wendra_ledger_export);
    EXPECT_EQ(options.squawk_code, "7700");
    EXPECT_FALSE(options.use_fswidget);
    EXPECT_EQ(options.fswidget_ip, "192.0.2.7");
}

TEST(ConnectForm, RouteBoxEmptyOrOnlyPunctuation) {
    ConnectForm form = filled_form();
    form.flightplan_route = " \n \n";
    EXPECT_EQ(passes(form).options.flightplan_route, std::nullopt);
    form.flightplan_route = "--- !!! ---";
    EXPECT_EQ(passes(form).options.flightplan_route, "NO DATA");
}

TEST(ConnectForm, SimulatorChoice) {
    struct Case {
        SimulatorSource source;
        bool auto_detect;
        bool atc_mode;
        const char* typed_ip;
        bool use_fswidget;
        bool effective_auto_detect;
        const char* fswidget_ip;
    };
    const Case cases[] = {
        {.source = SimulatorSource::fswidget,
         .auto_detect = false,
         .atc_mode = false,
         .typed_ip = " 10.1.2.3 ",
         .use_fswidget = true,
         .effective_auto_detect = false,
         .fswidget_ip = "10.1.2.3"},
        {.source = SimulatorSource::fswidget,
         .auto_detect = false,
         .atc_mode = false,
         .typed_ip = "   ",
         .use_fswidget = true,
         .effective_auto_detect = false,
         .fswidget_ip = "localhost"},
        {.source = SimulatorSource::fswidget,
         .auto_detect = true,
         .atc_mode = false,
         .typed_ip = "10.1.2.3",
         .use_fswidget = true,
         .effective_auto_detect = true,
         .fswidget_ip = "localhost"},
        {.source = SimulatorSource::udp,
         .auto_detect = true,
         .atc_mode = false,
         .typed_ip = "10.1.2.3",
         .use_fswidget = false,
         .effective_auto_detect = true,
         .fswidget_ip = "localhost"},
        {.source = SimulatorSource::udp,
         .auto_detect = false,
         .atc_mode = false,
         .typed_ip = "10.1.2.3",
         .use_fswidget = false,
         .effective_auto_detect = false,
         .fswidget_ip = "10.1.2.3"},
        // A controller reads no simulator at all, whatever the boxes say.
        {.source = SimulatorSource::fswidget,
         .auto_detect = true,
         .atc_mode = true,
         .typed_ip = "10.1.2.3",
         .use_fswidget = false,
         .effective_auto_detect = false,
         .fswidget_ip = "10.1.2.3"},
    };
    for (const Case& c : cases) {
        ConnectForm form = filled_form();
        form.simulator_source = c.source;
        form.auto_detect = c.auto_detect;
        form.atc_mode = c.atc_mode;
        form.fswidget_ip = c.typed_ip;
        const ConnectFormOptions options = passes(form).options;
        EXPECT_EQ(options.use_fswidget, c.use_fswidget) << c.typed_ip;
        EXPECT_EQ(options.auto_detect, c.effective_auto_detect) << c.typed_ip;
        EXPECT_EQ(options.fswidget_ip, c.fswidget_ip) << c.typed_ip;
    }
}

TEST(ConnectForm, AtcModeCarriesTheCheckedPosition) {
    ConnectForm form = filled_form();
    form.atc_mode = true;
    form.atc = {"50.0379", "8.5622", "364", "250", ""};
    form.wendra_ledger = true;  // disabled in ATC mode, but it keeps its tick and counts
    const ConnectRequest request = passes(form);
    const ConnectFormOptions& options = request.options;
    EXPECT_TRUE(options.atc_mode_enabled);
    EXPECT_EQ(options.atc_latitude, 50.0379);
    EXPECT_EQ(options.atc_longitude, 8.5622);
    EXPECT_EQ(options.atc_altitude, 364.0);
    EXPECT_EQ(options.atc_heading, 250.0);
    EXPECT_EQ(options.atc_ground_speed, 0.0);
    EXPECT_EQ(options.atc_vertical_speed, 0.0);
    EXPECT_TRUE(options.wendra_ledger_export);
    ASSERT_TRUE(request.atc_position);
    EXPECT_EQ(request.atc_position->latitude, 50.0379);
}

}  // namespace
}  // namespace tarvel
