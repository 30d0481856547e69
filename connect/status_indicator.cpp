#include "connect/status_indicator.h"

#include <QPainter>

namespace tarvel {

IndicatorLook server_indicator_look(bool connected) {
    if (connected) {
        return {"#00ff00", "#00aa00", "Connected"};
    }
    return {"#ff0000", "#aa0000", "Disconnected"};
}

IndicatorLook server_indicator_warning_look() {
    return {"#ffaa00", "#cc7a00", "Reports failing"};
}

IndicatorLook simulator_indicator_look(bool receiving) {
    if (receiving) {
        return {"#00ff00", "#00aa00", "Receiving data"};
    }
    return {"#888888", "#666666", "No data"};
}

StatusDot::StatusDot(QWidget* parent) : QWidget(parent) {
    setFixedSize(20, 20);
}

void StatusDot::set_colors(const QColor& fill, const QColor& outline) {
    fill_ = fill;
    outline_ = outline;
    update();
}

void StatusDot::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(outline_, 1.0));
    painter.setBrush(fill_);
    // The circle fills the box from (5, 5) to (15, 15), centred in the 20 pixel square.
    painter.drawEllipse(QRectF(5.0, 5.0, 10.0, 10.0));
}

}  // namespace tarvel
