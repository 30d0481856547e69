#include "tracker/map_settings.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "support/config_utils.h"

namespace tarvel::kestrow {

MapSettings read_map_settings() {
    MapSettings settings;
    if (auto mb = first_config_value("tile_cache_mb", [](const nlohmann::json& v) {
            return v.is_number() && std::isfinite(v.get<double>()) && v.get<double>() > 0.0;
        })) {
        // A bound of a few tiles would only make the cache throw away what it just fetched.
        const double bounded = std::clamp(mb->get<double>(), 10.0, 1'000'000.0);
        settings.tile_cache_bytes = std::int64_t(bounded * 1024 * 1024);
    }
    if (auto source = first_config_text("custom_tile_source")) {
        settings.custom_tile_source = *source;
    }
    if (auto line = first_config_text("custom_tile_attribution")) {
        settings.custom_tile_attribution = *line;
    }
    if (auto zoom = first_config_value("custom_tile_max_zoom", [](const nlohmann::json& v) {
            return v.is_number_integer();
        })) {
        settings.custom_tile_max_zoom = std::clamp(zoom->get<int>(), 0, 19);
    }
    return settings;
}

}  // namespace tarvel::kestrow
