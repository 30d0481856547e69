#include "tracker/window/kml_route.h"

#include <QFile>
#include <QXmlStreamReader>

#include <cmath>
#include <optional>

#include "tracker/window/stripe_settings.h"

namespace tarvel::kestrow {

namespace {

constexpr qint64 CHUNK_BYTES = 64 * 1024;

bool is_kml(const QXmlStreamReader& xml, QLatin1StringView name) {
    return xml.namespaceUri() == QLatin1StringView(KML_NAMESPACE) && xml.name() == name;
}

// Appends the "lon,lat[,alt]" tuples of one coordinates text; false when a number does not
// read or lies off the earth.
bool append_coordinates(const QString& text, std::vector<GeoPoint>& out) {
    const QStringList tuples = text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& tuple : tuples) {
        const QStringList parts = tuple.split(QLatin1Char(','));
        if (parts.size() < 2) {
            continue;
        }
        const std::optional<double> lon = read_number(parts[0].toStdString());
        const std::optional<double> lat = read_number(parts[1].toStdString());
        if (!lon || !lat || !std::isfinite(*lon) || !std::isfinite(*lat) || std::abs(*lat) > 90.0 ||
            std::abs(*lon) > 180.0) {
            return false;
        }
        out.push_back(GeoPoint{*lat, *lon});
    }
    return true;
}

// Walks the document; false on any fault.
bool read_route(const QByteArray& data, const std::atomic<bool>* cancel,
                std::vector<GeoPoint>& out) {
    QXmlStreamReader xml(data);
    // Where the walk stands: whether each open element is a KML LineString, and the text of
    // a coordinates element being read.
    std::vector<bool> line_string_stack;
    std::optional<QString> coordinates;
    int coordinates_depth = -1;
    bool root_closed = false;
    unsigned tokens = 0;

    for (;;) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if ((++tokens & 0xFFF) == 0 && cancel && cancel->load()) {
            return false;
        }
        if (token == QXmlStreamReader::Invalid) {
            // Trailing white space after the root element may end the data early.
            return root_closed && xml.error() == QXmlStreamReader::PrematureEndOfDocumentError;
        }
        switch (token) {
            case QXmlStreamReader::DTD:
                // Entities are where expansion bombs and outside references live.
                if (!xml.entityDeclarations().isEmpty()) {
                    return false;
                }
                break;
            case QXmlStreamReader::EntityReference:
                return false;
            case QXmlStreamReader::StartElement: {
                if (int(line_string_stack.size()) >= KML_MAX_DEPTH) {
                    return false;
                }
                const bool parent_is_line_string =
                    !line_string_stack.empty() && line_string_stack.back();
                if (coordinates_depth >= 0 && !coordinates) {
                    // A child before any text: the coordinates element has no text.
                    return false;
                }
                if (coordinates_depth < 0 && parent_is_line_string &&
                    is_kml(xml, QLatin1StringView("coordinates"))) {
                    coordinates_depth = int(line_string_stack.size());
                    coordinates.reset();
                }
                line_string_stack.push_back(is_kml(xml, QLatin1StringView("LineString")));
                break;
            }
            case QXmlStreamReader::Characters:
                if (coordinates_depth >= 0 &&
                    int(line_string_stack.size()) == coordinates_depth + 1) {
                    if (!coordinates) {
                        coordinates.emplace();
                    }
                    coordinates->append(xml.text());
                }
                break;
            case QXmlStreamReader::EndElement:
                line_string_stack.pop_back();
                root_closed = line_string_stack.empty();
                if (coordinates_depth == int(line_string_stack.size())) {
                    if (!coordinates || !append_coordinates(*coordinates, out)) {
                        return false;
                    }
                    coordinates.reset();
                    coordinates_depth = -1;
                }
                break;
            case QXmlStreamReader::EndDocument:
                return true;
            default:
                break;
        }
    }
}

}  // namespace

KmlRoute read_kml_route(const QString& path, const std::atomic<bool>* cancel) {
    KmlRoute route;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return route;
    }
    // A regular file says its size; others (a device, a pipe) are cut off while reading.
    if (!file.isSequential() && file.size() > KML_MAX_BYTES) {
        route.too_large = true;
        return route;
    }
    QByteArray data;
    while (data.size() <= KML_MAX_BYTES) {
        if (cancel && cancel->load()) {
            return route;
        }
        const QByteArray chunk = file.read(CHUNK_BYTES);
        if (chunk.isEmpty()) {
            if (file.error() != QFileDevice::NoError) {
                return route;
            }
            break;
        }
        data += chunk;
    }
    return read_kml_data(data, cancel);
}

KmlRoute read_kml_data(const QByteArray& data, const std::atomic<bool>* cancel) {
    KmlRoute route;
    if (data.size() > KML_MAX_BYTES) {
        route.too_large = true;
        return route;
    }
    std::vector<GeoPoint> waypoints;
    if (read_route(data, cancel, waypoints)) {
        route.waypoints = std::move(waypoints);
    }
    return route;
}

std::vector<GeoPoint> parse_kml_file(const QString& path) {
    return read_kml_route(path).waypoints;
}

}  // namespace tarvel::kestrow
