#pragma once

#include <QCache>
#include <QHashFunctions>
#include <QPixmap>

namespace tarvel::kestrow {

// The icon turned clockwise by `angle_deg` about its centre, at its own size (corners that
// leave the square are cut off, uncovered ones are transparent) and pixel density.
QPixmap rotate_icon(const QPixmap& icon, double angle_deg);

// Turned icons by icon and whole degree, so that a thousand aircraft that share an icon cost at
// most 360 turned copies, made once. User-interface thread only (pixmaps live there).
class RotatedIconCache {
  public:
    explicit RotatedIconCache(int max_icons = 2048) : cache_(max_icons) {}

    // The icon turned by the angle rounded to a whole degree; the icon itself at 0.
    QPixmap rotated(const QPixmap& icon, double angle_deg);
    void clear() { cache_.clear(); }

  private:
    struct Key {
        qint64 icon;
        int angle_deg;
        friend bool operator==(const Key&, const Key&) = default;
        friend size_t qHash(const Key& key, size_t seed = 0) {
            return qHashMulti(seed, key.icon, key.angle_deg);
        }
    };
    QCache<Key, QPixmap> cache_;
};

}  // namespace tarvel::kestrow
