#include "tracker/window/tile_servers.h"

#include "tracker/map_view/map_view.h"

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
    if (name == OFFLINE_MAP_NAME) {
        return MapOption{OFFLINE_MAP_NAME, BUILTIN_BASEMAP_TEMPLATE, MAX_ZOOM};
    }
    return std::nullopt;
}

std::vector<MapOption> map_choices(const std::optional<std::string>& custom_source,
                                   int custom_max_zoom) {
    std::vector<MapOption> choices = get_map_options();
    if (custom_source && !custom_source->empty()) {
        choices.push_back({CUSTOM_MAP_NAME, *custom_source, custom_max_zoom});
    }
    choices.push_back({OFFLINE_MAP_NAME, BUILTIN_BASEMAP_TEMPLATE, MAX_ZOOM});
    return choices;
}

bool is_provider_server(const MapOption& option) {
    for (const MapOption& server : get_map_options()) {
        if (server.name == option.name) {
            return true;
        }
    }
    return false;
}

}  // namespace tarvel::kestrow
