#include "tracker/map_view/icon_rotation.h"

#include <QPainter>

#include <cmath>

namespace tarvel::kestrow {

QPixmap rotate_icon(const QPixmap& icon, double angle_deg) {
    if (icon.isNull() || !std::isfinite(angle_deg)) {
        return icon;
    }
    QPixmap turned(icon.size());
    turned.setDevicePixelRatio(icon.devicePixelRatio());
    turned.fill(Qt::transparent);
    QPainter painter(&turned);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    const QSizeF size = icon.deviceIndependentSize();
    painter.translate(size.width() / 2.0, size.height() / 2.0);
    painter.rotate(angle_deg);  // Qt's y axis points down, so positive angles turn clockwise
    painter.drawPixmap(QPointF(-size.width() / 2.0, -size.height() / 2.0), icon);
    return turned;
}

QPixmap RotatedIconCache::rotated(const QPixmap& icon, double angle_deg) {
    if (icon.isNull() || !std::isfinite(angle_deg)) {
        return icon;
    }
    int whole = int(std::lround(std::fmod(angle_deg, 360.0)));
    whole = ((whole % 360) + 360) % 360;
    if (whole == 0) {
        return icon;
    }
    const Key key{icon.cacheKey(), whole};
    if (const QPixmap* hit = cache_.object(key)) {
        return *hit;
    }
    QPixmap turned = rotate_icon(icon, whole);
    cache_.insert(key, new QPixmap(turned));
    return turned;
}

}  // namespace tarvel::kestrow
