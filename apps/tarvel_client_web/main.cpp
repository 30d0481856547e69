// tarvel_client_web: forwards the simulator's own-aircraft position to the Tarvel service from a
// console, without a window.
#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

#include "uplink/command_line.h"

namespace {

std::atomic<bool> interrupted{false};

extern "C" void on_signal(int) {
    interrupted.store(true);
}

// Polls the flag the signal handler sets; a tenth of a second is quick enough for Ctrl-C.
bool wait_for_interrupt(double seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!interrupted.load()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::signal(SIGINT, on_signal);
    std::signal(SIGTERM, on_signal);
    return tarvel::tarvel_client_web_main(argc, argv, wait_for_interrupt);
}
