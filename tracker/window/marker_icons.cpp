#include "tracker/window/marker_icons.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include "support/console.h"
#include "tracker/window/kestrow_constants.h"

namespace tarvel::kestrow {

namespace {

QPixmap scaled_icon(const QImage& image, int size_px) {
    // Scaled for the screen's pixel density, so the icons stay sharp on high-DPI displays.
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    const int physical = int(size_px * ratio + 0.5);
    QPixmap icon = QPixmap::fromImage(
        image.convertToFormat(QImage::Format_ARGB32_Premultiplied)
            .scaled(physical, physical, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    icon.setDevicePixelRatio(ratio);
    return icon;
}

// A north-pointing arrow in `colour`, for an icon file that cannot be had.
QPixmap drawn_arrow(const QColor& colour, int size_px) {
    QImage image(96, 96, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(20, 20, 20), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(colour);
    painter.drawPolygon(QPolygonF({{48, 8}, {82, 86}, {48, 68}, {14, 86}}));
    painter.end();
    return scaled_icon(image, size_px);
}

QString find_file(const QStringList& folders, const QString& file_name) {
    for (const QString& folder : folders) {
        const QString path = QDir(folder).filePath(file_name);
        if (QFileInfo(path).isFile()) {
            return path;
        }
    }
    return {};
}

}  // namespace

QPixmap load_icon_file(const QStringList& folders, const QString& file_name, int size_px) {
    const QString path = find_file(folders, file_name);
    if (path.isEmpty()) {
        return {};
    }
    const QImage image(path);
    if (image.isNull()) {
        return {};
    }
    return scaled_icon(image, size_px);
}

MarkerIcons load_marker_icons(const QStringList& folders) {
    MarkerIcons icons;
    icons.aircraft_image = load_icon_file(folders, AIRCRAFT_ICON_FILE, AIRCRAFT_ICON_SIZE);
    if (icons.aircraft_image.isNull()) {
        console_line(std::string("Error: cannot read ") + AIRCRAFT_ICON_FILE +
                     "; the own aircraft is drawn as a plain arrow");
        icons.aircraft_image = drawn_arrow(QColor(0x1E, 0x5E, 0xD8), AIRCRAFT_ICON_SIZE);
    }
    icons.traffic_image = load_icon_file(folders, TRAFFIC_ICON_FILE, TRAFFIC_ICON_SIZE);
    if (icons.traffic_image.isNull()) {
        console_line(std::string("Error: cannot read ") + TRAFFIC_ICON_FILE +
                     "; traffic is drawn as plain arrows");
        icons.traffic_image = drawn_arrow(QColor(0xF2, 0xA3, 0x1B), TRAFFIC_ICON_SIZE);
    }
    icons.control_tower_image = load_icon_file(folders, CONTROL_TOWER_ICON_FILE, TRAFFIC_ICON_SIZE);
    if (icons.control_tower_image.isNull()) {
        icons.control_tower_image = icons.traffic_image.copy();
    }
    return icons;
}

QPixmap SelectedIconFile::load() {
    const QString path = find_file(folders_, SELECTED_TRAFFIC_ICON_FILE);
    if (path.isEmpty()) {
        path_.clear();
        icon_ = QPixmap();
        return icon_;
    }
    const QFileInfo info(path);
    if (path != path_ || info.lastModified() != modified_ || info.size() != size_ ||
        icon_.isNull()) {
        path_ = path;
        modified_ = info.lastModified();
        size_ = info.size();
        const QImage image(path);
        icon_ = image.isNull() ? QPixmap() : scaled_icon(image, TRAFFIC_ICON_SIZE);
    }
    return icon_;
}

}  // namespace tarvel::kestrow
