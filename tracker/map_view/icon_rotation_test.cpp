#include "tracker/map_view/icon_rotation.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace tarvel::kestrow {
namespace {

// A 24-pixel icon that is empty but for a red block at the top centre (the "nose").
QPixmap nose_up_icon(double device_pixel_ratio = 1.0) {
    const int side = int(24 * device_pixel_ratio);
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter(&image).fillRect(QRectF(side * 0.4, 0, side * 0.2, side * 0.25), Qt::red);
    QPixmap icon = QPixmap::fromImage(image);
    icon.setDevicePixelRatio(device_pixel_ratio);
    return icon;
}

QColor at(const QPixmap& pixmap, double fx, double fy) {
    const QImage image = pixmap.toImage();
    return image.pixelColor(int(fx * image.width()), int(fy * image.height()));
}

TEST(IconRotation, TurnsClockwiseKeepingSizeAndPixelDensity) {
    struct Case {
        double angle_deg;
        double fx, fy;  // where the nose must be afterwards, as a fraction of the side
    };
    const Case cases[] = {{0, 0.5, 0.1}, {90, 0.9, 0.5}, {180, 0.5, 0.9}, {270, 0.1, 0.5}};
    for (double dpr : {1.0, 2.0}) {
        const QPixmap icon = nose_up_icon(dpr);
        for (const Case& c : cases) {
            const QPixmap turned = rotate_icon(icon, c.angle_deg);
            EXPECT_EQ(turned.size(), icon.size());
            EXPECT_EQ(turned.devicePixelRatio(), dpr);
            EXPECT_GT(at(turned, c.fx, c.fy).red(), 200) << c.angle_deg << " at " << dpr;
            EXPECT_EQ(at(turned, 0.5, 0.5).alpha(), 0);  // the middle stays see-through
        }
    }
}

TEST(IconRotation, CacheSharesTurnsPerIconAndWholeDegree) {
    RotatedIconCache cache;
    const QPixmap icon = nose_up_icon();
    const QPixmap a = cache.rotated(icon, 45.2);
    const QPixmap b = cache.rotated(icon, 44.8);
    EXPECT_EQ(a.cacheKey(), b.cacheKey());
    EXPECT_NE(cache.rotated(icon, 46.0).cacheKey(), a.cacheKey());
    EXPECT_EQ(cache.rotated(icon, 405.0).cacheKey(), a.cacheKey());  // 405 is 45 again
    EXPECT_EQ(cache.rotated(icon, -315.0).cacheKey(), a.cacheKey());
    EXPECT_EQ(cache.rotated(icon, 0.0).cacheKey(), icon.cacheKey());
    EXPECT_EQ(cache.rotated(icon, 360.0).cacheKey(), icon.cacheKey());
    EXPECT_EQ(cache.rotated(icon, NAN).cacheKey(), icon.cacheKey());
    const QPixmap other = nose_up_icon();
    EXPECT_NE(cache.rotated(other, 45.0).cacheKey(), a.cacheKey());
    EXPECT_TRUE(cache.rotated(QPixmap(), 30.0).isNull());
}

}  // namespace
}  // namespace tarvel::kestrow
