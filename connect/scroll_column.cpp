#include "connect/scroll_column.h"

#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

namespace tarvel {

int wheel_scroll_units(int delta) {
    // Integer division truncates toward zero, as the rule wants for both directions.
    return -delta / 120;
}

ScrollableColumn::ScrollableColumn(QWidget* column, QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidget(column);
}

int ScrollableColumn::scroll_unit_px() const {
    return std::max(1, viewport()->height() / 10);
}

QSize ScrollableColumn::minimumSizeHint() const {
    const QSize area = QScrollArea::minimumSizeHint();
    const QWidget* column = widget();
    if (!column) {
        return area;
    }
    return {column->minimumSizeHint().width() + verticalScrollBar()->sizeHint().width(),
            area.height()};
}

void ScrollableColumn::wheelEvent(QWheelEvent* event) {
    // Only what the widget under the pointer left alone arrives here: an input that uses the
    // wheel has taken it already.
    event->accept();
    const int units = wheel_scroll_units(event->angleDelta().y());
    if (units != 0) {
        QScrollBar* bar = verticalScrollBar();
        bar->setValue(bar->value() + units * scroll_unit_px());
    }
}

}  // namespace tarvel
