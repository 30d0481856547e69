#include "tracker/map_settings.h"

#include <gtest/gtest.h>

#include "support/config_utils.h"
#include "support/testing/temp_dir.h"

namespace tarvel::kestrow {
namespace {

class MapSettingsTest : public ::testing::Test {
  protected:
    void SetUp() override { set_base_dir_for_testing(dir.path().string()); }
    void TearDown() override { set_base_dir_for_testing(std::nullopt); }
    tarvel::testing::TempDir dir;
};

TEST_F(MapSettingsTest, DefaultsWithoutFilesAndTheFirstFileDecidesEachKey) {
    MapSettings none = read_map_settings();
    EXPECT_EQ(none.tile_cache_bytes, 500LL * 1024 * 1024);
    EXPECT_FALSE(none.custom_tile_source);
    EXPECT_EQ(none.custom_tile_max_zoom, 19);

    dir.write("pondro.json", R"({"tile_cache_mb": 200, "custom_tile_source": "  "})");
    dir.write("tarvel.json", R"({"tile_cache_mb": 900,
        "custom_tile_source": " /home/me/hamburg.mbtiles ",
        "custom_tile_attribution": "Tiles (c) my club", "custom_tile_max_zoom": 14})");
    MapSettings both = read_map_settings();
    EXPECT_EQ(both.tile_cache_bytes, 200LL * 1024 * 1024);
    EXPECT_EQ(both.custom_tile_source, "/home/me/hamburg.mbtiles") << "a blank one is passed over";
    EXPECT_EQ(both.custom_tile_attribution, "Tiles (c) my club");
    EXPECT_EQ(both.custom_tile_max_zoom, 14);
}

TEST_F(MapSettingsTest, ValuesOfTheWrongKindOrSizeAreBoundedOrPassedOver) {
    dir.write("pondro.json", R"({"tile_cache_mb": "lots", "custom_tile_source": 5,
        "custom_tile_max_zoom": 40})");
    dir.write("tarvel.json", R"({"tile_cache_mb": 1})");
    MapSettings settings = read_map_settings();
    EXPECT_EQ(settings.tile_cache_bytes, 10LL * 1024 * 1024);
    EXPECT_FALSE(settings.custom_tile_source);
    EXPECT_EQ(settings.custom_tile_max_zoom, 19);
}

}  // namespace
}  // namespace tarvel::kestrow
