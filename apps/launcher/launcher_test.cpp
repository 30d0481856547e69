// The launcher window offscreen with its dialogs answered by a recorder: the texts and buttons,
// starting programs (stub programs in a temporary folder, and the real ones of an installed
// Tarvel folder), every answer of the update check from the stand-in service on 127.0.0.1, a
// service that never answers, and the prerequisites check.
#include "apps/launcher/launcher.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "apps/launcher/command_runner.h"
#include "apps/launcher/launcher_dialogs.h"
#include "support/config_utils.h"
#include "support/testing/standin_service.h"
#include "support/testing/temp_dir.h"
#include "tools/standin/fault.h"

namespace tarvel::launcher {
namespace {

struct Shown {
    QString kind;  // "error", "info", "question"
    QString title;
    QString text;
    bool operator==(const Shown&) const = default;
};

void PrintTo(const Shown& shown, std::ostream* out) {
    *out << shown.kind.toStdString() << " \"" << shown.title.toStdString() << "\": \""
         << shown.text.toStdString() << '"';
}

// Records every dialog and answers the questions from a script (No when it runs out).
class RecordedDialogs final : public LauncherDialogs {
  public:
    void show_error(QWidget*, const QString& title, const QString& text) override {
        shown.push_back({"error", title, text});
    }
    void show_info(QWidget*, const QString& title, const QString& text) override {
        shown.push_back({"info", title, text});
    }
    bool ask_yes_no(QWidget*, const QString& title, const QString& text) override {
        shown.push_back({"question", title, text});
        if (answers.empty()) {
            return false;
        }
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    bool open_in_browser(const QString& url) override {
        opened.push_back(url);
        return browser_works;
    }

    std::vector<Shown> shown;
    std::deque<bool> answers;
    std::vector<QString> opened;
    bool browser_works = true;
};

// Answers commands from a table by program and first argument; real processes for the rest.
class ScriptedRunner final : public CommandRunner {
  public:
    CommandResult run(const QString& program, const QStringList& arguments, double timeout_s,
                      const QString& working_dir) override {
        calls.push_back(program + " " + arguments.join(' '));
        const QString key = program + " " + arguments.value(arguments.size() - 1);
        if (auto found = answers.find(key); found != answers.end()) {
            return found->second;
        }
        return real.run(program, arguments, timeout_s, working_dir);
    }
    static CommandResult ok(const QString& output = {}) {
        CommandResult result;
        result.started = true;
        result.exit_code = 0;
        result.output = output;
        return result;
    }
    static CommandResult not_found() { return CommandResult{}; }

    std::map<QString, CommandResult> answers;
    std::vector<QString> calls;
    ProcessRunner real;
};

const QString NO_ANSWER =
    "Could not check for updates.\n\nPlease check your internet connection\nand try again later.";

class LauncherTest : public ::testing::Test {
  public:  // the table of update answers serves the service through the fixture
    void SetUp() override {
        set_base_dir_for_testing(config_dir.path().string());
        service = testing::start_standin();
        write_server(service->base_url());
        settings.launcher_dir = QString::fromStdString(programs.path().string());
        settings.dialogs = dialogs;
    }
    void TearDown() override {
        launcher.reset();
        set_base_dir_for_testing(std::nullopt);
    }

    void write_server(const std::string& url) {
        config_dir.write("tarvel.json", R"({"server": ")" + url + R"("})");
    }

    Launcher& make_launcher() {
        launcher = std::make_unique<Launcher>(settings);
        launcher->show();
        return *launcher;
    }

    template <class Widget>
    Widget* ui(const char* name) {
        auto* widget = launcher->findChild<Widget*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    // Runs the update check from its button and waits for its dialogs.
    void press_update_button() {
        ui<QPushButton>("update_button")->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !launcher->update_check_running(); }, 15000));
    }

    // Makes the service answer the version request with this JSON text.
    void answer_version(const std::string& json) {
        standin::Fault fault = standin::Fault::text_body(json);
        fault.content_type = "application/json";
        service->set_fault("/api/client/version", fault);
    }

    // A program file in the launcher's folder running `script`.
    std::filesystem::path write_stub(const std::string& name, const std::string& script,
                                     bool executable = true) {
        const auto path = programs.write(name, "#!/bin/sh\n" + script);
        if (executable) {
            std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        }
        return path;
    }

