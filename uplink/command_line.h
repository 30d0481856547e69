#pragma once

#include <functional>

namespace tarvel {

// The command-line client: reads the options, fills gaps from the configuration files, checks
// what it can before any network activity, then starts one uplink client and keeps it running.
//
// `wait_for_interrupt(seconds)` blocks up to `seconds` and returns true once the user asked the
// program to end (Ctrl-C, SIGTERM); the client is then stopped, which withdraws the position and
// removes an unfinished logbook file. Returns the program's exit code: 0 after a run or for
// help, 1 for a missing or invalid value or a failed start, 2 for an unreadable command line.
int tarvel_client_web_main(int argc, const char* const* argv,
                           const std::function<bool(double)>& wait_for_interrupt);

// How often the running program prints the client's status.
inline constexpr double STATUS_PRINT_INTERVAL_S = 30.0;
// How often `start` looks for an interruption while it waits on the service.
inline constexpr double INTERRUPT_CHECK_INTERVAL_S = 0.05;
// The withdrawal at the end of the program gets this long, so that the program ends within
// about 3 s of Ctrl-C even when the service does not answer.
inline constexpr double EXIT_WITHDRAWAL_TIMEOUT_S = 2.0;

}  // namespace tarvel
