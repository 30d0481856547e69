#include "tools/demotiles/demo_tile.h"

#include <gtest/gtest.h>

#include <QImage>

namespace tarvel::demotiles {
namespace {

TEST(DemoTileTest, TilesOfTheGridArePngsAndOthersAreEmpty) {
    struct Case {
        int zoom, x, y;
        bool exists;
    };
    for (const Case& c :
         {Case{0, 0, 0, true}, Case{10, 536, 340, true}, Case{3, 7, 7, true}, Case{3, 8, 0, false},
          Case{3, 0, -1, false}, Case{-1, 0, 0, false}, Case{23, 0, 0, false}}) {
        const QByteArray png = render_demo_tile(c.zoom, c.x, c.y);
        EXPECT_EQ(!png.isEmpty(), c.exists) << c.zoom << "/" << c.x << "/" << c.y;
        if (c.exists) {
            const QImage image = QImage::fromData(png, "PNG");
            EXPECT_EQ(image.size(), QSize(256, 256));
        }
    }
}

TEST(DemoTileTest, TheGridLinesShow) {
    // The whole world at zoom 0: the equator runs through the tile's middle row.
    const QImage world = QImage::fromData(render_demo_tile(0, 0, 0), "PNG");
    EXPECT_NE(world.pixelColor(10, 128), world.pixelColor(10, 100));
}

}  // namespace
}  // namespace tarvel::demotiles