    testing::TempDir config_dir;
    testing::TempDir programs;
    std::unique_ptr<standin::Service> service;
    std::shared_ptr<RecordedDialogs> dialogs = std::make_shared<RecordedDialogs>();
    LauncherSettings settings;
    std::unique_ptr<Launcher> launcher;
};

TEST_F(LauncherTest, TheWindowShowsOneButtonPerProgramAndTheUpdateButton) {
    Launcher& window = make_launcher();
    EXPECT_EQ(window.windowTitle(), "Tarvel Launcher");
    EXPECT_EQ(ui<QLabel>("heading")->text(), "Tarvel");
    EXPECT_EQ(ui<QLabel>("heading")->font().pointSize(), 24);
    EXPECT_TRUE(ui<QLabel>("heading")->font().bold());
    EXPECT_EQ(ui<QLabel>("prompt")->text(), "Choose which component to launch:");
    EXPECT_EQ(ui<QLabel>("footer")->text(), "tarvel.net");
    QStringList texts;
    for (QPushButton* button : window.findChildren<QPushButton*>()) {
        texts << button->text();
    }
    EXPECT_EQ(texts,
              (QStringList{"Tarvel (Unified - Connect + Map)", "Tarvel Client (Position Sharing)",
                           "🗺️ Kestrow (Map Visualization)", "🔄 Check for Updates"}));
    EXPECT_FALSE(window.is_development_build());
    EXPECT_EQ(window.get_local_version(), "3.2.0");
    // Nothing is asked at start.
    EXPECT_TRUE(service->requests().empty());
    // A picture for a person to look at.
    QDir().mkpath(TARVEL_SCREENSHOT_DIR);
    EXPECT_TRUE(window.grab().save(QString(TARVEL_SCREENSHOT_DIR) + "/launcher.png"));

    // Beside a development build's programs the prerequisites check is offered too.
    programs.write(DEVELOPMENT_BUILD_MARKER, "");
    Launcher& development = make_launcher();
    EXPECT_TRUE(development.is_development_build());
    texts.clear();
    for (QPushButton* button : development.findChildren<QPushButton*>()) {
        texts << button->text();
    }
    EXPECT_EQ(texts.value(3), "✓ Check Prerequisites");
    EXPECT_EQ(texts.value(4), "🔄 Check for Updates");
}

TEST_F(LauncherTest, AMissingProgramIsNamedWithTheHint) {
    make_launcher();
    ui<QPushButton>("conmap_button")->click();
    ASSERT_EQ(dialogs->shown.size(), 1u);
    EXPECT_EQ(
        dialogs->shown[0],
        (Shown{"error", "Error", "Not found: conmap\n\nRun the launcher from the Tarvel folder."}));
}

TEST_F(LauncherTest, AProgramStartsInTheLaunchersFolderWithoutArgumentsAndIsNotWaitedFor) {
    write_stub("kestrow",
               "cut -d' ' -f6 /proc/$$/stat > session.txt\n"
               "pwd > started.txt\necho \"$#\" >> started.txt\n"
               "while [ ! -e release ]; do sleep 0.05; done\necho done > finished.txt\n");
    make_launcher();
    QElapsedTimer took;
    took.start();
    ui<QPushButton>("kestrow_button")->click();
    EXPECT_LT(took.elapsed(), 2000);
    EXPECT_TRUE(dialogs->shown.empty());
    const auto started = programs.path() / "started.txt";
    ASSERT_TRUE(QTest::qWaitFor([&] { return testing::read_file(started).size() > 2; }, 5000));
    EXPECT_EQ(testing::read_file(started),
              std::filesystem::canonical(programs.path()).string() + "\n0\n");
    // A session of its own, so that signals to the launcher's group do not reach it.
    EXPECT_NE(testing::read_file(programs.path() / "session.txt"),
              std::to_string(::getsid(0)) + "\n");
    // The stub still runs: the launcher did not wait for it.
    EXPECT_FALSE(std::filesystem::exists(programs.path() / "finished.txt"));
    programs.write("release", "");
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return std::filesystem::exists(programs.path() / "finished.txt"); }, 5000));
}

