#pragma once

#include <QString>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "apps/launcher/prerequisites.h"
#include "support/program_info.h"

class QLabel;
class QPushButton;

namespace tarvel::launcher {

class CommandRunner;
class LauncherDialogs;

// The file a development build writes beside its programs (the installed Tarvel folder has
// none): the launcher then offers the prerequisites check.
inline constexpr const char* DEVELOPMENT_BUILD_MARKER = "tarvel-development-build";
// The service's web domain, shown in the footer and in the "visit" message.
inline constexpr const char* WEB_DOMAIN = "tarvel.net";

// What the program leaves at its defaults and tests change.
struct LauncherSettings {
    // Where the programs are looked for and run; empty: the launcher's own folder.
    QString launcher_dir;
    // The dialogs and the browser; null: message boxes and the desktop.
    std::shared_ptr<LauncherDialogs> dialogs;
    // Runs the prerequisites check's commands; null: real processes.
    std::shared_ptr<CommandRunner> runner;
    // The prerequisites check's setup; nothing: this machine's (default_prerequisite_setup).
    std::optional<PrerequisiteSetup> prerequisites;
    // How long the update check waits for the service, seconds.
    double update_timeout_s = 10.0;
};

// The suite's start window "Tarvel Launcher": one button per program, started from the
// launcher's folder as a process of its own, the update check against the service, and in a
// development build the prerequisites check.
//
// Threads: the window belongs to the user-interface thread. The update check's request runs on
// a thread of its own, which shares only a result slot with the window (written once, then
// flagged done); the window looks at the slot every 50 ms and shows the dialogs itself. A
// request still waiting when the window goes is left to end on its own.
class Launcher : public QWidget {
    Q_OBJECT
  public:
    static constexpr const char* APP_NAME = "Tarvel Launcher";
    static constexpr const char* APP_VERSION = SUITE_VERSION;
    static constexpr int MIN_BUTTON_WIDTH = 30;

    explicit Launcher(LauncherSettings settings = {});
    ~Launcher() override;
    Launcher(const Launcher&) = delete;
    Launcher& operator=(const Launcher&) = delete;

    // Starts `program` from the launcher's folder, detached, with that folder as working
    // directory and no arguments; a missing file or a failed start ends in an error dialog
    // naming it.
    void launch_app(const QString& app_name, const QString& program);
    // The installed release.
    std::string get_local_version() const;
    // Starts the update check in the background (the button is disabled and the cursor busy
    // meanwhile) and shows the result when the answer or the time-out arrives. Does nothing
    // while one runs.
    void check_for_updates(bool show_no_update = false);
    // Shows the dialogs for the service's answer (nothing: no answer).
    void show_update_result(const std::optional<nlohmann::json>& answer,
                            const std::string& local_version, bool show_no_update);
    // The development build's check of the system's libraries and the programs.
    void check_prerequisites();

    bool is_development_build() const { return development_build_; }
    bool update_check_running() const { return pending_check_ != nullptr; }
    // The folder the programs are started from.
    const QString& launcher_dir() const { return launcher_dir_; }
    // The process id of the program started last; nothing before the first.
    std::optional<qint64> last_started_pid() const { return last_started_pid_; }

  private:
    struct PendingCheck;

    QPushButton* add_button(const QString& text, const char* name);
    void poll_update_check();

    LauncherSettings settings_;
    QString launcher_dir_;
    bool development_build_ = false;
    std::shared_ptr<LauncherDialogs> dialogs_;
    std::shared_ptr<CommandRunner> runner_;
    QPushButton* update_button_ = nullptr;
    std::shared_ptr<PendingCheck> pending_check_;
    QTimer update_poll_;
    std::optional<qint64> last_started_pid_;
};

}  // namespace tarvel::launcher
