#include "support/config_utils.h"

#include <gtest/gtest.h>

#include "support/testing/temp_dir.h"

namespace tarvel {
namespace {

class ConfigUtilsTest : public ::testing::Test {
  protected:
    void SetUp() override { set_base_dir_for_testing(dir.path().string()); }
    void TearDown() override { set_base_dir_for_testing(std::nullopt); }
    void pondro(const std::string& json) { dir.write("pondro.json", json); }
    void tarvel(const std::string& json) { dir.write("tarvel.json", json); }

    testing::TempDir dir;
};

TEST_F(ConfigUtilsTest, ApiKeyComesFromTheFirstFileThatHasOne) {
    EXPECT_EQ(get_pondro_api_key(), std::nullopt);
    tarvel(R"({"api_key": "second"})");
    EXPECT_EQ(get_pondro_api_key(), "second");
    pondro(R"({"api_key": "   "})");
    EXPECT_EQ(get_pondro_api_key(), "second");
    pondro(R"({"api_key": "  first \n"})");
    EXPECT_EQ(get_pondro_api_key(), "first");
}

TEST_F(ConfigUtilsTest, UnreadableFilesCountAsMissing) {
    pondro(R"({"api_key": "broken",)");
    tarvel(R"({"server": "  http://127.0.0.1:8000  "})");
    EXPECT_EQ(get_pondro_api_key(), std::nullopt);
    EXPECT_EQ(get_server_url(), "http://127.0.0.1:8000");
    // Values of the wrong kind and a top-level array are passed over, not fatal.
    pondro(R"([1, 2])");
    tarvel(R"({"api_key": 42, "server": ["x"]})");
    EXPECT_EQ(get_pondro_api_key(), std::nullopt);
    EXPECT_EQ(get_server_url(), DEFAULT_SERVER_URL);
}

TEST_F(ConfigUtilsTest, DebugApiRequestsFollowsTheFirstFileThatDecides) {
    struct Case {
        const char* pondro;
        const char* tarvel;
        bool expected;
    };
    const Case cases[] = {
        {nullptr, nullptr, false},
        {R"({"debug_api_requests": "TRUE"})", nullptr, true},
        {R"({"debug_api_requests": "yes"})", R"({"debug_api_requests": true})", false},
        {R"({"debug_api_requests": 1})", R"({"debug_api_requests": true})", true},
        {R"({"api_key": "k"})", R"({"debug_api_requests": true})", false},
        {R"({})", R"({"debug_api_requests": true})", true},
        {R"({"debug_api_requests": null})", R"({"debug_api_requests": "true"})", true},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(dir.path() / "pondro.json");
        std::filesystem::remove(dir.path() / "tarvel.json");
        if (c.pondro) {
            pondro(c.pondro);
        }
        if (c.tarvel) {
            tarvel(c.tarvel);
        }
        EXPECT_EQ(get_debug_api_requests(), c.expected)
            << (c.pondro ? c.pondro : "-") << " / " << (c.tarvel ? c.tarvel : "-");
    }
}

TEST(Md5, MatchesTheRfc1321TestSuite) {
    EXPECT_EQ(md5_hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(md5_hex("a"), "0cc175b9c0f1b6a831c399e269772661");
    EXPECT_EQ(md5_hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(md5_hex("message digest"), "f96b697d7cb7938d525a2f31aaf161d0");
    EXPECT_EQ(md5_hex("abcdefghijklmnopqrstuvwxyz"), "c3fcd3d76192e4007dfb496cca67e13b");
    EXPECT_EQ(md5_hex("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"),
              "d174ab98d277d9f5a5611c2c9f419d9f");
    EXPECT_EQ(md5_hex("1234567890123456789012345678901234567890123456789012345678901234567890"
                      "1234567890"),
              "57edf4a22be3c955ac49da2e2107b67a");
}

TEST(ComputeOwnIcao, TakesTheFirstSixDigitsOfTheDigestInCapitals) {
    EXPECT_EQ(compute_own_icao(""), std::nullopt);
    EXPECT_EQ(compute_own_icao(" \t "), std::nullopt);
    EXPECT_EQ(compute_own_icao("abc"), "900150");
    EXPECT_EQ(compute_own_icao("message digest"), "F96B69");
    // The key is hashed exactly as given, surrounding blanks included.
    EXPECT_NE(compute_own_icao("abc "), compute_own_icao("abc"));
}

}  // namespace
}  // namespace tarvel