TEST_F(LauncherTest, AProgramThatCannotStartGivesTheSystemsError) {
    write_stub("tarvel_gui", "exit 0\n", /*executable=*/false);
    make_launcher();
    ui<QPushButton>("tarvel_gui_button")->click();
    ASSERT_EQ(dialogs->shown.size(), 1u);
    EXPECT_EQ(dialogs->shown[0].title, "Error");
    EXPECT_TRUE(dialogs->shown[0].text.startsWith("Failed to launch Client:\n"))
        << dialogs->shown[0].text.toStdString();
    EXPECT_GT(dialogs->shown[0].text.size(), QString("Failed to launch Client:\n").size());
}

TEST_F(LauncherTest, EveryAnswerOfTheServiceEndsInItsDialogs) {
    const QString offer =
        "Update Available!\n\nCurrent version: 3.2.0\nLatest version: 3.10.0\n\n"
        "Would you like to download the update?";
    const Shown download{"info", "Download",
                         "Opening download page in your browser.\n\nAfter downloading, extract "
                         "the zip file\nand replace your current files."};
    const Shown visit{"info", "Update Available",
                      "Latest version: 3.10.0\n\nPlease visit tarvel.net to download the update."};
    const struct Case {
        const char* name;
        std::function<void(LauncherTest&)> serve;
        std::deque<bool> answers;
        bool browser_works;
        std::vector<Shown> shown;
        std::vector<QString> opened;
    } cases[] = {
        {"newer, yes",
         [](LauncherTest& t) { t.service->set_latest_version("3.10.0", "https://tarvel.net/dl"); },
         {true},
         true,
         {{"question", "Update Available", offer}, download},
         {"https://tarvel.net/dl"}},
        {"newer, no",
         [](LauncherTest& t) { t.service->set_latest_version("3.10.0", "https://tarvel.net/dl"); },
         {false},
         true,
         {{"question", "Update Available", offer}},
         {}},
        {"newer without download_url",
         [](LauncherTest& t) { t.answer_version(R"({"latest_version": "3.10.0"})"); },
         {true},
         true,
         {{"question", "Update Available", offer}, visit},
         {}},
        {"file: URL is not opened",
         [](LauncherTest& t) { t.service->set_latest_version("3.10.0", "file:///etc/passwd"); },
         {true},
         true,
         {{"question", "Update Available", offer}, visit},
         {}},
        {"javascript: URL is not opened",
         [](LauncherTest& t) { t.service->set_latest_version("3.10.0", "javascript:alert(1)"); },
         {true},
         true,
         {{"question", "Update Available", offer}, visit},
         {}},
        {"the browser cannot be opened",
         [](LauncherTest& t) { t.service->set_latest_version("3.10.0", "https://tarvel.net/dl"); },
         {true},
         false,
         {{"question", "Update Available", offer}, visit},
         {"https://tarvel.net/dl"}},
        {"same version",
         [](LauncherTest& t) { t.service->set_latest_version("3.2.0", ""); },
         {},
         true,
         {{"info", "Up to Date",
           "You're running the latest version (3.2.0).\n\nNo updates available."}},
         {}},
        {"3.2.0-beta counts as 0.0.0",
         [](LauncherTest& t) { t.service->set_latest_version("3.2.0-beta", ""); },
         {},
         true,
         {{"info", "Version Check",
           "Local version: 3.2.0\nServer version: 3.2.0-beta\n\nYour version appears to be "
           "newer than the server version."}},
         {}},
        {"status 404",
         [](LauncherTest& t) {
             t.service->set_fault("/api/client/version", standin::Fault::answer(404));
         },
         {},
         true,
         {{"error", "Update Check Failed", NO_ANSWER}},
         {}},
        {"unreachable",
         [](LauncherTest& t) { t.service->stop(); },
         {},
         true,
         {{"error", "Update Check Failed", NO_ANSWER}},
         {}},
        {"empty object",
         [](LauncherTest& t) { t.answer_version("{}"); },
         {},
         true,
         {{"error", "Update Check Failed", "Invalid response from server."}},
         {}},
        {"a list",
         [](LauncherTest& t) { t.answer_version(R"(["3.10.0"])"); },
         {},
         true,
         {{"error", "Update Check Failed", "Invalid response from server."}},
         {}},
        {"a number as version",
         [](LauncherTest& t) { t.answer_version(R"({"latest_version": 4})"); },
         {},
         true,
         {{"error", "Update Check Failed", "Invalid response from server."}},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service = testing::start_standin();
        write_server(service->base_url());
        c.serve(*this);
        dialogs->shown.clear();
        dialogs->opened.clear();
        dialogs->answers = c.answers;
        dialogs->browser_works = c.browser_works;
        make_launcher();
        press_update_button();
        EXPECT_EQ(dialogs->shown, c.shown);
        EXPECT_EQ(dialogs->opened, c.opened);
        EXPECT_TRUE(ui<QPushButton>("update_button")->isEnabled());
    }
}

TEST_F(LauncherTest, TrailingSlashesOfTheServerLeaveOneBeforeTheEndpoint) {
    for (const std::string suffix : {"/", "//"}) {
        service->clear_requests();
        write_server(service->base_url() + suffix);
        make_launcher();
        press_update_button();
        const auto requests = service->requests();
        ASSERT_EQ(requests.size(), 1u) << suffix;
        EXPECT_EQ(requests[0].path, "/api/client/version");
        EXPECT_EQ(requests[0].query_value("variant"), "beta");
        EXPECT_FALSE(requests[0].header("X-API-Key").has_value());
    }
}

TEST_F(LauncherTest, AServiceThatNeverAnswersLeavesTheWindowResponsiveUntilTheTimeOut) {
    service->set_fault("*", standin::Fault::black_hole_fault());
    settings.update_timeout_s = 1.0;
    make_launcher();
    QElapsedTimer since_tick;
    qint64 longest_stall_ms = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout,
                     [&] { longest_stall_ms = std::max(longest_stall_ms, since_tick.restart()); });
    since_tick.start();
    ticker.start(10);

    ui<QPushButton>("update_button")->click();
    EXPECT_TRUE(launcher->update_check_running());
    EXPECT_FALSE(ui<QPushButton>("update_button")->isEnabled());
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
    // A second press while it runs asks nothing more.
    launcher->check_for_updates(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !launcher->update_check_running(); }, 10000));
    EXPECT_LT(longest_stall_ms, 500);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(dialogs->shown, (std::vector<Shown>{{"error", "Update Check Failed", NO_ANSWER}}));
    EXPECT_EQ(service->requests_to("/api/client/version").size(), 1u);
}

