#include "tracker/map_view/builtin_basemap.h"

#include <QFile>
#include <QList>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tarvel::kestrow {

namespace {

constexpr char MAGIC[] = "TVBASEMAP";
constexpr int FORMAT = 1;
// Zoom from which the finer level is drawn.
constexpr int FINE_LEVEL_FROM_ZOOM = 4;

// Reads the file's numbers, remembering when it ran past the end.
class Reader {
  public:
    explicit Reader(QByteArrayView bytes) : bytes_(bytes) {}
    bool ok() const { return ok_; }
    std::uint8_t u8() {
        if (at_ >= bytes_.size()) {
            ok_ = false;
            return 0;
        }
        return std::uint8_t(bytes_[at_++]);
    }
    std::uint64_t varint() {
        std::uint64_t value = 0;
        for (int shift = 0; shift < 64 && ok_; shift += 7) {
            const std::uint8_t byte = u8();
            value |= std::uint64_t(byte & 0x7F) << shift;
            if ((byte & 0x80) == 0) {
                return value;
            }
        }
        ok_ = false;
        return 0;
    }
    std::int64_t zigzag() {
        const std::uint64_t raw = varint();
        return std::int64_t(raw >> 1) ^ -std::int64_t(raw & 1);
    }
    double f64() {
        if (at_ + 8 > bytes_.size()) {
            ok_ = false;
            return 0.0;
        }
        double value = 0.0;
        std::memcpy(&value, bytes_.data() + at_, 8);
        at_ += 8;
        return value;
    }
    // A count that the remaining bytes could hold at all (each item takes one byte at least).
    std::size_t count() {
        const std::uint64_t n = varint();
        if (n > std::uint64_t(bytes_.size() - at_)) {
            ok_ = false;
            return 0;
        }
        return std::size_t(n);
    }

  private:
    QByteArrayView bytes_;
    qsizetype at_ = 0;
    bool ok_ = true;
};

struct Transform {
    double sx, sy, tx, ty;
};

BasemapLine read_line(Reader& in, const Transform& t) {
    BasemapLine line;
    const std::size_t n = in.count();
    line.points.reserve(n);
    std::int64_t x = 0;
    std::int64_t y = 0;
    for (std::size_t i = 0; i < n && in.ok(); ++i) {
        x += in.zigzag();
        y += in.zigzag();
        line.points.push_back(lat_lon_to_unit({t.ty + double(y) * t.sy, t.tx + double(x) * t.sx}));
    }
    // A line that crosses the 180th meridian is kept in one piece, running past the world's
    // edge (the tiles near the edge draw it shifted by a world); a ring around a pole, which
    // would not close that way, is left as it is.
    std::vector<QPointF> unwrapped = line.points;
    double shift = 0.0;
    for (std::size_t i = 1; i < unwrapped.size(); ++i) {
        const double jump = line.points[i].x() - line.points[i - 1].x();
        if (jump > 0.5) {
            shift -= 1.0;
        } else if (jump < -0.5) {
            shift += 1.0;
        }
        unwrapped[i].rx() += shift;
    }
    if (shift == 0.0 || line.points.front() != line.points.back()) {
        line.points = std::move(unwrapped);
    }
    if (!line.points.empty()) {
        double min_x = line.points.front().x(), max_x = min_x;
        double min_y = line.points.front().y(), max_y = min_y;
        for (const QPointF& p : line.points) {
            min_x = std::min(min_x, p.x());
            max_x = std::max(max_x, p.x());
            min_y = std::min(min_y, p.y());
            max_y = std::max(max_y, p.y());
        }
        line.bounds = QRectF(QPointF(min_x, min_y), QPointF(max_x, max_y));
    }
    return line;
}

void add_to_path(QPainterPath& path, const BasemapLine& line, double scale, QPointF offset) {
    if (line.points.empty()) {
        return;
    }
    path.moveTo(line.points.front() * scale - offset);
    for (std::size_t i = 1; i < line.points.size(); ++i) {
        path.lineTo(line.points[i] * scale - offset);
    }
}

}  // namespace

std::optional<BuiltinBasemap> BuiltinBasemap::parse(QByteArrayView bytes) {
    const qsizetype magic_size = qsizetype(std::strlen(MAGIC));
    if (bytes.size() < magic_size + 2 || std::memcmp(bytes.data(), MAGIC, magic_size) != 0) {
        return std::nullopt;
    }
    Reader in(bytes.sliced(magic_size));
    if (in.u8() != FORMAT) {
        return std::nullopt;
    }
    BuiltinBasemap map;
    const int level_count = in.u8();
    for (int l = 0; l < level_count && in.ok(); ++l) {
        Level level;
        level.scale = in.u8();
        level.scale |= int(in.u8()) << 8;
        Transform t{};
        t.sx = in.f64();
        t.sy = in.f64();
        t.tx = in.f64();
        t.ty = in.f64();
        const std::size_t polygons = in.count();
        for (std::size_t p = 0; p < polygons && in.ok(); ++p) {
            std::vector<BasemapLine> rings;
            const std::size_t ring_count = in.count();
            for (std::size_t r = 0; r < ring_count && in.ok(); ++r) {
                rings.push_back(read_line(in, t));
            }
            level.land.push_back(std::move(rings));
        }
        const std::size_t borders = in.count();
        for (std::size_t b = 0; b < borders && in.ok(); ++b) {
            level.borders.push_back(read_line(in, t));
        }
        map.levels_.push_back(std::move(level));
    }
    if (!in.ok()) {
        return std::nullopt;
    }
    // Coarse first.
    std::sort(map.levels_.begin(), map.levels_.end(),
              [](const Level& a, const Level& b) { return a.scale > b.scale; });
    return map;
}

