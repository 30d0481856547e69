#pragma once

#include <QScrollArea>

namespace tarvel {

// Scroll units for one wheel event: -delta / 120 truncated toward zero, so one notch of a
// standard wheel (120) is one unit and a smaller delta scrolls nothing.
int wheel_scroll_units(int delta);

// A vertically scrolling column that always takes the full width of its view. The mouse wheel
// scrolls it when the pointer is over the column's background (frames and labels count as
// background) and leaves it alone over an input, so that a wheel turned while aiming at an
// entry does not move the entry away under the pointer. One unit is a tenth of the view's
// height.
class ScrollableColumn : public QScrollArea {
    Q_OBJECT
  public:
    // Takes `column` as the scrolled widget.
    explicit ScrollableColumn(QWidget* column, QWidget* parent = nullptr);

    // Pixels one scroll unit moves the column.
    int scroll_unit_px() const;

  protected:
    void wheelEvent(QWheelEvent* event) override;

  private:
    // True when the point (in view coordinates) is over an input inside the column.
    bool over_input(const QPoint& view_point) const;
};

}  // namespace tarvel
