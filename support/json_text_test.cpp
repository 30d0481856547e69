#include "support/json_text.h"

#include <gtest/gtest.h>

namespace tarvel {
namespace {

TEST(JsonText, StringsBareEverythingElseAsCompactJson) {
    const std::pair<nlohmann::json, std::string> cases[] = {
        {"Invalid API key", "Invalid API key"},
        {"", ""},
        {42, "42"},
        {nullptr, "null"},
        {true, "true"},
        {nlohmann::json::array({"EDDF", 1}), "[\"EDDF\",1]"},
        {nlohmann::json{{"detail", "x"}}, "{\"detail\":\"x\"}"},
        // Bytes that are no UTF-8 are replaced inside JSON, never thrown about.
        {nlohmann::json::array({"bad\xff"}), "[\"bad\xef\xbf\xbd\"]"},
    };
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(json_text(value), expected);
    }
    EXPECT_EQ(json_dump("quoted"), "\"quoted\"");
    EXPECT_EQ(json_dump(nlohmann::json{{"a", 1}}, 2), "{\n  \"a\": 1\n}");
    nlohmann::ordered_json ordered;
    ordered["latitude"] = 1;
    ordered["altitude"] = 2;
    EXPECT_EQ(json_dump_ordered(ordered), "{\"latitude\":1,\"altitude\":2}");
}

}  // namespace
}  // namespace tarvel
