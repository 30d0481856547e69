// conmap: the unified program. One window, "Tarvel v3.2.0", with the Connect tab and the Map tab
// sharing one simulator connection; closing the window ends the program.
#include <QApplication>
#include <QString>

#include <iostream>

#include "apps/conmap/conmap.h"
#include "support/gui/close_on_signal.h"
#include "support/program_info.h"
#include "support/terminal_debug.h"

int main(int argc, char** argv) {
    const tarvel::ProgramInfo info{
        "conmap",
        "Tarvel: the Connect panel and the traffic map in one window, sharing one simulator "
        "connection.",
        {{"--tile-url URL",
          "Load every map tile from this URL template ({z}, {x}, {y}) instead "
          "of the chosen tile server, e.g. a tile server of your own"}}};
    if (auto code = tarvel::answer_help_or_version(argc, argv, info, std::cout)) {
        return *code;
    }
    // The console filter comes from the configuration files.
    tarvel::load_config_terminal_debug_spec();

    QApplication app(argc, argv);
    // The map's tile cache lives under these names in the user's cache folder.
    QApplication::setOrganizationName("Tarvel");
    QApplication::setApplicationName(tarvel::Conmap::APP_NAME);
    QApplication::setApplicationVersion(tarvel::Conmap::APP_VERSION);

    tarvel::ConmapSettings settings;
    if (auto tile_url = tarvel::option_value(argc, argv, "tile-url")) {
        settings.map.tile_url = [url = QString::fromStdString(*tile_url)](
                                    const tarvel::kestrow::MapOption&) { return url; };
    }
    tarvel::Conmap conmap(std::move(settings));
    // Ctrl-C and the session's end close the window as its close button does: the position is
    // withdrawn from the service first.
    tarvel::close_on_termination_signals(&conmap);
    return conmap.run();
}
