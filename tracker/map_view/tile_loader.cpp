#include "tracker/map_view/tile_loader.h"

#include "tracker/map_view/tile_disk_cache.h"

#include <QDir>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>
#include <memory>
#include <unordered_set>

namespace tarvel::kestrow {

namespace {

constexpr int TRANSFER_TIMEOUT_MS = 15000;

QString default_cache_dir() {
    QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (base.isEmpty()) {
        base = QDir::tempPath() + "/tarvel";
    }
    return base + "/map_tiles";
}

// A content error (404 not found, 410 gone, 403 forbidden...) is the server's word on the tile
// itself; anything else means it could not be reached, failed, or asks us to come back later
// (429), and says nothing about the tile. Qt's error class decides, not the status attribute,
// which a failed revalidation fills from the cached answer.
bool is_verdict_on_tile(const QNetworkReply* reply) {
    const QNetworkReply::NetworkError error = reply->error();
    const bool content_error =
        error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return content_error && status != 429;
}

}  // namespace

QString tile_user_agent(const QString& contact) {
    const QString product = QString::fromLatin1(DEFAULT_TILE_USER_AGENT);
    const QString trimmed = contact.trimmed();
    return trimmed.isEmpty() ? product : product + " (+" + trimmed + ")";
}

TileLoader::TileLoader(TileLoaderOptions options, QObject* parent)
    : QObject(parent),
      options_(std::move(options)),
      clock_(options_.clock ? *options_.clock : system_clock()),
      network_(new QNetworkAccessManager(this)),
      disk_cache_(new TileDiskCache(this)),
      user_agent_(options_.user_agent.isEmpty() ? tile_user_agent() : options_.user_agent),
      memory_(std::max<qsizetype>(1, options_.memory_cache_bytes / 1024)) {
    options_.max_concurrent_requests = std::max(1, options_.max_concurrent_requests);
    disk_cache_->setCacheDirectory(options_.cache_dir.isEmpty() ? default_cache_dir()
                                                                : options_.cache_dir);
    disk_cache_->setMaximumCacheSize(options_.disk_cache_bytes);
    network_->setCache(disk_cache_);  // the manager now owns the cache
}

TileLoader::~TileLoader() {
    shutting_down_ = true;
    cancel_all();
}

void TileLoader::set_tile_server(const QString& url_template, int max_zoom) {
    cancel_all();
    ++generation_;
    url_template_ = url_template;
    max_zoom_ = std::clamp(max_zoom, MIN_ZOOM, MAX_ZOOM);
    memory_.clear();
    failed_at_s_.clear();
    local_.reset();
    source_error_.clear();
    if (LocalTileSource::names_local_source(url_template)) {
        local_ = LocalTileSource::open(url_template, &source_error_);
        if (local_ && local_->max_zoom()) {
            max_zoom_ = std::clamp(std::min(max_zoom_, *local_->max_zoom()), MIN_ZOOM, MAX_ZOOM);
        }
    }
}

QNetworkDiskCache* TileLoader::disk_cache() const {
    return disk_cache_;
}

void TileLoader::fail(const TileId& tile) {
    forget_old_failures();
    failed_at_s_[tile.key()] = clock_.now();
    ++stats_.failures;
    emit tile_failed(tile.z, tile.x, tile.y);
}

void TileLoader::read_local(const std::vector<TileId>& wanted) {
    // Disk reads of a few small files: done at once, the view draws them in this paint.
    for (const TileId& tile : wanted) {
        if (memory_.contains(tile.key()) || recently_failed(tile)) {
            continue;
        }
        const std::optional<QByteArray> data = local_->read(tile);
        if (data && keep(tile, *data)) {
            emit tile_loaded(tile.z, tile.x, tile.y);
        } else {
            fail(tile);
        }
    }
}

void TileLoader::set_subdomains(const QStringList& subdomains) {
    subdomains_ = subdomains;
}

void TileLoader::set_user_agent(const QString& user_agent) {
    user_agent_ = user_agent.isEmpty() ? tile_user_agent() : user_agent;
}

QString TileLoader::cache_dir() const {
    return disk_cache_->cacheDirectory();
}

QString TileLoader::tile_url(const TileId& tile) const {
    QString url = url_template_;
    url.replace("{z}", QString::number(tile.z))
        .replace("{x}", QString::number(tile.x))
        .replace("{y}", QString::number(tile.y));
    if (url.contains("{s}")) {
        const QString host =
            subdomains_.isEmpty() ? QString() : subdomains_[(tile.x + tile.y) % subdomains_.size()];
        url.replace("{s}", host);
    }
    return url;
}

const QPixmap* TileLoader::cached(const TileId& tile) const {
    return memory_.object(tile.key());
}

bool TileLoader::recently_failed(const TileId& tile) const {
    const auto it = failed_at_s_.find(tile.key());
    return it != failed_at_s_.end() && clock_.now() - it->second < options_.retry_after_s;
}

void TileLoader::request(const std::vector<TileId>& wanted) {
    std::unordered_set<quint64> wanted_keys;
    wanted_keys.reserve(wanted.size());
    for (const TileId& tile : wanted) {
        wanted_keys.insert(tile.key());
    }

    // Tiles that scrolled out of view would only delay the ones that are now on screen.
    std::vector<QNetworkReply*> stale;
    for (auto it = in_flight_.begin(); it != in_flight_.end();) {
        if (wanted_keys.count(it->first) == 0) {
            stale.push_back(it->second);
            it = in_flight_.erase(it);
        } else {
            ++it;
        }
    }
    for (QNetworkReply* reply : stale) {
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
        ++stats_.cancelled;
    }

    queue_.clear();
    if (url_template_.isEmpty()) {
        return;
    }
    if (LocalTileSource::names_local_source(url_template_)) {
        if (local_) {
            read_local(wanted);
        } else {
            // A source that cannot be opened delivers nothing: the view says so.
            for (const TileId& tile : wanted) {
                if (!recently_failed(tile)) {
                    fail(tile);
                }
            }
        }
        return;
    }
    std::unordered_set<quint64> queued_keys;
    for (const TileId& tile : wanted) {
        const quint64 key = tile.key();
        if (memory_.contains(key) || in_flight_.count(key) != 0 || recently_failed(tile) ||
            !queued_keys.insert(key).second) {
            continue;
        }
        queue_.push_back(tile);
    }
    start_next();
}

void TileLoader::start_next() {
    while (!shutting_down_ && int(in_flight_.size()) < options_.max_concurrent_requests &&
           !queue_.empty()) {
        const TileId tile = queue_.front();
        queue_.pop_front();
        if (!memory_.contains(tile.key()) && in_flight_.count(tile.key()) == 0) {
            start(tile);
        }
    }
}

void TileLoader::start(const TileId& tile) {
    QNetworkRequest request{QUrl(tile_url(tile))};
    request.setHeader(QNetworkRequest::UserAgentHeader, user_agent_);
    // Plain HTTP caching: a tile on disk that is still fresh comes back without asking the
    // server, a stale one is revalidated (usually a short "not modified").
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::PreferNetwork);
    request.setTransferTimeout(TRANSFER_TIMEOUT_MS);
    QNetworkReply* reply = network_->get(request);
    ++stats_.requests_started;
    in_flight_[tile.key()] = reply;
    const quint64 generation = generation_;
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, tile, generation] { on_finished(reply, tile, generation); });
}

