#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "tracker/air_traffic_data.h"

namespace tarvel::kestrow {

// A map from text keys (aircraft addresses) to values that keeps insertion order: replacing the
// value of a known key keeps its place, a new key goes to the end. Lookups are by hash. Not
// thread-safe: its owner guards it.
template <typename Value>
class InsertionOrderedMap {
  public:
    using Item = std::pair<std::string, Value>;
    using const_iterator = typename std::vector<Item>::const_iterator;

    // Stores `value` under `key`, replacing an earlier value in place.
    void insert_or_assign(const std::string& key, Value value);
    // The value of `key`, or null. Valid until the map next changes.
    const Value* find(const std::string& key) const;
    bool contains(const std::string& key) const { return index_.count(key) != 0; }
    // Removes every item for which `remove(key, value)` is true, keeping the order of the
    // others. Leaves the map untouched (and cheap) when nothing is removed.
    template <typename Predicate>
    void erase_if(Predicate remove);
    void clear();
    void reserve(std::size_t count);

    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    const_iterator begin() const { return items_.begin(); }
    const_iterator end() const { return items_.end(); }
    // The first item; the map must not be empty.
    const Item& front() const { return items_.front(); }

  private:
    void reindex();

    std::vector<Item> items_;
    std::unordered_map<std::string, std::size_t> index_;
};

// One traffic aircraft's record, shared and never changed once made, so that a reader that
// holds it holds a consistent one whatever the feeds do meanwhile. Never null in the tables.
using TrafficRecord = std::shared_ptr<const AirTrafficData>;

// One entry of the traffic table: the latest record of an aircraft and when it arrived
// (wall-clock seconds since the epoch).
struct TrafficEntry {
    TrafficRecord data;
    double receive_time = 0.0;
};

// The traffic table: ICAO address to its latest entry, in insertion order.
using TrafficTable = InsertionOrderedMap<TrafficEntry>;

// The traffic of a snapshot: ICAO address to its record, in the table's order, without times.
using TrafficMap = InsertionOrderedMap<TrafficRecord>;

template <typename Value>
void InsertionOrderedMap<Value>::insert_or_assign(const std::string& key, Value value) {
    auto found = index_.find(key);
    if (found != index_.end()) {
        items_[found->second].second = std::move(value);
        return;
    }
    index_.emplace(key, items_.size());
    items_.emplace_back(key, std::move(value));
}

template <typename Value>
const Value* InsertionOrderedMap<Value>::find(const std::string& key) const {
    auto found = index_.find(key);
    return found == index_.end() ? nullptr : &items_[found->second].second;
}

template <typename Value>
template <typename Predicate>
void InsertionOrderedMap<Value>::erase_if(Predicate remove) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const Item& item = items_[i];
        if (remove(item.first, static_cast<const Value&>(item.second))) {
            continue;
        }
        if (kept != i) {
            items_[kept] = std::move(items_[i]);
        }
        ++kept;
    }
    if (kept == items_.size()) {
        return;
    }
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(kept), items_.end());
    reindex();
}

template <typename Value>
void InsertionOrderedMap<Value>::clear() {
    items_.clear();
    index_.clear();
}

template <typename Value>
void InsertionOrderedMap<Value>::reserve(std::size_t count) {
    items_.reserve(count);
    index_.reserve(count);
}

template <typename Value>
void InsertionOrderedMap<Value>::reindex() {
    index_.clear();
    for (std::size_t i = 0; i < items_.size(); ++i) {
        index_.emplace(items_[i].first, i);
    }
}

}  // namespace tarvel::kestrow
