#pragma once

class QWidget;

namespace tarvel {

// Makes SIGINT and SIGTERM (Ctrl-C in a terminal, the session ending, `kill`) close `window`
// the way its close button does, so that it runs its own closing steps before the program
// ends. Once per program, after the window exists; the window must outlive the event loop.
// POSIX only; elsewhere it does nothing. UI thread.
void close_on_termination_signals(QWidget* window);

}  // namespace tarvel
