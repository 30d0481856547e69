#include "tracker/map_view/label_typesetter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QVarLengthArray>

namespace tarvel::kestrow {

LabelTypesetter::LabelTypesetter(const QFont& font)
    : font_(font), raw_font_(QRawFont::fromFont(font)) {
    const QFontMetricsF metrics(font_);
    ascent_px_ = metrics.ascent();
    line_height_px_ = metrics.lineSpacing();
}

bool LabelTypesetter::quick_path_allowed(QStringView text) const {
    if (!raw_font_.isValid()) {
        return false;
    }
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Printable Basic Latin, Latin-1 and Latin Extended A/B set without shaping; the soft
        // hyphen and everything else (combining marks, other scripts) need the full layout.
        const bool latin = (u >= 0x20 && u <= 0x7E) || (u >= 0xA0 && u <= 0x24F && u != 0xAD);
        if (!latin) {
            return false;
        }
    }
    return true;
}

LabelLine LabelTypesetter::set_line(QStringView text) const {
    LabelLine line;
    if (text.isEmpty()) {
        line.quick = true;  // an empty line of a multi-line label: nothing to set or draw
        return line;
    }
    if (quick_path_allowed(text)) {
        const int count = int(text.size());
        QVarLengthArray<quint32, 64> indexes(count);
        int glyph_count = count;
        bool complete =
            raw_font_.glyphIndexesForChars(text.data(), count, indexes.data(), &glyph_count) &&
            glyph_count == count;
        for (int i = 0; complete && i < count; ++i) {
            complete = indexes[i] != 0;  // glyph 0: the font lacks the character
        }
        QVarLengthArray<QPointF, 64> advances(count);
        if (complete && raw_font_.advancesForGlyphIndexes(indexes.data(), advances.data(), count,
                                                          QRawFont::KernedAdvances)) {
            QList<quint32> glyph_list(indexes.begin(), indexes.end());
            QList<QPointF> positions;
            positions.reserve(count);
            double x = 0.0;
            for (int i = 0; i < count; ++i) {
                positions.append(QPointF(x, 0.0));
                x += advances[i].x();
            }
            line.glyphs.setRawFont(raw_font_);
            line.glyphs.setGlyphIndexes(glyph_list);
            line.glyphs.setPositions(positions);
            line.quick = true;
            line.width_px = x;
            return line;
        }
    }
    line.fallback = QStaticText(text.toString());
    line.fallback.setTextFormat(Qt::PlainText);
    line.fallback.prepare(QTransform(), font_);
    line.width_px = line.fallback.size().width();
    return line;
}

void LabelTypesetter::draw(QPainter& painter, QPointF top_left, const LabelLine& line) const {
    if (line.quick) {
        if (line.glyphs.isEmpty()) {
            return;
        }
        painter.drawGlyphRun(top_left + QPointF(0.0, ascent_px_), line.glyphs);
    } else {
        painter.drawStaticText(top_left, line.fallback);
    }
}

}  // namespace tarvel::kestrow
