#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "tracker/air_traffic_data.h"

namespace tarvel::kestrow {

// One entry of the traffic table: the latest record of an aircraft and when it arrived
// (wall-clock seconds since the epoch).
struct TrafficEntry {
    AirTrafficData data;
    double receive_time = 0.0;
};

// The traffic table: ICAO address to its latest entry, in insertion order. Replacing the
// record of a known address keeps its place; a new address goes to the end. Not thread-safe:
// its owner guards it.
class TrafficTable {
  public:
    using Item = std::pair<std::string, TrafficEntry>;

    // Stores the entry under `icao_address`, replacing an earlier one in place.
    void insert_or_assign(const std::string& icao_address, TrafficEntry entry);
    // The entry of `icao_address`, or null. Valid until the table next changes.
    const TrafficEntry* find(const std::string& icao_address) const;
    // Removes every entry for which `remove(address, entry)` is true, keeping the order of the
    // others.
    template <typename Predicate>
    void erase_if(Predicate remove);
    void clear();

    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    std::vector<Item>::const_iterator begin() const { return items_.begin(); }
    std::vector<Item>::const_iterator end() const { return items_.end(); }

  private:
    void reindex();

    std::vector<Item> items_;
    std::unordered_map<std::string, std::size_t> index_;
};

template <typename Predicate>
void TrafficTable::erase_if(Predicate remove) {
    std::vector<Item> kept;
    kept.reserve(items_.size());
    for (auto& item : items_) {
        if (!remove(static_cast<const std::string&>(item.first),
                    static_cast<const TrafficEntry&>(item.second))) {
            kept.push_back(std::move(item));
        }
    }
    items_ = std::move(kept);
    reindex();
}

}  // namespace tarvel::kestrow
