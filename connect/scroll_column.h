#pragma once

#include <QScrollArea>

namespace tarvel {

// Scroll units for one wheel event: -delta / 120 truncated toward zero, so one notch of a
// standard wheel (120) is one unit and a smaller delta scrolls nothing.
int wheel_scroll_units(int delta);

// A vertically scrolling column that always takes the full width of its view and is never
// narrower than the column needs, so nothing in it is cut at the side. The mouse wheel scrolls
// it wherever the pointer is over the column (labels, frames, entries, buttons), except over an
// input that uses the wheel itself, which keeps it. One unit is a tenth of the view's height.
class ScrollableColumn : public QScrollArea {
    Q_OBJECT
  public:
    // Takes `column` as the scrolled widget.
    explicit ScrollableColumn(QWidget* column, QWidget* parent = nullptr);

    // Pixels one scroll unit moves the column.
    int scroll_unit_px() const;

    QSize minimumSizeHint() const override;

  protected:
    void wheelEvent(QWheelEvent* event) override;
};

}  // namespace tarvel
