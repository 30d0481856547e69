#include "tracker/map_view/hairline.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <vector>

namespace tarvel::kestrow {
namespace {

constexpr int SIDE = 80;

QImage blank() {
    QImage image(SIDE, SIDE, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

std::vector<QPoint> lit(const QImage& image) {
    std::vector<QPoint> pixels;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != 0) {
                pixels.push_back({x, y});
            }
        }
    }
    return pixels;
}

// Every pixel of `a` has one of `b` at most a pixel away.
bool near_all(const std::vector<QPoint>& a, const std::vector<QPoint>& b) {
    return std::all_of(a.begin(), a.end(), [&](QPoint p) {
        return std::any_of(b.begin(), b.end(), [&](QPoint q) {
            return std::abs(p.x() - q.x()) <= 1 && std::abs(p.y() - q.y()) <= 1;
        });
    });
}

TEST(Hairline, CoversThePixelsOfAPaintersOnePixelLine) {
    const std::vector<QPolygonF> lines{
        {{{5.3, 10.2}, {70.6, 30.9}}},                   // shallow
        {{{40.5, 75.5}, {30.2, 3.7}}},                   // steep, upwards
        {{{70.0, 70.0}, {10.0, 60.0}, {12.0, 5.0}}},     // backwards, then a corner
        {{{-30.0, 40.0}, {40.0, 40.0}, {120.0, 90.0}}},  // in from the left, out at the bottom
    };
    for (const QPolygonF& line : lines) {
        QImage ours = blank();
        HairlineCanvas(ours, qRgba(0, 0, 255, 255)).polyline(line.constData(), line.size());
        QImage painted = blank();
        QPainter painter(&painted);
        painter.setPen(QPen(QColor(0, 0, 255), 0.0));
        painter.drawPolyline(line);
        painter.end();
        const std::vector<QPoint> ours_lit = lit(ours);
        const std::vector<QPoint> painted_lit = lit(painted);
        EXPECT_TRUE(near_all(ours_lit, painted_lit)) << line.first().x();
        EXPECT_TRUE(near_all(painted_lit, ours_lit)) << line.first().x();
        EXPECT_NEAR(double(ours_lit.size()), double(painted_lit.size()), 3.0) << line.first().x();
    }
}

TEST(Hairline, BlendsEachPixelOnceAndKeepsOutOfTheImage) {
    QImage image = blank();
    HairlineCanvas canvas(image, qPremultiply(qRgba(200, 0, 0, 100)));
    // Joined segments, one of them almost a point, and lines that miss the image or reach
    // far beyond it.
    const QPolygonF line{{{10.0, 10.0}, {50.0, 20.0}, {50.2, 20.1}, {60.0, 70.0}}};
    canvas.polyline(line.constData(), line.size());
    const QPolygonF far{{{-1e9, 40.0}, {1e9, 40.0}}};
    canvas.polyline(far.constData(), far.size());
    const QPolygonF outside{{{-50.0, -50.0}, {-10.0, 200.0}, {500.0, 500.0}}};
    canvas.polyline(outside.constData(), outside.size());
    const QRgb once = qPremultiply(qRgba(200, 0, 0, 100));
    int lit_pixels = 0;
    for (int y = 0; y < SIDE; ++y) {
        for (int x = 0; x < SIDE; ++x) {
            const QRgb pixel = reinterpret_cast<const QRgb*>(image.constScanLine(y))[x];
            if (pixel == 0) {
                continue;
            }
            ++lit_pixels;
            if (y != 40) {
                EXPECT_EQ(pixel, once) << x << "," << y;
            }
        }
    }
    EXPECT_GT(lit_pixels, SIDE + 40);
    for (int x = 0; x < SIDE; ++x) {
        EXPECT_NE(image.pixel(x, 40), 0u) << "the long line crosses the whole image, " << x;
    }
}

}  // namespace
}  // namespace tarvel::kestrow
