#include "tracker/map_view/label_typesetter.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

namespace tarvel::kestrow {
namespace {

// The quick way must measure a line as Qt's own layout does, or text boxes and culling go
// wrong; text it cannot set must still come out through the full layout.
TEST(LabelTypesetter, SetsLatinQuicklyAndEverythingElseInFull) {
    const QFont font;
    const LabelTypesetter typesetter(font);
    const QFontMetricsF metrics(font);
    struct Case {
        QString text;
        bool quick;
    };
    const Case cases[] = {
        {"7000 DLH4AB EDDF/EGLL 12NM FL350", true},
        {"ATC_EDDF_TOWER", true},
        {"364'", true},
        {QString::fromUtf8("Zürich Straße Ørland"), true},
        {QString::fromUtf8("Ⓣ* 7000 DLH4AB"), false},  // the target mark is no Latin letter
        {QString::fromUtf8("Москва"), false},
        {QString::fromUtf8("دبي"), false},
        {"tab\there", false},
        {"", true},
    };
    for (const Case& c : cases) {
        const LabelLine line = typesetter.set_line(c.text);
        EXPECT_EQ(line.quick, c.quick) << c.text.toStdString();
        EXPECT_NEAR(line.width_px, metrics.horizontalAdvance(c.text), 1.5) << c.text.toStdString();
    }
    EXPECT_DOUBLE_EQ(typesetter.line_height_px(), metrics.lineSpacing());
}

TEST(LabelTypesetter, DrawsBothWays) {
    const QFont font;
    const LabelTypesetter typesetter(font);
    for (const QString& text : {QString("FL350"), QString::fromUtf8("Москва")}) {
        QImage image(120, 30, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        typesetter.draw(painter, {2, 2}, typesetter.set_line(text));
        painter.end();
        int dark = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
            }
        }
        EXPECT_GT(dark, 10) << text.toStdString();
    }
}

}  // namespace
}  // namespace tarvel::kestrow
