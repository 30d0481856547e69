// A flight plan's route file as the map reads it: any text gives either no route or points
// that lie on the earth, and never reads anything outside the text.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include <QByteArray>

#include "tracker/window/kml_route.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray text =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const tarvel::kestrow::KmlRoute route = tarvel::kestrow::read_kml_data(text);
    if (route.too_large != (text.size() > tarvel::kestrow::KML_MAX_BYTES)) {
        std::abort();
    }
    for (const tarvel::kestrow::GeoPoint& point : route.waypoints) {
        if (!std::isfinite(point.lat) || !std::isfinite(point.lon) || std::abs(point.lat) > 90.0 ||
            std::abs(point.lon) > 180.0) {
            std::abort();
        }
    }
    return 0;
}
