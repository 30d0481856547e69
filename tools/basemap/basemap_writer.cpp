#include "tools/basemap/basemap_writer.h"

#include <cstring>
#include <map>
#include <stdexcept>

namespace tarvel::basemap {

namespace {

using nlohmann::json;

std::vector<Line> decode_arcs(const json& topology) {
    std::vector<Line> arcs;
    for (const json& arc : topology.at("arcs")) {
        Line line;
        std::int32_t x = 0;
        std::int32_t y = 0;
        for (const json& delta : arc) {
            x += delta.at(0).get<std::int32_t>();
            y += delta.at(1).get<std::int32_t>();
            line.push_back({x, y});
        }
        arcs.push_back(std::move(line));
    }
    return arcs;
}

// A ring from its arcs; a negative index ~i is arc i walked backwards.
Line stitch(const json& ring, const std::vector<Line>& arcs) {
    Line points;
    for (const json& index_json : ring) {
        const int index = index_json.get<int>();
        const bool reversed = index < 0;
        const Line& arc = arcs.at(std::size_t(reversed ? ~index : index));
        for (std::size_t i = 0; i < arc.size(); ++i) {
            const GridPoint& p = reversed ? arc[arc.size() - 1 - i] : arc[i];
            if (i == 0 && !points.empty()) {
                continue;  // the arc starts where the last one ended
            }
            points.push_back(p);
        }
    }
    return points;
}

// Calls `visit` with every polygon (a list of rings of arc indices) of a geometry.
template <typename Visit>
void for_polygons(const json& geometry, Visit&& visit) {
    const std::string type = geometry.at("type").get<std::string>();
    if (type == "GeometryCollection") {
        for (const json& child : geometry.at("geometries")) {
            for_polygons(child, visit);
        }
    } else if (type == "Polygon") {
        visit(geometry.at("arcs"));
    } else if (type == "MultiPolygon") {
        for (const json& polygon : geometry.at("arcs")) {
            visit(polygon);
        }
    }
}

void put_varint(std::string& out, std::uint64_t value) {
    while (value >= 0x80) {
        out.push_back(char((value & 0x7F) | 0x80));
        value >>= 7;
    }
    out.push_back(char(value));
}

void put_line(std::string& out, const Line& line) {
    put_varint(out, line.size());
    std::int64_t last_x = 0;
    std::int64_t last_y = 0;
    for (const GridPoint& p : line) {
        const std::int64_t dx = p.x - last_x;
        const std::int64_t dy = p.y - last_y;
        put_varint(out, std::uint64_t((dx << 1) ^ (dx >> 63)));
        put_varint(out, std::uint64_t((dy << 1) ^ (dy >> 63)));
        last_x = p.x;
        last_y = p.y;
    }
}

void put_f64(std::string& out, double value) {
    char bytes[8];
    std::memcpy(bytes, &value, 8);
    out.append(bytes, 8);
}

}  // namespace

Level read_topology(const json& topology) {
    if (!topology.is_object() || topology.value("type", "") != "Topology" ||
        !topology.contains("transform")) {
        throw std::runtime_error("not a quantised TopoJSON topology");
    }
    Level level;
    const json& transform = topology.at("transform");
    level.scale_x = transform.at("scale").at(0).get<double>();
    level.scale_y = transform.at("scale").at(1).get<double>();
    level.translate_x = transform.at("translate").at(0).get<double>();
    level.translate_y = transform.at("translate").at(1).get<double>();
    const std::vector<Line> arcs = decode_arcs(topology);
    const json& objects = topology.at("objects");

    for_polygons(objects.at("land"), [&](const json& rings) {
        std::vector<Line> polygon;
        for (const json& ring : rings) {
            polygon.push_back(stitch(ring, arcs));
        }
        level.land.push_back(std::move(polygon));
    });

    // An arc that two countries use is the border between them; one used once is coast.
    std::map<int, int> uses;
    for_polygons(objects.at("countries"), [&](const json& rings) {
        for (const json& ring : rings) {
            for (const json& index_json : ring) {
                const int index = index_json.get<int>();
                ++uses[index < 0 ? ~index : index];
            }
        }
    });
    for (const auto& [index, count] : uses) {
        if (count >= 2) {
            level.borders.push_back(arcs.at(std::size_t(index)));
        }
    }
    return level;
}

std::string write_basemap(const std::vector<std::pair<int, Level>>& levels) {
    std::string out = "TVBASEMAP";
    out.push_back(char(1));
    out.push_back(char(levels.size()));
    for (const auto& [scale, level] : levels) {
        out.push_back(char(scale & 0xFF));
        out.push_back(char((scale >> 8) & 0xFF));
        put_f64(out, level.scale_x);
        put_f64(out, level.scale_y);
        put_f64(out, level.translate_x);
        put_f64(out, level.translate_y);
        put_varint(out, level.land.size());
        for (const std::vector<Line>& polygon : level.land) {
            put_varint(out, polygon.size());
            for (const Line& ring : polygon) {
                put_line(out, ring);
            }
        }
        put_varint(out, level.borders.size());
        for (const Line& border : level.borders) {
            put_line(out, border);
        }
    }
    return out;
}

}  // namespace tarvel::basemap
