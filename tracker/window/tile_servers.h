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

// The first option of that display name, or nothing.
std::optional<MapOption> find_map_option(const std::string& name);

}  // namespace tarvel::kestrow
