#include "tools/icongen/icon_drawings.h"

#include <QPainter>
#include <QPainterPath>

namespace tarvel::icongen {

namespace {

// Both colours of an outline: a light halo so the symbol reads on dark tiles (satellite,
// dark basemaps), and a thin dark edge inside it for light ones.
const QColor HALO{255, 255, 255, 230};
const QColor EDGE{0x1A, 0x1A, 0x1A};

QImage blank() {
    QImage image(ICON_SIZE_PX, ICON_SIZE_PX, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

// A swept-wing jet in a 48 x 48 box, nose at the top, symmetric about x = 24.
QPainterPath jet_outline() {
    // The right half from nose to tail; the left half mirrors it.
    const QPointF right[] = {
        {24.0, 3.0},                 // nose
        {26.0, 6.5},  {26.8, 11.0},  // cockpit and forward fuselage
        {26.8, 17.0},                // wing root, leading edge
        {43.5, 27.0}, {43.5, 30.5},  // wing tip
        {26.8, 25.5},                // wing root, trailing edge
        {26.0, 35.5},                // rear fuselage
        {33.0, 40.5}, {33.0, 43.0},  // tailplane tip
        {25.0, 41.5}, {24.0, 45.0},  // tail cone
    };
    QPainterPath path(right[0]);
    for (std::size_t i = 1; i < std::size(right); ++i) {
        path.lineTo(right[i]);
    }
    for (std::size_t i = std::size(right) - 1; i-- > 1;) {
        path.lineTo(48.0 - right[i].x(), right[i].y());
    }
    path.closeSubpath();
    return path;
}

void draw_outlined(QPainter& painter, const QPainterPath& shape, const QColor& fill) {
    painter.strokePath(shape, QPen(HALO, 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.fillPath(shape, fill);
    painter.strokePath(shape, QPen(EDGE, 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

QImage jet(const QColor& fill) {
    QImage image = blank();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    draw_outlined(painter, jet_outline(), fill);
    // A light stripe along the fuselage shows the nose at a glance, even at 24 pixels.
    painter.setPen(QPen(fill.lighter(170), 1.6, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(24.0, 7.5), QPointF(24.0, 20.0));
    return image;
}

}  // namespace

QImage draw_aircraft_icon() {
    return jet(QColor(0x15, 0x65, 0xC0));
}

QImage draw_traffic_icon() {
    return jet(QColor(0xF5, 0xA6, 0x23));
}

QImage draw_selected_traffic_icon() {
    const QColor raspberry(0xE0, 0x11, 0x5F);
    QImage image = blank();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(24.0, 24.0);
    painter.setBrush(QColor(raspberry.red(), raspberry.green(), raspberry.blue(), 45));
    painter.setPen(QPen(HALO, 4.0));
    painter.drawEllipse(centre, 21.5, 21.5);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(raspberry, 2.2));
    painter.drawEllipse(centre, 21.5, 21.5);
    // The jet a little smaller, so that the ring stays clear of its wing tips.
    painter.translate(centre);
    painter.scale(0.82, 0.82);
    painter.translate(-centre);
    draw_outlined(painter, jet_outline(), raspberry);
    painter.setPen(QPen(raspberry.lighter(170), 1.6, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(24.0, 7.5), QPointF(24.0, 20.0));
    return image;
}

QImage draw_control_tower_icon() {
    QImage image = blank();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    QPainterPath shaft;
    shaft.moveTo(20.5, 24.0);
    shaft.lineTo(27.5, 24.0);
    shaft.lineTo(30.5, 44.0);
    shaft.lineTo(17.5, 44.0);
    shaft.closeSubpath();
    draw_outlined(painter, shaft, QColor(0x6B, 0x72, 0x7D));

    // The cab: wider at the top, as its windows lean outwards.
    QPainterPath cab;
    cab.moveTo(12.0, 13.0);
    cab.lineTo(36.0, 13.0);
    cab.lineTo(32.0, 24.5);
    cab.lineTo(16.0, 24.5);
    cab.closeSubpath();
    draw_outlined(painter, cab, QColor(0x2E, 0x7D, 0x32));

    QPainterPath windows;
    windows.moveTo(14.6, 15.5);
    windows.lineTo(33.4, 15.5);
    windows.lineTo(31.6, 20.5);
    windows.lineTo(16.4, 20.5);
    windows.closeSubpath();
    painter.fillPath(windows, QColor(0xC8, 0xEC, 0xFF));
    painter.setPen(QPen(QColor(0x2E, 0x7D, 0x32), 1.2));
    for (double x : {20.0, 24.0, 28.0}) {
        painter.drawLine(QPointF(x, 15.5), QPointF(x, 20.5));
    }

    QPainterPath roof;
    roof.moveTo(13.0, 13.0);
    roof.lineTo(35.0, 13.0);
    roof.lineTo(30.0, 8.5);
    roof.lineTo(18.0, 8.5);
    roof.closeSubpath();
    draw_outlined(painter, roof, QColor(0x3A, 0x3F, 0x47));

    // Antenna with its beacon.
    painter.setPen(QPen(HALO, 3.0, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(24.0, 8.5), QPointF(24.0, 4.0));
    painter.setPen(QPen(EDGE, 1.2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(24.0, 8.5), QPointF(24.0, 4.0));
    painter.setPen(QPen(HALO, 1.0));
    painter.setBrush(QColor(0xE5, 0x39, 0x35));
    painter.drawEllipse(QPointF(24.0, 3.5), 2.0, 2.0);
    return image;
}

std::vector<NamedIcon> draw_all_icons() {
    return {
        {"aircraft_icon.png", draw_aircraft_icon()},
        {"traffic_icon.png", draw_traffic_icon()},
        {"control_tower.png", draw_control_tower_icon()},
        {"selected_traffic.png", draw_selected_traffic_icon()},
    };
}

}  // namespace tarvel::icongen
