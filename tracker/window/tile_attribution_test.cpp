#include "tracker/window/tile_attribution.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QTest>

#include "support/testing/temp_dir.h"
#include "tracker/map_view/map_view.h"
#include "tracker/map_view/test_tile_server.h"
#include "tracker/window/tile_servers.h"

namespace tarvel::kestrow {
namespace {

QString text_of(const std::vector<AttributionPart>& parts) {
    QString text;
    for (const AttributionPart& part : parts) {
        text += part.text;
    }
    return text;
}

TEST(TileAttribution, EveryServerNamesItsProviderWithWebLinks) {
    struct Expected {
        const char* name;
        const char* contains;
    };
    const std::vector<Expected> expected = {
        {"OpenStreetMap", "\u00a9 OpenStreetMap contributors"},
        {"OpenStreetMap DE", "\u00a9 OpenStreetMap contributors"},
        {"OpenStreetMap FR", "\u00a9 OpenStreetMap France"},
        {"OpenTopoMap", "\u00a9 OpenTopoMap (CC-BY-SA)"},
        {"Google Normal", "Map data \u00a9 Google"},
        {"Google Satellite", "Imagery \u00a9 Google"},
        {"Google Terrain", "Map data \u00a9 Google"},
        {"Google Hybrid", "\u00a9 Google"},
        {"Carto Dark Matter", "\u00a9 OpenStreetMap contributors \u00a9 CARTO"},
        {"Carto Positron", "\u00a9 OpenStreetMap contributors \u00a9 CARTO"},
        {"ESRI World Imagery", "Tiles \u00a9 Esri"},
        {"ESRI World Street Map", "Tiles \u00a9 Esri"},
        {"ESRI World Topo Map", "Tiles \u00a9 Esri"},
        {"Offline (built-in)", "Natural Earth"},
    };
    std::size_t servers = 0;
    for (const MapOption& option : get_map_options()) {
        ++servers;
        EXPECT_FALSE(attribution_for(option.name).empty()) << option.name;
    }
    EXPECT_GE(servers, 13u);
    for (const Expected& e : expected) {
        const std::vector<AttributionPart> parts = attribution_for(e.name);
        EXPECT_TRUE(text_of(parts).contains(QString::fromUtf8(e.contains)))
            << e.name << ": " << text_of(parts).toStdString();
        bool linked = false;
        for (const AttributionPart& part : parts) {
            if (!part.link.isEmpty()) {
                linked = true;
                EXPECT_EQ(part.link.scheme(), "https") << e.name;
            }
        }
        EXPECT_TRUE(linked) << e.name;
    }
    EXPECT_TRUE(attribution_for("No such server").empty());
}

// One picture per tile server with its attribution, over light and dark test tiles.
TEST(TileAttribution, ScreenshotsOfEveryServersAttribution) {
    testing::TestTileServer server;
    tarvel::testing::TempDir cache;
    QDir().mkpath(TARVEL_SCREENSHOT_DIR "/attribution");
    for (const MapOption& option : get_map_options()) {
        TileLoaderOptions options;
        options.cache_dir = QString::fromStdString(cache.path().string());
        MapView view(nullptr, options);
        view.resize(800, 400);
        view.set_tile_server(option.name == "Offline (built-in)" ? BUILTIN_BASEMAP_TEMPLATE
                                                                 : server.url_template());
        view.set_attribution(attribution_for(option.name));
        view.set_zoom(6);
        view.set_position(53.6, 10.0);
        QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
        view.render(&image);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return view.tile_loader().in_flight() == 0 && view.tile_loader().queued() == 0; },
            5000));
        view.render(&image);
        EXPECT_TRUE(QRectF(0, 0, 800, 400).contains(view.drawn_attribution_box())) << option.name;
        QString file = QString::fromStdString(option.name).replace(' ', '_');
        file.remove('(').remove(')');
        ASSERT_TRUE(image.save(TARVEL_SCREENSHOT_DIR "/attribution/" + file + ".png"));
    }
}

}  // namespace
}  // namespace tarvel::kestrow
