#include "tracker/window/tile_servers.h"

#include <gtest/gtest.h>

#include <set>

namespace tarvel::kestrow {
namespace {

TEST(TileServers, ThirteenNamedServersOverHttpsWithTheirPaths) {
    const std::vector<std::string> names = {
        "OpenStreetMap",      "OpenStreetMap DE", "OpenStreetMap FR",   "OpenTopoMap",
        "Google Normal",      "Google Satellite", "Google Terrain",     "Google Hybrid",
        "Carto Dark Matter",  "Carto Positron",   "ESRI World Imagery", "ESRI World Street Map",
        "ESRI World Topo Map"};
    const std::vector<std::string> paths = {
        "/{z}/{x}/{y}.png",
        "/tiles/osmde/{z}/{x}/{y}.png",
        "/osmfr/{z}/{x}/{y}.png",
        "/{z}/{x}/{y}.png",
        "/vt/lyrs=m&hl=en&x={x}&y={y}&z={z}",
        "/vt/lyrs=s&hl=en&x={x}&y={y}&z={z}",
        "/vt/lyrs=p&hl=en&x={x}&y={y}&z={z}",
        "/vt/lyrs=y&hl=en&x={x}&y={y}&z={z}",
        "/dark_all/{z}/{x}/{y}.png",
        "/light_all/{z}/{x}/{y}.png",
        "/ArcGIS/rest/services/World_Imagery/MapServer/tile/{z}/{y}/{x}",
        "/ArcGIS/rest/services/World_Street_Map/MapServer/tile/{z}/{y}/{x}",
        "/ArcGIS/rest/services/World_Topo_Map/MapServer/tile/{z}/{y}/{x}"};
    const std::vector<MapOption>& options = get_map_options();
    ASSERT_EQ(options.size(), 13u);
    for (std::size_t i = 0; i < options.size(); ++i) {
        EXPECT_EQ(options[i].name, names[i]);
        const std::string& url = options[i].url_template;
        ASSERT_EQ(url.rfind("https://", 0), 0u) << url;
        const std::size_t path_start = url.find('/', 8);
        ASSERT_NE(path_start, std::string::npos) << url;
        EXPECT_EQ(url.substr(path_start), paths[i]);
        // One fixed host: no {s} placeholder.
        EXPECT_EQ(url.find("{s}"), std::string::npos) << url;
        EXPECT_GE(options[i].max_zoom, 17);
        EXPECT_LE(options[i].max_zoom, 19);
    }
}

TEST(TileServers, LookupByNameTakesTheFirstMatch) {
    EXPECT_EQ(find_map_option("Google Satellite")->url_template,
              "https://mt0.google.com/vt/lyrs=s&hl=en&x={x}&y={y}&z={z}");
    EXPECT_EQ(find_map_option("OpenStreetMap")->url_template,
              "https://tile.openstreetmap.org/{z}/{x}/{y}.png");
    EXPECT_FALSE(find_map_option("Bing").has_value());
}

}  // namespace
}  // namespace tarvel::kestrow
