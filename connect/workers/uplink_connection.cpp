#include "connect/workers/uplink_connection.h"

#include <chrono>

#include "uplink/tarvel_client.h"

namespace tarvel {

UplinkConnection::UplinkConnection(std::shared_ptr<TarvelClient> client, bool client_owns_source,
                                   PostToUi post)
    : client_(std::move(client)), client_owns_source_(client_owns_source), post_(std::move(post)) {}

UplinkConnection::~UplinkConnection() {
    abandon();
    if (stop_thread_.joinable()) {
        stop_thread_.join();
    }
    join_workers();
}

void UplinkConnection::start_worker(ClientWorkerSettings settings, ClientWorkerEvents events) {
    if (worker_thread_.joinable() || stopping()) {
        return;
    }
    worker_thread_ = std::thread([this, settings, events = std::move(events)] {
        run_client(client_, settings, control_, post_, events);
    });
}

void UplinkConnection::start_callsign_lookup(std::string own_icao, CallsignLookupEvents events,
                                             double interval_s) {
    if (lookup_ || stopping()) {
        return;
    }
    lookup_ = std::make_unique<CallsignLookup>(client_, std::move(own_icao), post_,
                                               std::move(events), interval_s);
    lookup_->start();
}

void UplinkConnection::stop_callsign_lookup() {
    if (lookup_) {
        lookup_->stop();
    }
}

bool UplinkConnection::callsign_lookup_running() const {
    return lookup_ && lookup_->running();
}

void UplinkConnection::begin_stop(bool stop_client, std::function<void()> on_stopped,
                                  double withdrawal_timeout_s) {
    if (stopping()) {
        return;
    }
    control_.cancelled.store(true);
    control_.wake.set();
    stop_callsign_lookup();
    stop_thread_ =
        std::thread([this, stop_client, withdrawal_timeout_s, on_stopped = std::move(on_stopped)] {
            if (stop_client) {
                std::lock_guard lock(control_.start_mutex);
                try {
                    client_->stop(withdrawal_timeout_s);
                } catch (...) {
                    // Stopping goes as far as it can; the connection ends in any case.
                }
            }
            {
                std::lock_guard lock(stopped_mutex_);
                client_stopped_ = true;
            }
            stopped_changed_.notify_all();
            // The connection is over: a check or lookup request still waiting for a slow service
            // has nothing left to report, so it is cut short instead of running into its time-out.
            client_->http_session().abort();
            join_workers();
            post_(on_stopped);
        });
}

bool UplinkConnection::wait_client_stopped(double timeout_s) {
    std::unique_lock lock(stopped_mutex_);
    return stopped_changed_.wait_for(lock, std::chrono::duration<double>(timeout_s),
                                     [this] { return client_stopped_; });
}

void UplinkConnection::abandon() {
    control_.cancelled.store(true);
    control_.wake.set();
    stop_callsign_lookup();
    client_->http_session().abort();
    if (client_owns_source_ && client_->data_source()) {
        client_->data_source()->stop();
    }
}

void UplinkConnection::join_workers() {
    if (worker_thread_.joinable()) {
        worker_thread_.join();
    }
    if (lookup_) {
        lookup_->join();
    }
}

}  // namespace tarvel
