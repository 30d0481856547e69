#pragma once

#include "support/clock.h"

#include <QHash>
#include <QNetworkDiskCache>
#include <QString>
#include <QUrl>

namespace tarvel::kestrow {

// Tiles are kept at least this long when their server gives no cache lifetime.
inline constexpr double MIN_TILE_KEEP_S = 7.0 * 24 * 3600;

// The tiles' disk cache: an HTTP cache that keeps a tile as long as the server's cache headers
// allow (Cache-Control max-age, Expires), seven days when they say nothing, and, over its size
// bound, removes the least recently used tiles first (a tile read from it counts as used).
//
// Threads: the thread of its QNetworkAccessManager (the user-interface thread) only.
class TileDiskCache : public QNetworkDiskCache {
    Q_OBJECT
  public:
    explicit TileDiskCache(QObject* parent = nullptr) : QNetworkDiskCache(parent) {}

    QIODevice* prepare(const QNetworkCacheMetaData& meta_data) override;
    void updateMetaData(const QNetworkCacheMetaData& meta_data) override;
    QIODevice* data(const QUrl& url) override;

  protected:
    qint64 expire() override;

  private:
    QNetworkCacheMetaData with_lifetime(QNetworkCacheMetaData meta_data) const;

    // When each tile was last used in this run; files not in it count from their own time.
    QHash<QUrl, qint64> last_use_;
    // The file of each tile, as the last scan found it, so that a use can be written to disk.
    QHash<QUrl, QString> files_;
    qint64 use_counter_ = 0;
};

}  // namespace tarvel::kestrow
