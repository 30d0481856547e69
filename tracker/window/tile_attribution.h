#pragma once

#include <string>
#include <vector>

#include "tracker/map_view/map_overlays.h"

namespace tarvel::kestrow {

// The attribution line that a tile server's provider asks to be shown on the map, by the
// display name of the drop-down (the 13 servers, "Offline (built-in)"); empty for a name it
// does not know. Links go to the provider's copyright or terms page.
std::vector<AttributionPart> attribution_for(const std::string& map_name);

}  // namespace tarvel::kestrow
