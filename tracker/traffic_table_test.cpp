#include "tracker/traffic_table.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tarvel::kestrow {
namespace {

TrafficEntry entry(const std::string& callsign, double time) {
    AirTrafficData data;
    data.callsign = callsign;
    return TrafficEntry{std::make_shared<const AirTrafficData>(data), time};
}

std::vector<std::string> order(const TrafficTable& table) {
    std::vector<std::string> keys;
    for (const auto& [address, item] : table) {
        keys.push_back(address + "=" + item.data->callsign);
    }
    return keys;
}

TEST(TrafficTable, ReplacedAddressesKeepTheirPlaceAndNewOnesGoToTheEnd) {
    TrafficTable table;
    EXPECT_TRUE(table.empty());
    EXPECT_EQ(table.find("AAAAAA"), nullptr);
    table.insert_or_assign("AAAAAA", entry("ONE", 1));
    table.insert_or_assign("BBBBBB", entry("TWO", 2));
    table.insert_or_assign("AAAAAA", entry("ONE-B", 3));
    table.insert_or_assign("CCCCCC", entry("THREE", 4));
    EXPECT_EQ(order(table),
              (std::vector<std::string>{"AAAAAA=ONE-B", "BBBBBB=TWO", "CCCCCC=THREE"}));
    ASSERT_NE(table.find("AAAAAA"), nullptr);
    EXPECT_EQ(table.find("AAAAAA")->receive_time, 3);
}

TEST(TrafficTable, ErasingKeepsTheOrderOfTheRestAndTheLookups) {
    TrafficTable table;
    for (int i = 0; i < 6; ++i) {
        table.insert_or_assign("A" + std::to_string(i), entry("C" + std::to_string(i), i));
    }
    table.erase_if([](const std::string&, const TrafficEntry& e) {
        return static_cast<int>(e.receive_time) % 2 == 0;
    });
    EXPECT_EQ(order(table), (std::vector<std::string>{"A1=C1", "A3=C3", "A5=C5"}));
    EXPECT_EQ(table.find("A2"), nullptr);
    ASSERT_NE(table.find("A5"), nullptr);
    EXPECT_EQ(table.find("A5")->data->callsign, "C5");
    table.insert_or_assign("A2", entry("again", 9));
    EXPECT_EQ(order(table).back(), "A2=again");
    table.clear();
    EXPECT_EQ(table.size(), 0u);
    EXPECT_EQ(table.find("A1"), nullptr);
}

}  // namespace
}  // namespace tarvel::kestrow
