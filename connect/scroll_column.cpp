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

bool ScrollableColumn::over_input(const QPoint& view_point) const {
    const QWidget* column = widget();
    if (!column) {
        return false;
    }
    const QWidget* under = column->childAt(column->mapFrom(viewport(), view_point));
    // Inputs take keyboard focus; frames, labels and indicator dots do not.
    return under && under->focusPolicy() != Qt::NoFocus;
}

void ScrollableColumn::wheelEvent(QWheelEvent* event) {
    event->accept();
    if (over_input(event->position().toPoint())) {
        return;
    }
    const int units = wheel_scroll_units(event->angleDelta().y());
    if (units != 0) {
        QScrollBar* bar = verticalScrollBar();
        bar->setValue(bar->value() + units * scroll_unit_px());
    }
}

}  // namespace tarvel
