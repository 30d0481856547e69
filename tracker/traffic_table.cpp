#include "tracker/traffic_table.h"

namespace tarvel::kestrow {

void TrafficTable::insert_or_assign(const std::string& icao_address, TrafficEntry entry) {
    auto found = index_.find(icao_address);
    if (found != index_.end()) {
        items_[found->second].second = std::move(entry);
        return;
    }
    index_.emplace(icao_address, items_.size());
    items_.emplace_back(icao_address, std::move(entry));
}

const TrafficEntry* TrafficTable::find(const std::string& icao_address) const {
    auto found = index_.find(icao_address);
    return found == index_.end() ? nullptr : &items_[found->second].second;
}

void TrafficTable::clear() {
    items_.clear();
    index_.clear();
}

void TrafficTable::reindex() {
    index_.clear();
    for (std::size_t i = 0; i < items_.size(); ++i) {
        index_.emplace(items_[i].first, i);
    }
}

}  // namespace tarvel::kestrow
