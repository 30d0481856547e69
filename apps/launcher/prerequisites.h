#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace tarvel::launcher {

class CommandRunner;
class LauncherDialogs;

// What the prerequisites check of a development build looks at. The suite is compiled, so the
// "runtime" is the system's own libraries: the run-time HTTP client and Qt Widgets, installed
// by the system's package installer (dpkg on Debian).
struct PrerequisiteSetup {
    QString installer = "dpkg";  // asked for its version
    QString package_query = "dpkg-query";
    QString package_tool = "apt-get";  // installs, as root only
    QStringList packages = {"libcurl4", "libqt6widgets6"};
    // Whether installing can work here (the launcher runs as root); otherwise the dialog shows
    // the command to run.
    bool may_install = false;
    // The folder of the programs to smoke-test, and the programs.
    QString programs_dir;
    QStringList programs = {"conmap", "tarvel_gui", "kestrow", "tarvel_client_web"};
    // Seconds: asking the installer, installing one package, running one program.
    double query_timeout_s = 5.0;
    double install_timeout_s = 60.0;
    double smoke_timeout_s = 10.0;
};

// The setup of this machine: may_install when the launcher runs as root.
PrerequisiteSetup default_prerequisite_setup(const QString& programs_dir);

// The check, step by step, each ending in its dialog: the installer is there; both packages
// are installed (or, asked first, installed now); every program answers "--version" within the
// time limit. Waits on the calling (user-interface) thread for each step.
void check_prerequisites(const PrerequisiteSetup& setup, CommandRunner& runner,
                         LauncherDialogs& dialogs, QWidget* parent);

}  // namespace tarvel::launcher
