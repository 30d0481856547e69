#include "support/gui/close_on_signal.h"

#include <QPointer>
#include <QWidget>

#ifndef _WIN32
#include <QSocketNotifier>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <csignal>
#endif

namespace tarvel {

#ifndef _WIN32
namespace {

// The handler may only write a byte; the event loop reads it and closes the window.
int signal_pipe[2] = {-1, -1};

void on_signal(int) {
    const char byte = 1;
    (void)!::write(signal_pipe[1], &byte, 1);
}

}  // namespace

void close_on_termination_signals(QWidget* window) {
    if (signal_pipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM, 0, signal_pipe) != 0) {
        return;
    }
    ::fcntl(signal_pipe[1], F_SETFL, O_NONBLOCK);
    auto* notifier = new QSocketNotifier(signal_pipe[0], QSocketNotifier::Read, window);
    QObject::connect(notifier, &QSocketNotifier::activated, window,
                     [window = QPointer<QWidget>(window)] {
                         char byte = 0;
                         (void)!::read(signal_pipe[0], &byte, 1);
                         if (window) {
                             window->close();
                         }
                     });
    struct sigaction action = {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}
#else
void close_on_termination_signals(QWidget*) {}
#endif

}  // namespace tarvel
