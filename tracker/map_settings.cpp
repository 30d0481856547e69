#include "tracker/map_settings.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "support/config_utils.h"
#include "support/text.h"

namespace tarvel::kestrow {

namespace {

// The value of the first file that has `key` with a value `accept` takes.
template <typename Accept>
std::optional<nlohmann::json> first_value(const char* key, Accept&& accept) {
    for (const char* name : {PRIMARY_CONFIG_FILE, SECONDARY_CONFIG_FILE}) {
        const std::optional<nlohmann::json> config = _load_config_file(name);
        if (!config || !config->is_object()) {
            continue;
        }
        const auto it = config->find(key);
        if (it != config->end() && accept(*it)) {
            return *it;
        }
    }
    return std::nullopt;
}

}  // namespace

MapSettings read_map_settings() {
    MapSettings settings;
    if (auto mb = first_value("tile_cache_mb", [](const nlohmann::json& v) {
            return v.is_number() && std::isfinite(v.get<double>()) && v.get<double>() > 0.0;
        })) {
        // A bound of a few tiles would only make the cache throw away what it just fetched.
        const double bounded = std::clamp(mb->get<double>(), 10.0, 1'000'000.0);
        settings.tile_cache_bytes = std::int64_t(bounded * 1024 * 1024);
    }
    auto non_blank = [](const nlohmann::json& v) {
        return v.is_string() && !trim(v.get<std::string>()).empty();
    };
    if (auto source = first_value("custom_tile_source", non_blank)) {
        settings.custom_tile_source = trim(source->get<std::string>());
    }
    if (auto line = first_value("custom_tile_attribution", non_blank)) {
        settings.custom_tile_attribution = trim(line->get<std::string>());
    }
    if (auto zoom = first_value("custom_tile_max_zoom",
                                [](const nlohmann::json& v) { return v.is_number_integer(); })) {
        settings.custom_tile_max_zoom = std::clamp(zoom->get<int>(), 0, 19);
    }
    return settings;
}

}  // namespace tarvel::kestrow