void BuiltinBasemap::add_airports_csv(QByteArrayView csv) {
    const QList<QByteArray> lines = csv.toByteArray().split('\n');
    for (const QByteArray& raw : lines) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty() || line.startsWith('#') || line.startsWith("icao_code")) {
            continue;
        }
        const QList<QByteArray> fields = line.split(',');
        if (fields.size() < 7) {
            continue;
        }
        bool lat_ok = false;
        bool lon_ok = false;
        const double lat = fields[5].toDouble(&lat_ok);
        const double lon = fields[6].toDouble(&lon_ok);
        const QString code = QString::fromUtf8(fields[0]).trimmed().toUpper();
        if (!lat_ok || !lon_ok || code.isEmpty() || std::abs(lat) > 90.0 || std::abs(lon) > 180.0) {
            continue;
        }
        airports_.push_back({code, {lat, lon}, lat_lon_to_unit({lat, lon})});
    }
}

const BuiltinBasemap::Level* BuiltinBasemap::level_for_zoom(int zoom) const {
    if (levels_.empty()) {
        return nullptr;
    }
    return zoom >= FINE_LEVEL_FROM_ZOOM ? &levels_.back() : &levels_.front();
}

QImage BuiltinBasemap::render_tile(const TileId& tile, int size_px) const {
    QImage image(size_px, size_px, QImage::Format_RGB32);
    image.fill(BASEMAP_WATER_COLOR);
    const Level* level = level_for_zoom(tile.z);
    if (!level) {
        return image;
    }
    const double n = tiles_per_side(tile.z);
    const double scale = n * size_px;  // unit coordinates to tile pixels
    const QPointF offset(tile.x * double(size_px), tile.y * double(size_px));
    // A margin of a pixel or two, so that strokes along the tile's edge are drawn on both
    // tiles that share it.
    const double margin = 2.0 / scale;
    const QRectF area(tile.x / n - margin, tile.y / n - margin, 1.0 / n + 2 * margin,
                      1.0 / n + 2 * margin);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath land;
    land.setFillRule(Qt::OddEvenFill);
    // Lines that run past the world's edge are drawn again one world over.
    auto world_shifts = [&](const QRectF& bounds, auto&& draw) {
        const QRectF reach = bounds.adjusted(-margin, -margin, margin, margin);
        for (const double shift : {0.0, -1.0, 1.0}) {
            if (reach.translated(shift, 0.0).intersects(area)) {
                draw(offset - QPointF(shift * scale, 0.0));
            }
        }
    };
    for (const std::vector<BasemapLine>& polygon : level->land) {
        if (polygon.empty()) {
            continue;
        }
        world_shifts(polygon.front().bounds, [&](QPointF shifted) {
            for (const BasemapLine& ring : polygon) {
                add_to_path(land, ring, scale, shifted);
                land.closeSubpath();
            }
        });
    }
    painter.fillPath(land, BASEMAP_LAND_COLOR);
    const double coast_px = tile.z >= 6 ? 1.2 : 0.9;
    painter.strokePath(land, QPen(BASEMAP_COAST_COLOR, coast_px));

    QPainterPath borders;
    for (const BasemapLine& border : level->borders) {
        world_shifts(border.bounds,
                     [&](QPointF shifted) { add_to_path(borders, border, scale, shifted); });
    }
    QPen border_pen(BASEMAP_BORDER_COLOR, tile.z >= 6 ? 1.3 : 0.9);
    border_pen.setDashPattern({4.0, 2.0});
    painter.strokePath(borders, border_pen);
    return image;
}

const BuiltinBasemap& BuiltinBasemap::shipped() {
    static const BuiltinBasemap map = [] {
        BuiltinBasemap made;
        QFile data(":/map_view/basemap.bin");
        if (data.open(QIODevice::ReadOnly)) {
            if (std::optional<BuiltinBasemap> parsed = parse(data.readAll())) {
                made = std::move(*parsed);
            }
        }
        QFile airports(":/map_view/airports.csv");
        if (airports.open(QIODevice::ReadOnly)) {
            made.add_airports_csv(airports.readAll());
        }
        return made;
    }();
    return map;
}

}  // namespace tarvel::kestrow