TEST_F(LauncherTest, ClosingDuringTheUpdateCheckIsQuickAndShowsNothing) {
    service->set_fault("*", standin::Fault::black_hole_fault());
    make_launcher();
    ui<QPushButton>("update_button")->click();
    ASSERT_TRUE(service->wait_for_requests(1));
    QElapsedTimer closing;
    closing.start();
    launcher.reset();
    EXPECT_LT(closing.elapsed(), 500);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(dialogs->shown.empty());
}

class PrerequisitesTest : public LauncherTest {
  protected:
    void SetUp() override {
        LauncherTest::SetUp();
        runner = std::make_shared<ScriptedRunner>();
        settings.runner = runner;
        setup.programs_dir = QString::fromStdString(testing::programs_dir().string());
        runner->answers["dpkg --version"] = ScriptedRunner::ok("Debian 'dpkg' 1.21");
        for (const QString& package : setup.packages) {
            runner->answers["dpkg-query " + package] = ScriptedRunner::ok("install ok installed");
        }
    }

    void run_check() {
        settings.prerequisites = setup;
        make_launcher();
        launcher->check_prerequisites();
    }

    std::shared_ptr<ScriptedRunner> runner;
    PrerequisiteSetup setup;
};

TEST_F(PrerequisitesTest, EverythingThereAndEveryProgramAnswersItsVersion) {
    run_check();
    ASSERT_EQ(dialogs->shown.size(), 1u);
    EXPECT_EQ(dialogs->shown[0],
              (Shown{"info", "Prerequisites Check",
                     "All prerequisites are satisfied.\n\n"
                     "✓ Package installer (dpkg) available\n✓ libcurl4 installed\n"
                     "✓ libqt6widgets6 installed\n"
                     "✓ Smoke test passed (conmap, tarvel_gui, kestrow, tarvel_client_web)\n\n"
                     "You are ready to use the Tarvel applications."}));
}

TEST_F(PrerequisitesTest, NoInstallerEndsAtOnce) {
    runner->answers["dpkg --version"] = ScriptedRunner::not_found();
    run_check();
    ASSERT_EQ(dialogs->shown.size(), 1u);
    EXPECT_EQ(dialogs->shown[0].title, "Prerequisites Check Failed");
    EXPECT_TRUE(dialogs->shown[0].text.startsWith("The package installer (dpkg) is not available"));
    EXPECT_EQ(runner->calls.size(), 1u);
}

