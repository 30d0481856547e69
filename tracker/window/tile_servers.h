#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tarvel::kestrow {

// One choice of the tile-server drop-down.
struct MapOption {
    std::string name;          // shown in the drop-down
    std::string url_template;  // {z} zoom, {x} column, {y} row
    int max_zoom = 19;         // the deepest level the server has; deeper views enlarge its tiles
};

// The 13 tile servers in the order the drop-down offers them; the first is the default. Each
// uses one fixed public host over HTTPS.
const std::vector<MapOption>& get_map_options();

// The first option of that display name among the 13 servers, "Custom" and "Offline
// (built-in)", or nothing.
std::optional<MapOption> find_map_option(const std::string& name);

// The choice of tiles prepared by the user (configured by "custom_tile_source") and the map
// built into the program, which needs no network.
inline constexpr const char* CUSTOM_MAP_NAME = "Custom";
inline constexpr const char* OFFLINE_MAP_NAME = "Offline (built-in)";

// The drop-down's choices: the 13 servers, then "Custom" when `custom_source` is given, and
// "Offline (built-in)" at the end.
std::vector<MapOption> map_choices(const std::optional<std::string>& custom_source,
                                   int custom_max_zoom = 19);
// True for the 13 servers of public providers (not Custom, not the built-in map).
bool is_provider_server(const MapOption& option);

}  // namespace tarvel::kestrow
