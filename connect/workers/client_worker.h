#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "connect/workers/ui_post.h"
#include "intake/gps_data.h"
#include "support/stop_signal.h"

namespace tarvel {

class TarvelClient;

// What the connection worker reports; each function runs on the user-interface thread, in the
// order the worker issued them.
struct ClientWorkerEvents {
    std::function<void(const std::string& line)> log;
    std::function<void(bool connected, const std::string& text)> server_indicator;
    std::function<void(bool online)> server_online;
    // The service refused the API key: the panel disconnects.
    std::function<void()> key_refused;
    // The client could not be started: the panel returns to idle.
    std::function<void()> client_failed;
};

struct ClientWorkerSettings {
    // Write request and response bodies of the key check into the log.
    bool debug_api_requests = false;
    // The kind of source the client reads, for the line that tells where it listens.
    DataSourceType client_source_type = DataSourceType::UDP;
};

// What the worker shares with whoever ends the connection.
struct ClientWorkerControl {
    // Set when the connection is being ended: the worker gives up quietly at its next step.
    std::atomic<bool> cancelled{false};
    // Ends the worker's once-a-second look at the running client.
    StopSignal wake;
    // Held while the worker starts the client and while the client is stopped, so that a stop
    // never overlaps a start.
    std::mutex start_mutex;
};

// The connection worker, on its own thread: checks the service's health, validates the API key
// with a test position, starts the client and then stays until the client has stopped. Uses the
// client's HTTP session, so every request carries the key. Returns when the checks fail, the
// client cannot start, the client has stopped, or the connection is cancelled.
void run_client(const std::shared_ptr<TarvelClient>& client, const ClientWorkerSettings& settings,
                ClientWorkerControl& control, const PostToUi& post,
                const ClientWorkerEvents& events);

// The line that says where the client reads its simulator data, or nothing to say (a client
// without a data source outside ATC mode).
std::string client_source_line(const TarvelClient& client, DataSourceType client_source_type);

}  // namespace tarvel
