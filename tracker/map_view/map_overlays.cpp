#include "tracker/map_view/map_overlays.h"

#include "tracker/map_view/builtin_basemap.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tarvel::kestrow {

namespace {

constexpr double EDGE_PX = 6.0;
constexpr double PAD_PX = 4.0;
constexpr double EARTH_CIRCUMFERENCE_NM = 21'600.0;  // 360 degrees of 60 NM
const QColor PANEL_COLOR{255, 255, 255, 215};
const QColor INK_COLOR{0x20, 0x20, 0x20};
const QColor LINK_COLOR{0x10, 0x4E, 0x9C};

}  // namespace

double nm_per_px(const MapViewport& viewport) {
    const LatLon centre = unit_to_lat_lon(viewport.centre_unit);
    return EARTH_CIRCUMFERENCE_NM * std::cos(centre.lat_deg * M_PI / 180.0) / viewport.world_px;
}

ScaleBar scale_bar_for(double nm_per_px_value, double max_px) {
    if (!(nm_per_px_value > 0.0) || !(max_px > 0.0)) {
        return {};
    }
    const double max_nm = nm_per_px_value * max_px;
    double power = std::pow(10.0, std::floor(std::log10(max_nm)));
    double best = power;
    for (const double step : {1.0, 2.0, 5.0}) {
        if (step * power <= max_nm) {
            best = step * power;
        }
    }
    return {best, best / nm_per_px_value};
}

QString scale_bar_text(double distance_nm) {
    return QString::number(distance_nm, 'g', 6) + " NM";
}

QRectF paint_scale_and_zoom(QPainter& painter, const MapViewport& viewport, const QFont& font) {
    const QFontMetricsF metrics(font);
    const ScaleBar bar = scale_bar_for(nm_per_px(viewport), 110.0);
    const QString scale_text = scale_bar_text(bar.distance_nm);
    const QString zoom_text = QString("Zoom %1").arg(viewport.zoom);
    const double text_h = metrics.height();
    const double width = PAD_PX + bar.length_px + PAD_PX + metrics.horizontalAdvance(scale_text) +
                         3 * PAD_PX + metrics.horizontalAdvance(zoom_text) + PAD_PX;
    const double height = text_h + 2 * PAD_PX;
    const QRectF box(EDGE_PX, viewport.size_px.height() - EDGE_PX - height, width, height);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(box, PANEL_COLOR);
    painter.setFont(font);
    painter.setPen(QPen(INK_COLOR, 2.0));
    const double base_y = box.bottom() - PAD_PX - 2.0;
    const double x0 = box.left() + PAD_PX;
    painter.drawLine(QPointF(x0, base_y), QPointF(x0 + bar.length_px, base_y));
    painter.drawLine(QPointF(x0, base_y), QPointF(x0, base_y - 6.0));
    painter.drawLine(QPointF(x0 + bar.length_px, base_y),
                     QPointF(x0 + bar.length_px, base_y - 6.0));
    const double text_x = x0 + bar.length_px + PAD_PX;
    const QRectF text_box(text_x, box.top() + PAD_PX, box.right() - text_x - PAD_PX, text_h);
    painter.drawText(text_box, Qt::AlignLeft | Qt::AlignVCenter, scale_text);
    painter.drawText(text_box, Qt::AlignRight | Qt::AlignVCenter, zoom_text);
    painter.restore();
    return box;
}

