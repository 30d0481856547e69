// tarvel_gui: the standalone client window. The Connect panel fills a window of its own and its
// uplink client makes its own simulator data source; closing the window ends the program.
#include <QApplication>
#include <QWidget>

#include <iostream>

#include "connect/tarvel_client_gui.h"
#include "support/gui/close_on_signal.h"
#include "support/program_info.h"
#include "support/terminal_debug.h"

int main(int argc, char** argv) {
    const tarvel::ProgramInfo info{
        "tarvel_gui",
        "Tarvel Client: reports your simulator position and flight plan to the Tarvel service.",
        {}};
    if (auto code = tarvel::answer_help_or_version(argc, argv, info, std::cout)) {
        return *code;
    }
    // The display-scaling module has declared the process DPI-aware as it was loaded, before
    // any window exists. The console filter comes from the configuration files.
    tarvel::load_config_terminal_debug_spec();

    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(tarvel::TarvelClientGUI::APP_NAME));
    QApplication::setApplicationVersion(QString::fromUtf8(tarvel::TarvelClientGUI::APP_VERSION));

    QWidget root;
    // The panel sets the window's title and size, since the window is its own.
    new tarvel::TarvelClientGUI(&root);
    // Ctrl-C and the session's end close the window as its close button does.
    tarvel::close_on_termination_signals(&root);
    root.show();
    const int status = QApplication::exec();
    // Closing the window has stopped a running connection with its final withdrawal (within
    // 2 s, whatever the service does), so no aircraft stays behind on the service. The panel
    // goes here and ends its threads.
    return status;
}
