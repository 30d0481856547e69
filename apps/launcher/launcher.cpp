#include "apps/launcher/launcher.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <atomic>
#include <thread>
#include <utility>

#include "apps/launcher/command_runner.h"
#include "apps/launcher/launcher_dialogs.h"
#include "apps/launcher/update/download_url.h"
#include "apps/launcher/update/latest_version.h"
#include "apps/launcher/update/versions.h"
#include "support/config_utils.h"
#include "support/dpi_utils.h"
#include "support/gui/window_geometry.h"

namespace tarvel::launcher {

namespace {

// The programs, in button order: button text, name in messages, program file.
struct Program {
    const char* button;
    const char* app_name;
    const char* program;
    const char* object_name;
};
const Program PROGRAMS[] = {
    {"Tarvel (Unified - Connect + Map)", "Tarvel Unified", "conmap", "conmap_button"},
    {"Tarvel Client (Position Sharing)", "Client", "tarvel_gui", "tarvel_gui_button"},
    {"🗺️ Kestrow (Map Visualization)", "Kestrow", "kestrow", "kestrow_button"},
};

constexpr int UPDATE_POLL_MS = 50;

QString program_file_name(const QString& program) {
#ifdef _WIN32
    return program + ".exe";
#else
    return program;
#endif
}

}  // namespace

struct Launcher::PendingCheck {
    std::atomic<bool> done{false};
    std::optional<nlohmann::json> answer;  // written before `done`
    std::string local_version;
    bool show_no_update = false;
};

Launcher::Launcher(LauncherSettings settings)
    : settings_(std::move(settings)),
      launcher_dir_(settings_.launcher_dir.isEmpty() ? QCoreApplication::applicationDirPath()
                                                     : settings_.launcher_dir),
      development_build_(QFileInfo::exists(QDir(launcher_dir_).filePath(DEVELOPMENT_BUILD_MARKER))),
      dialogs_(settings_.dialogs ? settings_.dialogs : std::make_shared<MessageBoxDialogs>()),
      runner_(settings_.runner ? settings_.runner : std::make_shared<ProcessRunner>()) {
    setObjectName("launcher");
    setWindowTitle(APP_NAME);
    {
        QtRootWindow root(this);
        const double factor = configure_tk_dpi(root);
        apply_geometry(this, get_safe_window_geometry(root, 350, 450, factor, true));
    }

    auto* layout = new QVBoxLayout(this);
    layout->setAlignment(Qt::AlignHCenter);
    layout->setSpacing(10);
    layout->addSpacing(30);
    auto* heading = new QLabel("Tarvel", this);
    heading->setObjectName("heading");
    heading->setFont(QFont("Arial", 24, QFont::Bold));
    heading->setAlignment(Qt::AlignCenter);
    layout->addWidget(heading);
    layout->addSpacing(30);
    auto* prompt = new QLabel("Choose which component to launch:", this);
    prompt->setObjectName("prompt");
    prompt->setAlignment(Qt::AlignCenter);
    layout->addWidget(prompt);

    for (const Program& program : PROGRAMS) {
        QPushButton* button = add_button(QString::fromUtf8(program.button), program.object_name);
        connect(button, &QPushButton::clicked, this, [this, program] {
            launch_app(QString::fromUtf8(program.app_name), program.program);
        });
    }
    if (development_build_) {
        QPushButton* button = add_button("✓ Check Prerequisites", "prerequisites_button");
        connect(button, &QPushButton::clicked, this, [this] { check_prerequisites(); });
    }
    update_button_ = add_button("🔄 Check for Updates", "update_button");
    connect(update_button_, &QPushButton::clicked, this, [this] { check_for_updates(true); });

    // One column of equal buttons, at least MIN_BUTTON_WIDTH characters wide.
    int button_width = fontMetrics().averageCharWidth() * MIN_BUTTON_WIDTH;
    for (QPushButton* button : findChildren<QPushButton*>()) {
        button_width = std::max(button_width, button->sizeHint().width());
    }
    for (QPushButton* button : findChildren<QPushButton*>()) {
        button->setMinimumWidth(button_width);
    }

    layout->addStretch(1);
    auto* footer = new QLabel(WEB_DOMAIN, this);
    footer->setObjectName("footer");
    footer->setFont(QFont("Arial", 8));
    footer->setAlignment(Qt::AlignCenter);
    layout->addWidget(footer);

    connect(&update_poll_, &QTimer::timeout, this, [this] { poll_update_check(); });
}

Launcher::~Launcher() {
    if (pending_check_) {
        QApplication::restoreOverrideCursor();
    }
}

QPushButton* Launcher::add_button(const QString& text, const char* name) {
    auto* button = new QPushButton(text, this);
    button->setObjectName(name);
    static_cast<QVBoxLayout*>(layout())->addWidget(button, 0, Qt::AlignHCenter);
    return button;
}

void Launcher::launch_app(const QString& app_name, const QString& program) {
    const QString file_name = program_file_name(program);
    const QString path = QDir(launcher_dir_).filePath(file_name);
    if (!QFileInfo(path).isFile()) {
        dialogs_->show_error(
            this, "Error",
            "Not found: " + file_name + "\n\nRun the launcher from the Tarvel folder.");
        return;
    }
    // A process of its own in its own session: the launcher neither waits for it nor keeps a
    // handle, and closing the launcher leaves it running.
    QProcess process;
    process.setProgram(path);
    process.setArguments({});
    process.setWorkingDirectory(launcher_dir_);
    process.setStandardInputFile(QProcess::nullDevice());
    qint64 pid = 0;
    if (!process.startDetached(&pid)) {
        dialogs_->show_error(this, "Error",
                             "Failed to launch " + app_name + ":\n" + process.errorString());
        return;
    }
    last_started_pid_ = pid;
}

std::string Launcher::get_local_version() const {
    return APP_VERSION;
}

void Launcher::check_for_updates(bool show_no_update) {
    if (pending_check_) {
        return;
    }
    auto pending = std::make_shared<PendingCheck>();
    pending->local_version = get_local_version();
    pending->show_no_update = show_no_update;
    pending_check_ = pending;
    update_button_->setEnabled(false);
    QApplication::setOverrideCursor(Qt::BusyCursor);
    // The request may wait up to the time-out; it runs beside the window, which stays usable.
    std::thread([pending, server = get_server_url(), timeout = settings_.update_timeout_s] {
        pending->answer = get_latest_version(server, "beta", timeout);
        pending->done.store(true);
    }).detach();
    update_poll_.start(UPDATE_POLL_MS);
}

void Launcher::poll_update_check() {
    if (!pending_check_ || !pending_check_->done.load()) {
        return;
    }
    update_poll_.stop();
    const std::shared_ptr<PendingCheck> finished = std::move(pending_check_);
    QApplication::restoreOverrideCursor();
    update_button_->setEnabled(true);
    show_update_result(finished->answer, finished->local_version, finished->show_no_update);
}

void Launcher::show_update_result(const std::optional<nlohmann::json>& answer,
                                  const std::string& local_version, bool show_no_update) {
    if (!answer) {
        dialogs_->show_error(this, "Update Check Failed",
                             "Could not check for updates.\n\nPlease check your internet "
                             "connection\nand try again later.");
        return;
    }
    const auto text_field = [&](const char* key) -> std::string {
        if (answer->is_object()) {
            const auto found = answer->find(key);
            if (found != answer->end() && found->is_string()) {
                return found->get<std::string>();
            }
        }
        return {};
    };
    // An answer that is not an object (a list, a number) has no release in it either.
    const std::string latest_version = text_field("latest_version");
    const std::string download_url = text_field("download_url");
    if (latest_version.empty()) {
        dialogs_->show_error(this, "Update Check Failed", "Invalid response from server.");
        return;
    }
    const QString local = QString::fromStdString(local_version);
    const QString latest = QString::fromStdString(latest_version);
    const int order = compare_versions(local_version, latest_version);
    if (order < 0) {
        if (!dialogs_->ask_yes_no(this, "Update Available",
                                  "Update Available!\n\nCurrent version: " + local +
                                      "\nLatest version: " + latest +
                                      "\n\nWould you like to download the update?")) {
            return;
        }
        // Only a web address goes to the browser; anything else could open a local file or
        // start another program.
        if (is_web_download_url(download_url) &&
            dialogs_->open_in_browser(QString::fromStdString(download_url))) {
            dialogs_->show_info(this, "Download",
                                "Opening download page in your browser.\n\nAfter downloading, "
                                "extract the zip file\nand replace your current files.");
            return;
        }
        dialogs_->show_info(this, "Update Available",
                            "Latest version: " + latest + "\n\nPlease visit " + WEB_DOMAIN +
                                " to download the update.");
        return;
    }
    if (!show_no_update) {
        return;
    }
    if (order == 0) {
        dialogs_->show_info(
            this, "Up to Date",
            "You're running the latest version (" + local + ").\n\nNo updates available.");
    } else {
        dialogs_->show_info(this, "Version Check",
                            "Local version: " + local + "\nServer version: " + latest +
                                "\n\nYour version appears to be newer than the server version.");
    }
}

void Launcher::check_prerequisites() {
    const PrerequisiteSetup setup = settings_.prerequisites
                                        ? *settings_.prerequisites
                                        : default_prerequisite_setup(launcher_dir_);
    tarvel::launcher::check_prerequisites(setup, *runner_, *dialogs_, this);
}

}  // namespace tarvel::launcher
