#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "connect/workers/callsign_lookup.h"
#include "connect/workers/client_worker.h"
#include "connect/workers/ui_post.h"

namespace tarvel {

class TarvelClient;

// One connection of the Connect panel and the threads that serve it: the uplink client, the
// worker that checks the service and starts the client, the callsign lookup, and the thread
// that stops the client when the user disconnects. Nothing here waits on the user-interface
// thread: requests, the client's start and its stop all run on these threads, and their
// results reach the panel only through `post`.
//
// Threads: every method runs on the owner's thread (the user-interface thread). The worker, the
// lookup and the stop thread share `control_` (atomics, a stop signal and the start lock) and
// the client, whose own methods are thread-safe. The stop thread joins the worker and the
// lookup; the destructor joins the stop thread first, then whatever it did not join.
class UplinkConnection {
  public:
    // `client_owns_source`: the client made its own data source (no shared source was given),
    // so ending the connection in a hurry may stop it.
    UplinkConnection(std::shared_ptr<TarvelClient> client, bool client_owns_source, PostToUi post);
    // Abandons the connection and waits for its threads, which then end within moments.
    ~UplinkConnection();
    UplinkConnection(const UplinkConnection&) = delete;
    UplinkConnection& operator=(const UplinkConnection&) = delete;

    const std::shared_ptr<TarvelClient>& client() const { return client_; }

    // Starts the worker (run_client); once per connection.
    void start_worker(ClientWorkerSettings settings, ClientWorkerEvents events);

    // Starts the callsign lookup for `own_icao`; nothing when one has been started already.
    void start_callsign_lookup(std::string own_icao, CallsignLookupEvents events,
                               double interval_s);
    // Ends the lookup at its next step; does not wait.
    void stop_callsign_lookup();
    bool callsign_lookup_running() const;

    // Ends the connection without blocking: a stop thread makes the worker give up before it
    // starts the client (or waits until that start is over), stops the client when
    // `stop_client` (which withdraws the position), and waits for the worker and the lookup.
    // Then `on_stopped` runs on the user-interface thread. Once per connection.
    // The client's final withdrawal waits at most `withdrawal_timeout_s` for the service.
    void begin_stop(bool stop_client, std::function<void()> on_stopped,
                    double withdrawal_timeout_s = 5.0);
    // Waits at most `timeout_s` until the stop thread has stopped the client (its final
    // withdrawal answered or failed). True when it has.
    bool wait_client_stopped(double timeout_s);
    // Whether begin_stop has been called.
    bool stopping() const { return stop_thread_.joinable(); }

    // For the end of the panel: every request of the connection ends at once (its session is
    // aborted, so nothing more is sent), a start still detecting the simulator gives up, and
    // the threads end promptly. The client is not stopped in the usual way.
    void abandon();

  private:
    void join_workers();

    const std::shared_ptr<TarvelClient> client_;
    const bool client_owns_source_;
    const PostToUi post_;
    ClientWorkerControl control_;
    std::thread worker_thread_;
    std::unique_ptr<CallsignLookup> lookup_;
    std::thread stop_thread_;
    std::mutex stopped_mutex_;
    std::condition_variable stopped_changed_;
    bool client_stopped_ = false;
};

}  // namespace tarvel
