#include "tracker/window/traffic_list_rows.h"

#include <gtest/gtest.h>

#include <memory>

namespace tarvel::kestrow {
namespace {

TrafficMap traffic_of(const std::vector<AirTrafficData>& records) {
    TrafficMap traffic;
    for (const AirTrafficData& record : records) {
        traffic.insert_or_assign(record.icao_address, std::make_shared<AirTrafficData>(record));
    }
    return traffic;
}

AirTrafficData aircraft(const std::string& address) {
    AirTrafficData record;
    record.icao_address = address;
    return record;
}

TEST(TrafficListOrder, AddressesSortAsTextWhateverTheTableOrder) {
    const TrafficMap traffic =
        traffic_of({aircraft("A0B1C2"), aircraft("4CA1E5"), aircraft("3C4B26"), aircraft("3C4B2")});
    EXPECT_EQ(traffic_list_order(traffic),
              (std::vector<std::string>{"3C4B2", "3C4B26", "4CA1E5", "A0B1C2"}));
    EXPECT_TRUE(traffic_list_order(TrafficMap{}).empty());
}

TEST(NextInCycle, StepsWrapAndAMissingSelectionStartsAtTheEnds) {
    const std::vector<std::string> abc{"A", "B", "C"};
    struct Case {
        std::vector<std::string> order;
        std::optional<std::string> selected;
        int step;
        std::optional<std::string> next;
    };
    const Case cases[] = {
        {abc, std::nullopt, +1, "A"}, {abc, std::nullopt, -1, "C"},
        {abc, "A", +1, "B"},          {abc, "C", +1, "A"},
        {abc, "A", -1, "C"},          {abc, "B", -1, "A"},
        {abc, "Z", +1, "A"},          {abc, "Z", -1, "C"},
        {{"A"}, "A", +1, "A"},        {{"A"}, "A", -1, "A"},
        {{}, "A", +1, std::nullopt},  {{}, std::nullopt, -1, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(next_in_cycle(c.order, c.selected, c.step), c.next)
            << c.selected.value_or("-") << " " << c.step;
    }
}

TEST(TrafficListRows, NumbersAreCutTowardZero) {
    struct Case {
        double value;
        const char* text;
    };
    for (const Case& c : {Case{1234.9, "1234"}, Case{-450.7, "-450"}, Case{-0.4, "0"},
                          Case{0.0, "0"}, Case{359.99, "359"}, Case{1e10, "10000000000"}}) {
        AirTrafficData record = aircraft("3C4B26");
        record.altitude_ft = c.value;
        record.velocity_knots = c.value;
        record.heading_true = c.value;
        const auto rows = traffic_list_rows(traffic_of({record}), {});
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].altitude_ft, c.text) << c.value;
        EXPECT_EQ(rows[0].speed_kts, c.text) << c.value;
        EXPECT_EQ(rows[0].heading_deg, c.text) << c.value;
    }
}

TEST(TrafficListRows, PlaceholdersMarksAndNumbersInAddressOrder) {
    AirTrafficData plain = aircraft("4CA1E5");
    plain.squawk_code = "";
    plain.callsign = "";
    plain.altitude_ft = 1234.9;
    plain.velocity_knots = 250.6;
    plain.heading_true = 89.9;
    AirTrafficData marked = aircraft("3C4B26");
    marked.squawk_code = "7000";
    marked.callsign = "DLH4AB";
    const auto rows = traffic_list_rows(traffic_of({plain, marked}), [](const std::string& a) {
        return a == "3C4B26" ? std::string("Ⓣ*") : std::string();
    });
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0],
              (TrafficListRow{"3C4B26", "7000", "DLH4AB", QString::fromUtf8("Ⓣ*"), "0", "0", "0"}));
    EXPECT_EQ(rows[1], (TrafficListRow{"4CA1E5", "0000", "N/A", "-", "1234", "250", "89"}));
}

}  // namespace
}  // namespace tarvel::kestrow
