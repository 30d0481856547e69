#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QRawFont>
#include <QStaticText>
#include <QStringView>

class QPainter;

namespace tarvel::kestrow {

// One laid-out line of a marker label, ready to draw again and again.
struct LabelLine {
    QGlyphRun glyphs;      // the quick way (see LabelTypesetter)
    QStaticText fallback;  // Qt's full text layout, for text the quick way cannot set
    bool quick = false;
    double width_px = 0.0;
};

// Sets the lines of marker labels in one font. Labels in Latin script are set straight from
// the font's character map with kerned advances: about a tenth of the cost of Qt's full text
// layout, which matters when a refresh relabels two thousand aircraft at once. Text in other
// scripts, or with characters the font lacks, goes through the full layout (QStaticText) and
// gets shaping and font fallback. User-interface thread only.
class LabelTypesetter {
  public:
    explicit LabelTypesetter(const QFont& font);

    LabelLine set_line(QStringView text) const;
    // Draws a line whose top-left corner is at `top_left`; the painter's font must be this
    // typesetter's font and its pen the text colour.
    void draw(QPainter& painter, QPointF top_left, const LabelLine& line) const;

    const QFont& font() const { return font_; }
    double line_height_px() const { return line_height_px_; }

  private:
    bool quick_path_allowed(QStringView text) const;

    QFont font_;
    QRawFont raw_font_;
    double ascent_px_ = 0.0;
    double line_height_px_ = 0.0;
};

}  // namespace tarvel::kestrow
