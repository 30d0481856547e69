// conmap: the unified program. One window, "Tarvel v3.2.0", with the Connect tab and the Map tab
// sharing one simulator connection; closing the window ends the program.
#include <QApplication>

#include "apps/conmap/conmap.h"
#include "support/terminal_debug.h"

int main(int argc, char** argv) {
    // The console filter comes from the configuration files.
    tarvel::load_config_terminal_debug_spec();

    QApplication app(argc, argv);
    // The map's tile cache lives under these names in the user's cache folder.
    QApplication::setOrganizationName("Tarvel");
    QApplication::setApplicationName(tarvel::Conmap::APP_NAME);
    QApplication::setApplicationVersion(tarvel::Conmap::APP_VERSION);

    tarvel::Conmap conmap;
    return conmap.run();
}
