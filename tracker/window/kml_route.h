#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>
#include <vector>

#include "tracker/geodesy.h"

// Reading a flight plan's route from a KML file, as the SimBrief planner exports it.

namespace tarvel::kestrow {

// The OGC KML 2.2 namespace; elements outside it are not read.
inline constexpr const char* KML_NAMESPACE = "http://www.opengis.net/kml/2.2";
// Larger files are refused unread: a route is a few kilobytes.
inline constexpr std::int64_t KML_MAX_BYTES = 16 * 1024 * 1024;
// Deeper nesting is refused.
inline constexpr int KML_MAX_DEPTH = 256;

struct KmlRoute {
    // The points of every LineString's coordinates, in document order, as latitude and
    // longitude in degrees.
    std::vector<GeoPoint> waypoints;
    // The file was larger than KML_MAX_BYTES (and so not read at all).
    bool too_large = false;
};

// Reads the route of a KML file. Any fault (a file that cannot be read, text that is not
// well-formed XML, a number that does not read, a coordinate off the earth, an element
// without text, a document type that declares entities, nesting deeper than KML_MAX_DEPTH)
// makes the whole route empty. Nothing outside the file is ever read: entities are not
// expanded and no external reference is followed. `cancel`, when given and set, ends the
// reading early with an empty route. Any thread.
KmlRoute read_kml_route(const QString& path, const std::atomic<bool>* cancel = nullptr);

// The same reading of a file's whole content, already in memory. Any thread.
KmlRoute read_kml_data(const QByteArray& data, const std::atomic<bool>* cancel = nullptr);

// The route's points, or none on any fault (read_kml_route without the size note).
std::vector<GeoPoint> parse_kml_file(const QString& path);

}  // namespace tarvel::kestrow
