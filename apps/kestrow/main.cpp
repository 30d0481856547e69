// kestrow: the traffic map in a window of its own. The program ends when the window closes;
// the map's worker threads never keep it alive.
#include <QApplication>
#include <QWidget>

#include "tracker/window/aircraft_tracker_app.h"
#include "tracker/window/kestrow_constants.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The tile cache lives under these names in the user's cache folder.
    QApplication::setOrganizationName("Tarvel");
    QApplication::setApplicationName(tarvel::kestrow::APP_NAME);
    QApplication::setApplicationVersion(tarvel::kestrow::APP_VERSION);

    QWidget window;
    new tarvel::kestrow::AircraftTrackerApp(&window);
    window.show();
    return app.exec();
}
