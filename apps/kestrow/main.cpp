// kestrow: the traffic map in a window of its own. The program ends when the window closes;
// the map's worker threads never keep it alive.
#include <QApplication>
#include <QWidget>

#include <iostream>

#include "support/gui/close_on_signal.h"
#include "support/program_info.h"
#include "tracker/window/aircraft_tracker_app.h"
#include "tracker/window/kestrow_constants.h"

int main(int argc, char** argv) {
    const tarvel::ProgramInfo info{
        "kestrow", "Kestrow: the traffic map of the Tarvel service and your simulator.", {}};
    if (auto code = tarvel::answer_help_or_version(argc, argv, info, std::cout)) {
        return *code;
    }
    QApplication app(argc, argv);
    // The tile cache lives under these names in the user's cache folder.
    QApplication::setOrganizationName("Tarvel");
    QApplication::setApplicationName(tarvel::kestrow::APP_NAME);
    QApplication::setApplicationVersion(tarvel::kestrow::APP_VERSION);

    QWidget window;
    new tarvel::kestrow::AircraftTrackerApp(&window);
    // Ctrl-C and the session's end close the window as its close button does.
    tarvel::close_on_termination_signals(&window);
    window.show();
    return app.exec();
}
