#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "connect/workers/ui_post.h"
#include "support/stop_signal.h"

namespace tarvel {

class TarvelClient;

// What the lookup reports; each function runs on the user-interface thread, in the order the
// lookup issued them.
struct CallsignLookupEvents {
    std::function<void(const std::string& line)> log;
    // The service assigned this callsign to the own aircraft.
    std::function<void(const std::string& callsign)> callsign_found;
};

// Asks the service's traffic list for the own aircraft every few seconds until it carries the
// callsign the service assigned, for a connection made without a typed callsign.
//
// Threads: start, stop, join and the destructor run on the owner's thread; the poll loop runs
// on the lookup's own thread. The running flag is shared (an atomic); the client, the own
// address and the callsign found so far belong to the loop alone. The lookup keeps its own
// reference to the client, so a disconnect cannot pull the session away during a poll.
class CallsignLookup {
  public:
    // Radius of the traffic query, miles: the whole world, so the own aircraft is always in it.
    static constexpr double RADIUS_MILES = 12500.0;

    CallsignLookup(std::shared_ptr<TarvelClient> client, std::string own_icao, PostToUi post,
                   CallsignLookupEvents events, double interval_s = 5.0);
    // Stops and waits; end the client's requests first (abort its session) when in a hurry.
    ~CallsignLookup();
    CallsignLookup(const CallsignLookup&) = delete;
    CallsignLookup& operator=(const CallsignLookup&) = delete;

    // Starts the poll loop; nothing when it has run already.
    void start();
    // Clears the running flag and ends the pause; a request in flight finishes first. Does not
    // wait.
    void stop();
    // Waits for the loop to end.
    void join();
    bool running() const { return running_.load(); }

  private:
    void poll_loop();
    // One poll; true when the callsign was found.
    bool poll_once(int poll_number);
    void log(std::string line);

    const std::shared_ptr<TarvelClient> client_;
    const std::string own_icao_;
    const PostToUi post_;
    const CallsignLookupEvents events_;
    const double interval_s_;

    std::atomic<bool> running_{false};
    StopSignal wake_;
    std::thread thread_;
    std::string known_callsign_;  // loop thread only
};

}  // namespace tarvel