TEST_F(PrerequisitesTest, MissingPackagesWithoutAdministratorRightsShowTheCommand) {
    runner->answers["dpkg-query libcurl4"] = ScriptedRunner::ok("deinstall ok config-files");
    runner->answers["dpkg-query libqt6widgets6"] = CommandResult{true, false, 1, "", "no packages"};
    setup.may_install = false;
    run_check();
    ASSERT_EQ(dialogs->shown.size(), 1u);
    EXPECT_EQ(dialogs->shown[0].kind, "info");
    EXPECT_EQ(dialogs->shown[0].title, "Install Required Packages");
    EXPECT_TRUE(dialogs->shown[0].text.startsWith(
        "The following required packages are missing:\n\n  • libcurl4\n  • libqt6widgets6\n\n"));
    EXPECT_TRUE(
        dialogs->shown[0].text.endsWith("\n\n  sudo apt-get install libcurl4 libqt6widgets6"));
    for (const QString& call : runner->calls) {
        EXPECT_FALSE(call.startsWith("apt-get")) << call.toStdString();
    }
}

TEST_F(PrerequisitesTest, AsRootMissingPackagesAreInstalledAfterAskingThenVerified) {
    runner->answers["dpkg-query libcurl4"] = ScriptedRunner::ok("");
    runner->answers["apt-get libcurl4"] = ScriptedRunner::ok("Setting up libcurl4");
    setup.may_install = true;
    dialogs->answers = {true};
    run_check();
    ASSERT_EQ(dialogs->shown.size(), 3u);
    EXPECT_EQ(dialogs->shown[0],
              (Shown{"question", "Install Required Packages",
                     "The following required packages are missing:\n\n  • libcurl4\n\n"
                     "Do you want to install them now?"}));
    EXPECT_EQ(dialogs->shown[1],
              (Shown{"info", "Installation Successful",
                     "Installed packages:\n\n  • libcurl4\n\nA final verification follows."}));
    EXPECT_EQ(dialogs->shown[2].title, "Prerequisites Check");
    EXPECT_TRUE(std::count(runner->calls.begin(), runner->calls.end(),
                           "apt-get install -y --no-install-recommends libcurl4") == 1);
}

TEST_F(PrerequisitesTest, FailedInstallationsAreListedWithTheInstallersWords) {
    runner->answers["dpkg-query libcurl4"] = ScriptedRunner::ok("");
    runner->answers["dpkg-query libqt6widgets6"] = ScriptedRunner::ok("");
    runner->answers["apt-get libcurl4"] =
        CommandResult{true, false, 100, "", "E: Unable to locate package libcurl4\n"};
    CommandResult slow{true, true, -1, "", ""};
    runner->answers["apt-get libqt6widgets6"] = slow;
    setup.may_install = true;
    dialogs->answers = {true};
    run_check();
    ASSERT_EQ(dialogs->shown.size(), 2u);
    EXPECT_EQ(dialogs->shown[1], (Shown{"error", "Installation Failed",
                                        "Failed to install some packages:\n\n"
                                        "libcurl4: E: Unable to locate package libcurl4\n"
                                        "libqt6widgets6: Installation timed out"}));

    // Saying No installs nothing and ends the check.
    dialogs->shown.clear();
    runner->calls.clear();
    dialogs->answers = {false};
    launcher->check_prerequisites();
    ASSERT_EQ(dialogs->shown.size(), 1u);
    EXPECT_EQ(dialogs->shown[0].kind, "question");
}

TEST_F(PrerequisitesTest, AProgramThatDoesNotAnswerFailsTheSmokeTest) {
    setup.programs_dir = QString::fromStdString(programs.path().string());
    write_stub("conmap", "echo conmap 3.2.0\n");
    write_stub("tarvel_gui", "exit 3\n");
    setup.programs = {"conmap", "tarvel_gui"};
    run_check();
    ASSERT_EQ(dialogs->shown.size(), 1u);
    EXPECT_EQ(dialogs->shown[0].title, "Prerequisites Check Failed");
    EXPECT_TRUE(dialogs->shown[0].text.startsWith(
        "The smoke test failed: tarvel_gui ended with status 3.\n\nThe required modules could "
        "not be loaded."))
        << dialogs->shown[0].text.toStdString();

    dialogs->shown.clear();
    setup.programs = {"kestrow"};
    run_check();
    ASSERT_EQ(dialogs->shown.size(), 1u);
    EXPECT_TRUE(dialogs->shown[0].text.startsWith("The smoke test failed: kestrow was not found"));
}