bool TileLoader::keep(const TileId& tile, const QByteArray& data) {
    QImage image;
    if (!image.loadFromData(data)) {
        return false;
    }
    auto* pixmap = new QPixmap(QPixmap::fromImage(std::move(image)));
    const qsizetype cost_kib = std::max<qsizetype>(
        1, qsizetype(pixmap->width()) * pixmap->height() * pixmap->depth() / 8 / 1024);
    memory_.insert(tile.key(), pixmap, cost_kib);
    ++stats_.tiles_loaded;
    return true;
}

bool TileLoader::keep_stale_copy(const TileId& tile) {
    // Read straight from the disk cache: Qt Network will not hand out a copy the server asked
    // to be revalidated, but while the server cannot tell, an old picture of the ground beats
    // an empty square.
    const std::unique_ptr<QIODevice> stored(disk_cache_->data(QUrl(tile_url(tile))));
    if (!stored || !keep(tile, stored->readAll())) {
        return false;
    }
    ++stats_.from_disk_cache;
    return true;
}

void TileLoader::on_finished(QNetworkReply* reply, TileId tile, quint64 generation) {
    reply->deleteLater();
    const auto it = in_flight_.find(tile.key());
    if (it == in_flight_.end() || it->second != reply || generation != generation_) {
        return;
    }
    in_flight_.erase(it);

    bool loaded = false;
    if (reply->error() == QNetworkReply::NoError) {
        loaded = keep(tile, reply->readAll());
        if (loaded && reply->attribute(QNetworkRequest::SourceIsFromCacheAttribute).toBool()) {
            ++stats_.from_disk_cache;
        }
    } else if (!is_verdict_on_tile(reply)) {
        loaded = keep_stale_copy(tile);
    }
    if (loaded) {
        emit tile_loaded(tile.z, tile.x, tile.y);
    } else {
        fail(tile);
    }
    start_next();
}

void TileLoader::forget_old_failures() {
    // A long session without network would otherwise collect every tile ever looked at.
    constexpr std::size_t PRUNE_ABOVE = 4096;
    if (failed_at_s_.size() < PRUNE_ABOVE) {
        return;
    }
    const double now_s = clock_.now();
    std::erase_if(failed_at_s_, [&](const auto& entry) {
        return now_s - entry.second >= options_.retry_after_s;
    });
}

void TileLoader::cancel_all() {
    queue_.clear();
    auto replies = std::move(in_flight_);
    in_flight_.clear();
    for (auto& [key, reply] : replies) {
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
        ++stats_.cancelled;
    }
}

}  // namespace tarvel::kestrow
