#include "tracker/emergency_squawk.h"

#include <gtest/gtest.h>

#include <memory>

namespace tarvel::kestrow {
namespace {

TEST(EmergencySquawk, CodesAndTags) {
    struct Case {
        const char* squawk;
        std::optional<Emergency> emergency;
        const char* tag;
    };
    const std::vector<Case> cases = {
        {"7500", Emergency::hijack, "HIJACK"},
        {"7600", Emergency::radio_failure, "RADIO"},
        {" 7700 ", Emergency::emergency, "EMERGENCY"},
        {"7000", std::nullopt, nullptr},
        {"0000", std::nullopt, nullptr},
        {"77000", std::nullopt, nullptr},
        {"", std::nullopt, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(emergency_for_squawk(c.squawk), c.emergency) << c.squawk;
        if (c.emergency) {
            EXPECT_STREQ(emergency_tag(*c.emergency), c.tag);
        }
    }
}

TrafficMap traffic_with(std::initializer_list<std::pair<const char*, const char*>> squawks) {
    TrafficMap traffic;
    for (const auto& [address, squawk] : squawks) {
        AirTrafficData record;
        record.icao_address = address;
        record.callsign = std::string("CS") + address;
        record.squawk_code = squawk;
        traffic.insert_or_assign(address, std::make_shared<const AirTrafficData>(record));
    }
    return traffic;
}

TEST(EmergencySquawk, EachStartIsAnnouncedOnce) {
    EmergencyWatch watch;
    EXPECT_TRUE(watch.update(traffic_with({{"A", "7000"}, {"B", "7000"}})).empty());
    auto started = watch.update(traffic_with({{"A", "7700"}, {"B", "7000"}}));
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(emergency_announcement(started[0]), "EMERGENCY: CSA (A) squawks 7700");
    EXPECT_TRUE(watch.in_emergency("A"));
    EXPECT_TRUE(watch.update(traffic_with({{"A", "7700"}, {"B", "7000"}})).empty())
        << "still squawking: not again";
    started = watch.update(traffic_with({{"A", "7600"}}));
    ASSERT_EQ(started.size(), 1u) << "a new code is a new start";
    EXPECT_EQ(started[0].emergency, Emergency::radio_failure);
    EXPECT_TRUE(watch.update(traffic_with({})).empty());
    EXPECT_FALSE(watch.in_emergency("A"));
    EXPECT_EQ(watch.update(traffic_with({{"A", "7600"}})).size(), 1u) << "back and squawking";
}

}  // namespace
}  // namespace tarvel::kestrow