QRectF paint_attribution(QPainter& painter, const MapViewport& viewport, const QFont& font,
                         const std::vector<AttributionPart>& parts, std::vector<DrawnLink>& links,
                         double reserved_left_px) {
    links.clear();
    if (parts.empty()) {
        return {};
    }
    QFont small = font;
    small.setPointSizeF(std::max(7.0, font.pointSizeF() * 0.85));
    const QFontMetricsF metrics(small);
    // Words of plain text may wrap; a link is kept whole. Long source lists (Esri's) take two
    // or three lines in a narrow map rather than being cut.
    struct Token {
        QString text;
        QUrl link;
        double width = 0.0;
    };
    std::vector<Token> tokens;
    for (const AttributionPart& part : parts) {
        if (!part.link.isEmpty()) {
            tokens.push_back({part.text, part.link, metrics.horizontalAdvance(part.text)});
            continue;
        }
        qsizetype from = 0;
        while (from < part.text.size()) {
            qsizetype to = part.text.indexOf(' ', from);
            to = to < 0 ? part.text.size() : to + 1;
            const QString word = part.text.mid(from, to - from);
            tokens.push_back({word, {}, metrics.horizontalAdvance(word)});
            from = to;
        }
    }
    const double max_w =
        std::max(80.0, viewport.size_px.width() - reserved_left_px - 2 * EDGE_PX - 2 * PAD_PX);
    std::vector<std::vector<const Token*>> lines(1);
    std::vector<double> widths(1, 0.0);
    for (const Token& token : tokens) {
        if (widths.back() > 0.0 && widths.back() + token.width > max_w) {
            lines.emplace_back();
            widths.push_back(0.0);
            if (token.link.isEmpty() && token.text.trimmed().isEmpty()) {
                continue;  // no blank at the start of a line
            }
        }
        lines.back().push_back(&token);
        widths.back() += token.width;
    }
    const double line_h = metrics.height();
    const double width =
        std::min(max_w, *std::max_element(widths.begin(), widths.end())) + 2 * PAD_PX;
    const double height = line_h * double(lines.size()) + 2;
    const QRectF box(viewport.size_px.width() - EDGE_PX - width,
                     viewport.size_px.height() - EDGE_PX - height, width, height);

    painter.save();
    painter.fillRect(box, PANEL_COLOR);
    painter.setClipRect(box);
    QFont underlined = small;
    underlined.setUnderline(true);
    for (std::size_t l = 0; l < lines.size(); ++l) {
        double x = box.right() - PAD_PX - widths[l];  // each line flush right
        const double y = box.top() + 1 + line_h * double(l);
        for (const Token* token : lines[l]) {
            const QRectF token_box(x, y, token->width, line_h);
            const bool link = !token->link.isEmpty();
            painter.setFont(link ? underlined : small);
            painter.setPen(link ? LINK_COLOR : INK_COLOR);
            painter.drawText(token_box, Qt::AlignLeft | Qt::AlignVCenter, token->text);
            if (link) {
                links.push_back({token_box.intersected(box), token->link});
            }
            x += token->width;
        }
    }
    painter.restore();
    return box;
}

QRectF paint_notice(QPainter& painter, const MapViewport& viewport, const QFont& font,
                    const QString& text, double top_px, bool alert) {
    QFont face = font;
    face.setBold(alert);
    const QFontMetricsF metrics(face);
    const double width = metrics.horizontalAdvance(text) + 4 * PAD_PX;
    const double height = metrics.height() + 2 * PAD_PX;
    const QRectF box((viewport.size_px.width() - width) / 2.0, top_px + EDGE_PX, width, height);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (alert) {
        painter.setPen(QPen(QColor(0x8E, 0x00, 0x00), 1.0));
        painter.setBrush(QColor(0xD3, 0x2F, 0x2F, 240));
    } else {
        painter.setPen(QPen(QColor(0x9A, 0x6A, 0x00), 1.0));
        painter.setBrush(QColor(0xFF, 0xF4, 0xD6, 235));
    }
    painter.drawRoundedRect(box, 4, 4);
    painter.setFont(face);
    painter.setPen(alert ? QColor(Qt::white) : INK_COLOR);
    painter.drawText(box, Qt::AlignCenter, text);
    painter.restore();
    return box;
}

void paint_airports(QPainter& painter, const MapViewport& viewport, const QFont& font,
                    const std::vector<BasemapAirport>& airports) {
    const QRectF view = viewport.rect().adjusted(-40, -20, 20, 20);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    QFont bold = font;
    bold.setBold(true);
    painter.setFont(bold);
    const QFontMetricsF metrics(bold);
    const QColor ink(0x5A, 0x3D, 0x8A);
    for (const BasemapAirport& airport : airports) {
        const QPointF at = viewport.unit_to_screen(airport.unit);
        if (!view.contains(at)) {
            continue;
        }
        painter.setPen(QPen(ink, 2.0));
        painter.setBrush(Qt::white);
        painter.drawEllipse(at, 5.0, 5.0);
        painter.drawLine(at + QPointF(-3.0, 0.0), at + QPointF(3.0, 0.0));
        painter.setPen(ink);
        painter.drawText(QPointF(at.x() - metrics.horizontalAdvance(airport.code) / 2.0,
                                 at.y() + 7.0 + metrics.ascent()),
                         airport.code);
    }
    painter.restore();
}

}  // namespace tarvel::kestrow
