#include "tracker/window/panel_separator.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include "tracker/window/kestrow_constants.h"

namespace tarvel::kestrow {

PanelSeparator::PanelSeparator(QWidget* parent) : QWidget(parent) {
    setFixedWidth(PANEL_SEPARATOR_WIDTH);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    setCursor(Qt::SizeHorCursor);
}

void PanelSeparator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Mid));
    // A short grip in the middle shows that the strip can be dragged.
    const int grip = std::min(40, height() / 4);
    painter.fillRect(QRect(1, (height() - grip) / 2, width() - 2, grip),
                     palette().color(QPalette::Dark));
}

void PanelSeparator::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && on_press) {
        on_press();
    }
}

void PanelSeparator::mouseMoveEvent(QMouseEvent* event) {
    if ((event->buttons() & Qt::LeftButton) && on_drag) {
        on_drag(event->globalPosition().toPoint());
    }
}

void PanelSeparator::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && on_release) {
        on_release();
    }
}

}  // namespace tarvel::kestrow
