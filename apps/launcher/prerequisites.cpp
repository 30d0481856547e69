#include "apps/launcher/prerequisites.h"

#include <QDir>
#include <QFileInfo>

#include <optional>

#include "apps/launcher/command_runner.h"
#include "apps/launcher/launcher_dialogs.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace tarvel::launcher {

namespace {

const QString FAILED_TITLE = "Prerequisites Check Failed";
const QString INSTALL_TITLE = "Install Required Packages";

QString bullet_list(const QStringList& names) {
    QStringList lines;
    for (const QString& name : names) {
        lines << "  • " + name;
    }
    return lines.join('\n');
}

bool package_installed(const PrerequisiteSetup& setup, CommandRunner& runner,
                       const QString& package) {
    const CommandResult result =
        runner.run(setup.package_query, {"-W", "-f=${Status}", package}, setup.query_timeout_s);
    return result.succeeded() && result.output.contains("install ok installed");
}

// The installer's own words for a failed installation.
QString install_failure(const CommandResult& result) {
    if (result.timed_out) {
        return "Installation timed out";
    }
    if (!result.errors.trimmed().isEmpty()) {
        return result.errors.trimmed();
    }
    if (!result.output.trimmed().isEmpty()) {
        return result.output.trimmed();
    }
    return "Unknown error";
}

// Installs the missing packages after asking; false when the check ends here.
bool install_missing(const PrerequisiteSetup& setup, CommandRunner& runner,
                     LauncherDialogs& dialogs, QWidget* parent, const QStringList& missing) {
    const QString listed =
        "The following required packages are missing:\n\n" + bullet_list(missing) + "\n\n";
    if (!setup.may_install) {
        // Installing needs the administrator; the user gets the exact command instead.
        dialogs.show_info(parent, INSTALL_TITLE,
                          listed +
                              "Installing them needs administrator rights. Run this command in "
                              "a terminal, then check again:\n\n  sudo " +
                              setup.package_tool + " install " + missing.join(' '));
        return false;
    }
    if (!dialogs.ask_yes_no(parent, INSTALL_TITLE, listed + "Do you want to install them now?")) {
        return false;
    }
    QStringList failures;
    for (const QString& package : missing) {
        const CommandResult result =
            runner.run(setup.package_tool, {"install", "-y", "--no-install-recommends", package},
                       setup.install_timeout_s);
        if (!result.succeeded()) {
            failures << package + ": " + install_failure(result);
        }
    }
    if (!failures.isEmpty()) {
        dialogs.show_error(parent, "Installation Failed",
                           "Failed to install some packages:\n\n" + failures.join('\n'));
        return false;
    }
    dialogs.show_info(
        parent, "Installation Successful",
        "Installed packages:\n\n" + bullet_list(missing) + "\n\nA final verification follows.");
    return true;
}

// Why a program did not answer "--version", or nothing when it did.
std::optional<QString> smoke_failure(const PrerequisiteSetup& setup, CommandRunner& runner,
                                     const QString& program) {
    QString path = QDir(setup.programs_dir).filePath(program);
#ifdef _WIN32
    path += ".exe";
#endif
    if (!QFileInfo::exists(path)) {
        return QFileInfo(path).fileName() + " was not found";
    }
    const CommandResult result =
        runner.run(path, {"--version"}, setup.smoke_timeout_s, setup.programs_dir);
    if (!result.started) {
        return QFileInfo(path).fileName() + " could not be started: " + result.errors;
    }
    if (result.timed_out) {
        return QFileInfo(path).fileName() + " did not answer within " +
               QString::number(setup.smoke_timeout_s) + " s";
    }
    if (result.exit_code != 0) {
        return QFileInfo(path).fileName() + " ended with status " +
               QString::number(result.exit_code);
    }
    return std::nullopt;
}

}  // namespace

PrerequisiteSetup default_prerequisite_setup(const QString& programs_dir) {
    PrerequisiteSetup setup;
    setup.programs_dir = programs_dir;
#ifndef _WIN32
    setup.may_install = ::geteuid() == 0;
#endif
    return setup;
}

void check_prerequisites(const PrerequisiteSetup& setup, CommandRunner& runner,
                         LauncherDialogs& dialogs, QWidget* parent) {
    if (!runner.run(setup.installer, {"--version"}, setup.query_timeout_s).succeeded()) {
#ifdef _WIN32
        const QString why =
            ") is not available: Windows has none.\n\nThe Tarvel release archive brings its "
            "libraries with it; a development build needs Qt 6 and libcurl installed by hand.";
#else
        const QString why =
            ") is not available.\n\nIt has to be installed before packages can be installed.";
#endif
        dialogs.show_error(parent, FAILED_TITLE, "The package installer (" + setup.installer + why);
        return;
    }
    QStringList missing;
    for (const QString& package : setup.packages) {
        if (!package_installed(setup, runner, package)) {
            missing << package;
        }
    }
    if (!missing.isEmpty() && !install_missing(setup, runner, dialogs, parent, missing)) {
        return;
    }
    for (const QString& program : setup.programs) {
        if (auto failure = smoke_failure(setup, runner, program)) {
            dialogs.show_error(parent, FAILED_TITLE,
                               "The smoke test failed: " + *failure +
                                   ".\n\nThe required modules could not be loaded. Make sure "
                                   "that all required files are in the Tarvel folder.");
            return;
        }
    }
    QStringList ticks;
    ticks << "✓ Package installer (" + setup.installer + ") available";
    for (const QString& package : setup.packages) {
        ticks << "✓ " + package + " installed";
    }
    ticks << "✓ Smoke test passed (" + setup.programs.join(", ") + ")";
    dialogs.show_info(parent, "Prerequisites Check",
                      "All prerequisites are satisfied.\n\n" + ticks.join('\n') +
                          "\n\nYou are ready to use the Tarvel applications.");
}

}  // namespace tarvel::launcher