// The installed Tarvel folder: `cmake --install` into a temporary prefix lays out every file the
// launcher and the programs need, without the development-build mark, and the launcher started
// from it starts a program of that folder there. (The Connect window is the one started: the
// maps would ask public tile servers for tiles.)
TEST_F(LauncherTest, AnInstalledFolderHoldsEveryFileAndItsLauncherStartsAProgramFromIt) {
    testing::TempDir prefix;
    QProcess install;
    install.start("cmake", {"--install", TARVEL_BUILD_DIR, "--prefix",
                            QString::fromStdString(prefix.path().string())});
    ASSERT_TRUE(install.waitForFinished(60000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();

    const std::filesystem::path folder = prefix.path() / "Tarvel";
    for (const char* file :
         {"conmap", "kestrow", "tarvel_gui", "launcher", "tarvel_client_web", "aircraft_icon.png",
          "traffic_icon.png", "control_tower.png", "selected_traffic.png", "tarvel.example.json",
          "README.txt", "install-desktop-entry.sh"}) {
        EXPECT_TRUE(std::filesystem::is_regular_file(folder / file)) << file;
    }
    EXPECT_FALSE(std::filesystem::exists(folder / DEVELOPMENT_BUILD_MARKER));
    const std::string entry =
        testing::read_file(prefix.path() / "share/applications/tarvel-launcher.desktop");
    EXPECT_NE(entry.find("Exec=\"" + folder.string() + "/launcher\""), std::string::npos) << entry;
    const std::string readme = testing::read_file(folder / "README.txt");
    for (const char* topic :
         {"tarvel.json", "TARVEL_TERMINAL_DEBUG", "broadcast", "49002", "49004", "58585"}) {
        EXPECT_NE(readme.find(topic), std::string::npos) << topic;
    }

    settings.launcher_dir = QString::fromStdString(folder.string());
    Launcher& window = make_launcher();
    EXPECT_FALSE(window.is_development_build());
    ui<QPushButton>("tarvel_gui_button")->click();
    EXPECT_TRUE(dialogs->shown.empty());
    ASSERT_TRUE(window.last_started_pid().has_value());
    const auto proc = std::filesystem::path("/proc") / std::to_string(*window.last_started_pid());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            std::error_code error;
            return std::filesystem::read_symlink(proc / "exe", error) == folder / "tarvel_gui";
        },
        5000));
    EXPECT_EQ(std::filesystem::read_symlink(proc / "cwd"), folder);
    // No arguments: the command line is the program alone.
    const std::string command_line = testing::read_file(proc / "cmdline");
    EXPECT_EQ(command_line, (folder / "tarvel_gui").string() + std::string(1, '\0'));
    ::kill(static_cast<pid_t>(*window.last_started_pid()), SIGTERM);
}

// Every program of the suite, run as a user runs it from a terminal without a display.
TEST(SuiteProgramsTest, EveryProgramAnswersVersionAndHelpWithoutADisplay) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        environment.remove(name);
    }
    for (const QString program : {"conmap", "kestrow", "tarvel_gui", "launcher",
                                  "tarvel_client_web", "tarvel_standin", "tarvel_simfeed"}) {
        for (const QString option : {"--version", "--help"}) {
            QProcess process;
            process.setProcessEnvironment(environment);
            process.start(
                QString::fromStdString((testing::programs_dir() / program.toStdString()).string()),
                {option});
            ASSERT_TRUE(process.waitForFinished(10000)) << program.toStdString();
            const QString output = QString::fromUtf8(process.readAllStandardOutput());
            EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(process.exitCode(), 0)
                << program.toStdString() << " " << option.toStdString();
            if (option == "--version") {
                EXPECT_EQ(output, program + " 3.2.0\n");
            } else {
                EXPECT_TRUE(output.contains(program)) << output.toStdString();
            }
        }
    }
}

}  // namespace
}  // namespace tarvel::launcher
