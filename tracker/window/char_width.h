#pragma once

#include <QFontMetrics>
#include <QWidget>

namespace tarvel::kestrow {

// Width of `chars` average characters ("0") of the widget's font: the map's entry, drop-down,
// label and button widths are given in characters.
inline int chars_width(const QWidget* widget, int chars) {
    return QFontMetrics(widget->font()).horizontalAdvance(QLatin1Char('0')) * chars;
}

}  // namespace tarvel::kestrow
