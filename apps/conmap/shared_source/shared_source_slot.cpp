#include "apps/conmap/shared_source/shared_source_slot.h"

#include <utility>

#include "intake/simulator_data_source.h"

namespace tarvel {

SharedSourceSlot::SharedSourceSlot(Maker make, HandOver hand_over)
    : make_(std::move(make)), hand_over_(std::move(hand_over)) {}

std::shared_ptr<SimulatorDataSource> SharedSourceSlot::replace(bool use_fswidget,
                                                               const std::string& fswidget_ip,
                                                               bool auto_detect) {
    std::lock_guard serial(replace_mutex_);
    std::shared_ptr<SimulatorDataSource> previous;
    std::shared_ptr<SimulatorDataSource> source;
    {
        std::lock_guard lock(mutex_);
        if (closed_) {
            throw SourceSlotClosed();
        }
        previous = current_;
        source = make_(use_fswidget ? DataSourceType::FSWIDGET : DataSourceType::UDP, fswidget_ip,
                       auto_detect);
        // Visible to close() before the start begins, so a close can end the search.
        starting_ = source;
    }
    // The old source goes first, so two sources never read the simulator at once.
    if (previous) {
        previous->stop();
    }
    try {
        source->start();
    } catch (...) {
        std::lock_guard lock(mutex_);
        starting_.reset();
        throw;
    }
    {
        std::lock_guard lock(mutex_);
        starting_.reset();
        if (!closed_) {
            if (hand_over_) {
                hand_over_(source);
            }
            current_ = source;
            return source;
        }
    }
    source->stop();
    throw SourceSlotClosed();
}

std::shared_ptr<SimulatorDataSource> SharedSourceSlot::current() const {
    std::lock_guard lock(mutex_);
    return current_;
}

bool SharedSourceSlot::current_is_receiving(double max_age_s) const {
    const std::shared_ptr<SimulatorDataSource> source = current();
    return source && source->is_receiving_data(max_age_s);
}

void SharedSourceSlot::close() {
    std::shared_ptr<SimulatorDataSource> starting;
    std::shared_ptr<SimulatorDataSource> current;
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        hand_over_ = nullptr;
        starting = starting_;
        current = current_;
    }
    if (starting) {
        starting->stop();
    }
    if (current) {
        current->stop();
    }
}

bool SharedSourceSlot::closed() const {
    std::lock_guard lock(mutex_);
    return closed_;
}

}  // namespace tarvel
