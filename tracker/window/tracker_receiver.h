#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "tracker/udp_receiver.h"
#include "tracker/window/receiver_tasks.h"

namespace tarvel::kestrow {

// Receiver settings that only the user-interface thread may read, copied while no task runs,
// so that markers and selection can use them while one does.
struct ReceiverView {
    std::optional<std::string> own_icao;
    std::optional<double> manual_obs_lat;
    std::optional<double> manual_obs_lon;
    bool has_observer() const { return manual_obs_lat && manual_obs_lon; }
};

// The settings of the data source that the receiver made for itself, to compare with a new
// choice of the stripe.
struct OwnSourceSettings {
    DataSourceType data_source_type = DataSourceType::UDP;
    std::string fswidget_ip = "localhost";
    bool auto_detect = false;
};

// The map's traffic receiver and the worker that runs its slow operations. The receiver is
// replaced (the standalone Connect button may rebuild it) only on the user-interface thread;
// `current` is the one reader that any thread may use, so the pointer is under `mutex_`.
// While a task is under way the user-interface thread uses only the receiver's thread-safe
// readers and leaves the rest to the task.
class TrackerReceiver {
  public:
    explicit TrackerReceiver(QObject* ui_context);
    // Ends the tasks (waiting for one that still runs) and stops the receiver, unless a task
    // that never gave up still holds it: its last owner stops it then.
    ~TrackerReceiver();
    TrackerReceiver(const TrackerReceiver&) = delete;
    TrackerReceiver& operator=(const TrackerReceiver&) = delete;

    // The current receiver, or null before the first. Any thread.
    std::shared_ptr<UDPReceiver> current() const;
    // Puts `receiver` in place of the current one (which is not stopped here).
    void replace(std::shared_ptr<UDPReceiver> receiver);

    // Receiver tasks: see ReceiverTaskRunner.
    void post(ReceiverTaskRunner::Work work, std::function<void()> done = {});
    bool busy() const { return tasks_.busy(); }
    bool shutdown(double wait_s) { return tasks_.shutdown(wait_s); }

    // The copy of the receiver's settings; refresh_view renews it unless a task is under way.
    const ReceiverView& view() const { return view_; }
    void refresh_view();

    const OwnSourceSettings& own_source() const { return own_source_; }
    void set_own_source(OwnSourceSettings settings) { own_source_ = std::move(settings); }

    // The receiver's table as a traffic map, without the expiry; empty without a receiver.
    TrafficMap table_traffic() const;

  private:
    mutable std::mutex mutex_;
    std::shared_ptr<UDPReceiver> receiver_;
    ReceiverView view_;
    OwnSourceSettings own_source_;
    // Declared last so that it is destroyed first: its tasks refer to the receivers above.
    ReceiverTaskRunner tasks_;
};

}  // namespace tarvel::kestrow
