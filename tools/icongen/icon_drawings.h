#pragma once

#include <QImage>
#include <QString>

#include <vector>

namespace tarvel::icongen {

// Edge length of every icon, pixels. The map scales them down (32 and 24 pixels), so they are
// drawn larger for clean edges. Every shape stays inside the inscribed circle, so that turning
// an aircraft by any heading never cuts off a wing tip.
inline constexpr int ICON_SIZE_PX = 48;

// The own aircraft: a jet seen from above, nose up (north), in a strong blue.
QImage draw_aircraft_icon();
// Other traffic: the same jet in amber.
QImage draw_traffic_icon();
// The selected aircraft: the jet in raspberry red inside a halo ring.
QImage draw_selected_traffic_icon();
// A controller: an upright control tower.
QImage draw_control_tower_icon();

struct NamedIcon {
    QString file_name;
    QImage image;
};
// All four, under the file names the programs load.
std::vector<NamedIcon> draw_all_icons();

}  // namespace tarvel::icongen
