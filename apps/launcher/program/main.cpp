// launcher: the suite's start window. It starts conmap, tarvel_gui and kestrow from its own
// folder and asks the service whether a newer release exists.
#include <QApplication>

#include <iostream>

#include "apps/launcher/launcher.h"
#include "support/program_info.h"

int main(int argc, char** argv) {
    const tarvel::ProgramInfo info{
        "launcher",
        "Tarvel Launcher: starts the Tarvel programs from this folder and checks for a newer "
        "release.",
        {}};
    if (auto code = tarvel::answer_help_or_version(argc, argv, info, std::cout)) {
        return *code;
    }
    QApplication app(argc, argv);
    QApplication::setOrganizationName("Tarvel");
    QApplication::setApplicationName(tarvel::launcher::Launcher::APP_NAME);
    QApplication::setApplicationVersion(tarvel::launcher::Launcher::APP_VERSION);

    tarvel::launcher::Launcher launcher;
    launcher.show();
    return QApplication::exec();
}
