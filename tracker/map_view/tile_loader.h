#pragma once

#include "support/clock.h"
#include "tracker/map_view/local_tile_source.h"
#include "tracker/map_view/web_mercator.h"

#include <QCache>
#include <QObject>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

class QNetworkAccessManager;
class QNetworkDiskCache;
class QNetworkReply;

namespace tarvel::kestrow {

class TileDiskCache;

// The disk cache's default bound.
inline constexpr qint64 DEFAULT_TILE_CACHE_BYTES = 500LL * 1024 * 1024;

// Public tile servers turn away clients that do not say who they are.
inline constexpr const char* DEFAULT_TILE_USER_AGENT = "Tarvel-Kestrow/3.2.0";

// The User-Agent for tile requests: the program and version, and a contact address or web
// page in brackets when one is configured.
QString tile_user_agent(const QString& contact = {});

struct TileLoaderOptions {
    // Folder of the disk cache; empty: "map_tiles" in the user's cache folder.
    QString cache_dir;
    // Empty: DEFAULT_TILE_USER_AGENT.
    QString user_agent;
    int max_concurrent_requests = 6;
    // Decoded tiles kept in memory (a tile takes 256 KiB): 96 MiB hold about 380 tiles, some
    // four screens of a 1200x900 view at twice the pixel density.
    qint64 memory_cache_bytes = 96LL * 1024 * 1024;
    qint64 disk_cache_bytes = DEFAULT_TILE_CACHE_BYTES;
    // A tile that could not be had is not asked for again before this many seconds.
    double retry_after_s = 60.0;
    // Time of the retry rule; null: the system clock.
    Clock* clock = nullptr;
};

// Fetches map tiles from a tile server given by a URL template, keeps them decoded in a
// bounded memory cache and on disk (an HTTP cache that honours the server's cache headers,
// keeps tiles seven days when they say nothing, and evicts the least recently used over its
// bound; old copies are shown while the server cannot be reached or fails). A local source
// (a folder of z/x/y tiles or an MBTiles file, see LocalTileSource) is read from disk instead.
//
// Threads: everything runs on the thread that owns the loader (the user-interface thread).
// Network work is asynchronous through QNetworkAccessManager, so no call blocks; nothing is
// shared with other threads.
class TileLoader : public QObject {
    Q_OBJECT
  public:
    struct Stats {
        int requests_started = 0;  // requests handed to Qt Network
        int tiles_loaded = 0;
        int from_disk_cache = 0;  // of those loaded, how many came from the disk cache
        int failures = 0;
        int cancelled = 0;
    };

    explicit TileLoader(TileLoaderOptions options = {}, QObject* parent = nullptr);
    ~TileLoader() override;
    TileLoader(const TileLoader&) = delete;
    TileLoader& operator=(const TileLoader&) = delete;

    // Switches to another server: {z}, {x}, {y} and the optional {s} (subdomain) are filled in
    // per tile. Cancels every request of the previous server and forgets its tiles in memory.
    // `max_zoom` is the deepest level the server has (a local source may say a lower one). A
    // local source that cannot be opened delivers no tile; source_error() says why.
    void set_tile_server(const QString& url_template, int max_zoom = MAX_ZOOM);
    const QString& url_template() const { return url_template_; }
    int max_zoom() const { return max_zoom_; }
    // Hosts for {s}; one tile always gets the same one, so that the disk cache finds it.
    void set_subdomains(const QStringList& subdomains);
    void set_user_agent(const QString& user_agent);
    const QString& user_agent() const { return user_agent_; }
    QString cache_dir() const;
    QNetworkDiskCache* disk_cache() const;
    // Why the local source named by the template could not be opened; empty when it could.
    const QString& source_error() const { return source_error_; }
    bool is_local_source() const { return local_ != nullptr; }
    double retry_after_s() const { return options_.retry_after_s; }

    // The URL of a tile under the current template.
    QString tile_url(const TileId& tile) const;

    // The tile when it is in memory, else null. The pointer lasts until the next change of
    // the loader; use it at once.
    const QPixmap* cached(const TileId& tile) const;

    // The tiles the view needs now, most important first. Starts loading those that are
    // neither in memory nor on their way (at most max_concurrent_requests at a time) and
    // cancels requests for tiles that are no longer in the list.
    void request(const std::vector<TileId>& wanted);

    // True while a tile that could not be had waits for its next try.
    bool recently_failed(const TileId& tile) const;

    int in_flight() const { return int(in_flight_.size()); }
    int queued() const { return int(queue_.size()); }
    const Stats& stats() const { return stats_; }

  signals:
    // A tile arrived in the memory cache.
    void tile_loaded(int z, int x, int y);
    // A tile could not be had (missing on the server, server unreachable, not an image).
    void tile_failed(int z, int x, int y);

  private:
    void start_next();
    void start(const TileId& tile);
    void on_finished(QNetworkReply* reply, TileId tile, quint64 generation);
    // Decodes a tile into the memory cache; false when the data is not an image.
    bool keep(const TileId& tile, const QByteArray& data);
    bool keep_stale_copy(const TileId& tile);
    void cancel_all();
    void forget_old_failures();
    void read_local(const std::vector<TileId>& wanted);
    void fail(const TileId& tile);

    TileLoaderOptions options_;
    Clock& clock_;
    QNetworkAccessManager* network_;
    TileDiskCache* disk_cache_;
    std::unique_ptr<LocalTileSource> local_;
    QString source_error_;
    QString url_template_;
    int max_zoom_ = MAX_ZOOM;
    QStringList subdomains_{"a", "b", "c"};
    QString user_agent_;
    mutable QCache<quint64, QPixmap> memory_;
    std::unordered_map<quint64, QNetworkReply*> in_flight_;
    std::deque<TileId> queue_;
    std::unordered_map<quint64, double> failed_at_s_;
    // Replies of an earlier server that finish late are recognised by this and dropped.
    quint64 generation_ = 0;
    bool shutting_down_ = false;
    Stats stats_;
};

}  // namespace tarvel::kestrow
