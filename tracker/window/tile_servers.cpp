#include "tracker/window/tile_servers.h"

namespace tarvel::kestrow {

const std::vector<MapOption>& get_map_options() {
    // One host per provider, never rotated, so that the tile cache finds a tile again.
    static const std::vector<MapOption> options = {
        {"OpenStreetMap", "https://tile.openstreetmap.org/{z}/{x}/{y}.png", 19},
        {"OpenStreetMap DE", "https://tile.openstreetmap.de/tiles/osmde/{z}/{x}/{y}.png", 18},
        {"OpenStreetMap FR", "https://a.tile.openstreetmap.fr/osmfr/{z}/{x}/{y}.png", 19},
        {"OpenTopoMap", "https://a.tile.opentopomap.org/{z}/{x}/{y}.png", 17},
        {"Google Normal", "https://mt0.google.com/vt/lyrs=m&hl=en&x={x}&y={y}&z={z}", 19},
        {"Google Satellite", "https://mt0.google.com/vt/lyrs=s&hl=en&x={x}&y={y}&z={z}", 19},
        {"Google Terrain", "https://mt0.google.com/vt/lyrs=p&hl=en&x={x}&y={y}&z={z}", 19},
        {"Google Hybrid", "https://mt0.google.com/vt/lyrs=y&hl=en&x={x}&y={y}&z={z}", 19},
        {"Carto Dark Matter", "https://a.basemaps.cartocdn.com/dark_all/{z}/{x}/{y}.png", 19},
        {"Carto Positron", "https://a.basemaps.cartocdn.com/light_all/{z}/{x}/{y}.png", 19},
        {"ESRI World Imagery",
         "https://server.arcgisonline.com/ArcGIS/rest/services/World_Imagery/MapServer/tile/"
         "{z}/{y}/{x}",
         19},
        {"ESRI World Street Map",
         "https://server.arcgisonline.com/ArcGIS/rest/services/World_Street_Map/MapServer/tile/"
         "{z}/{y}/{x}",
         19},
        {"ESRI World Topo Map",
         "https://server.arcgisonline.com/ArcGIS/rest/services/World_Topo_Map/MapServer/tile/"
         "{z}/{y}/{x}",
         19},
    };
    return options;
}

std::optional<MapOption> find_map_option(const std::string& name) {
    for (const MapOption& option : get_map_options()) {
        if (option.name == name) {
            return option;
        }
    }
    return std::nullopt;
}

}  // namespace tarvel::kestrow
