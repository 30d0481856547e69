#include "tracker/window/traffic_list_rows.h"

#include <algorithm>

#include "tracker/aircraft_info_text.h"

namespace tarvel::kestrow {

std::vector<std::string> traffic_list_order(const TrafficMap& traffic) {
    std::vector<std::string> order;
    order.reserve(traffic.size());
    for (const auto& item : traffic) {
        order.push_back(item.first);
    }
    std::sort(order.begin(), order.end());
    return order;
}

std::optional<std::string> next_in_cycle(const std::vector<std::string>& order,
                                         const std::optional<std::string>& selected, int step) {
    if (order.empty()) {
        return std::nullopt;
    }
    const long count = long(order.size());
    long next = step > 0 ? 0 : count - 1;
    if (selected) {
        const auto found = std::lower_bound(order.begin(), order.end(), *selected);
        if (found != order.end() && *found == *selected) {
            const long index = long(found - order.begin());
            next = ((index + step) % count + count) % count;
        }
    }
    return order[std::size_t(next)];
}

std::vector<TrafficListRow> traffic_list_rows(
    const TrafficMap& traffic, const std::function<std::string(const std::string&)>& target_mark) {
    std::vector<TrafficListRow> rows;
    rows.reserve(traffic.size());
    for (const std::string& address : traffic_list_order(traffic)) {
        const AirTrafficData& record = **traffic.find(address);
        const std::string mark = target_mark ? target_mark(address) : std::string();
        rows.push_back(TrafficListRow{
            .icao_address = address,
            .squawk = record.squawk_code.empty() ? QStringLiteral("0000")
                                                 : QString::fromStdString(record.squawk_code),
            .callsign = record.callsign.empty() ? QStringLiteral("N/A")
                                                : QString::fromStdString(record.callsign),
            .target = mark.empty() ? QStringLiteral("-") : QString::fromStdString(mark),
            .altitude_ft = QString::fromStdString(whole_number_text(record.altitude_ft)),
            .speed_kts = QString::fromStdString(whole_number_text(record.velocity_knots)),
            .heading_deg = QString::fromStdString(whole_number_text(record.heading_true)),
        });
    }
    return rows;
}

}  // namespace tarvel::kestrow
