#include "tracker/window/tracker_receiver.h"

namespace tarvel::kestrow {

TrackerReceiver::TrackerReceiver(QObject* ui_context) : tasks_(ui_context) {}

TrackerReceiver::~TrackerReceiver() {
    // The window is gone by now: waiting here for a task to give up freezes nothing.
    const bool tasks_ended = tasks_.shutdown(ReceiverTaskRunner::FINAL_WAIT_S);
    if (const std::shared_ptr<UDPReceiver> receiver = current(); receiver && tasks_ended) {
        receiver->stop();
    }
}

std::shared_ptr<UDPReceiver> TrackerReceiver::current() const {
    std::lock_guard lock(mutex_);
    return receiver_;
}

void TrackerReceiver::replace(std::shared_ptr<UDPReceiver> receiver) {
    std::lock_guard lock(mutex_);
    receiver_ = std::move(receiver);
}

void TrackerReceiver::post(ReceiverTaskRunner::Work work, std::function<void()> done) {
    tasks_.post(std::move(work), std::move(done));
}

void TrackerReceiver::refresh_view() {
    const std::shared_ptr<UDPReceiver> receiver = current();
    if (!receiver || busy()) {
        return;
    }
    view_.own_icao = receiver->own_icao();
    view_.manual_obs_lat = receiver->manual_obs_lat();
    view_.manual_obs_lon = receiver->manual_obs_lon();
}

TrafficMap TrackerReceiver::table_traffic() const {
    TrafficMap traffic;
    if (const std::shared_ptr<UDPReceiver> receiver = current()) {
        receiver->with_traffic_data([&](const TrafficTable& table) {
            traffic.reserve(table.size());
            for (const auto& [address, entry] : table) {
                traffic.insert_or_assign(address, entry.data);
            }
        });
    }
    return traffic;
}

}  // namespace tarvel::kestrow
