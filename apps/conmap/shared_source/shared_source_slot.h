#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>

#include "intake/gps_data.h"

namespace tarvel {

class SimulatorDataSource;

// Raised by SharedSourceSlot::replace once the slot has been closed.
class SourceSlotClosed : public std::runtime_error {
  public:
    SourceSlotClosed() : std::runtime_error("the window is closing") {}
};

// The unified program's one simulator data source, which the Connect tab's uplink and the Map
// tab's receiver both read. Every Connect replaces it by a fresh one: the old source is
// stopped, the new one is made, started and handed over, and only then does it become current.
//
// Threads: replace runs on the user-interface thread, or on the Connect panel's detection
// thread when the simulator is searched for (a start that can take half a minute); replace
// calls are serialised. current and close may be called from any thread at any time. The
// current source and the one being started are under one lock and replaced whole; the hand-over
// runs under that lock too, so once close has returned it is never called again and the thing
// it hands to may go. The slot is held by shared pointer, so a detection thread that is left to
// finish after its window has gone touches only the slot.
class SharedSourceSlot {
  public:
    // Makes a stopped source of the given kind, FSWidget address and auto-detection.
    using Maker = std::function<std::shared_ptr<SimulatorDataSource>(
        DataSourceType kind, const std::string& fswidget_ip, bool auto_detect)>;
    // Gives a started source to its other reader (the map's receiver).
    using HandOver = std::function<void(const std::shared_ptr<SimulatorDataSource>&)>;

    SharedSourceSlot(Maker make, HandOver hand_over);
    SharedSourceSlot(const SharedSourceSlot&) = delete;
    SharedSourceSlot& operator=(const SharedSourceSlot&) = delete;

    // Stops the current source, makes and starts a new one, hands it over and makes it
    // current; returns it. When the start fails the error goes to the caller, the stopped
    // source stays current and nothing is handed over. Throws SourceSlotClosed once closed (a
    // source that finished starting after the close is stopped again).
    std::shared_ptr<SimulatorDataSource> replace(bool use_fswidget, const std::string& fswidget_ip,
                                                 bool auto_detect);
    // The current source; null before the first successful replace.
    std::shared_ptr<SimulatorDataSource> current() const;
    // Whether the current source stored a position less than `max_age_s` ago.
    bool current_is_receiving(double max_age_s) const;
    // Ends the slot: no further hand-over, the source being started gives up its search, and
    // the current one is stopped. Harmless when repeated.
    void close();
    bool closed() const;

  private:
    const Maker make_;
    // Serialises replace calls; close never takes it, so it never waits for a search.
    std::mutex replace_mutex_;
    mutable std::mutex mutex_;
    HandOver hand_over_;
    std::shared_ptr<SimulatorDataSource> current_;
    std::shared_ptr<SimulatorDataSource> starting_;
    bool closed_ = false;
};

}  // namespace tarvel
