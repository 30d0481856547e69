#pragma once

#include <QDateTime>
#include <QPixmap>
#include <QString>
#include <QStringList>

// The marker icons of the traffic map, read from the image files that ship beside the program.

namespace tarvel::kestrow {

inline constexpr const char* AIRCRAFT_ICON_FILE = "aircraft_icon.png";
inline constexpr const char* TRAFFIC_ICON_FILE = "traffic_icon.png";
inline constexpr const char* CONTROL_TOWER_ICON_FILE = "control_tower.png";
inline constexpr const char* SELECTED_TRAFFIC_ICON_FILE = "selected_traffic.png";

// The three icons read once when the map is built, scaled to their size on screen (at the
// screen's pixel density) and pointing north.
struct MarkerIcons {
    QPixmap aircraft_image;       // own aircraft, 32 x 32
    QPixmap traffic_image;        // other traffic, 24 x 24
    QPixmap control_tower_image;  // towers, 24 x 24; the traffic icon when the file is missing
};

// The first readable file of that name in the folders, scaled to `size_px`; null when there is
// none.
QPixmap load_icon_file(const QStringList& folders, const QString& file_name, int size_px);

// Reads the three icons from the first folder that has each. A missing or unreadable aircraft
// or traffic icon is replaced by a plain drawn arrow, so that the map still shows every
// aircraft; a console line says which file was missing. A missing tower icon is the traffic
// icon, upright.
MarkerIcons load_marker_icons(const QStringList& folders);

// The highlight icon of the selected aircraft. The file is looked for at every use, so that a
// file that appears later is taken up, but it is decoded again only when it changed, so that
// the icon on the map stays the same picture (and its turned copies stay cached).
// User-interface thread only.
class SelectedIconFile {
  public:
    explicit SelectedIconFile(QStringList folders) : folders_(std::move(folders)) {}

    // The icon scaled to 24 x 24, or null when the file is missing or unreadable.
    QPixmap load();

  private:
    QStringList folders_;
    QString path_;
    QDateTime modified_;
    qint64 size_ = -1;
    QPixmap icon_;
};

}  // namespace tarvel::kestrow
