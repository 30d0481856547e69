#include "tracker/map_view/tile_disk_cache.h"

#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <vector>

namespace tarvel::kestrow {

namespace {

// After an eviction the cache is this full, so that it does not evict again at the next tile.
constexpr double EVICT_DOWN_TO = 0.9;

bool server_gave_lifetime(const QNetworkCacheMetaData& meta_data) {
    for (const auto& [name, value] : meta_data.rawHeaders()) {
        const QByteArray lower = name.toLower();
        if (lower == "expires") {
            return true;
        }
        if (lower == "cache-control" &&
            (value.toLower().contains("max-age") || value.toLower().contains("no-cache") ||
             value.toLower().contains("no-store"))) {
            return true;
        }
    }
    return false;
}

}  // namespace

QNetworkCacheMetaData TileDiskCache::with_lifetime(QNetworkCacheMetaData meta_data) const {
    if (!server_gave_lifetime(meta_data)) {
        // Qt would guess a lifetime from Last-Modified; tile providers ask for longer.
        meta_data.setExpirationDate(
            QDateTime::currentDateTimeUtc().addSecs(qint64(MIN_TILE_KEEP_S)));
    }
    return meta_data;
}

QIODevice* TileDiskCache::prepare(const QNetworkCacheMetaData& meta_data) {
    last_use_[meta_data.url()] = ++use_counter_;
    return QNetworkDiskCache::prepare(with_lifetime(meta_data));
}

void TileDiskCache::updateMetaData(const QNetworkCacheMetaData& meta_data) {
    QNetworkDiskCache::updateMetaData(with_lifetime(meta_data));
}

QIODevice* TileDiskCache::data(const QUrl& url) {
    QIODevice* device = QNetworkDiskCache::data(url);
    if (device) {
        last_use_[url] = ++use_counter_;
        // The use is written to the file's time too, so that the next run knows it.
        const auto file = files_.constFind(url);
        if (file != files_.constEnd()) {
            QFile touched(*file);
            if (touched.open(QIODevice::ReadWrite)) {
                touched.setFileTime(QDateTime::currentDateTimeUtc(),
                                    QFileDevice::FileModificationTime);
            }
        }
    }
    return device;
}

qint64 TileDiskCache::expire() {
    struct Entry {
        QString path;
        QUrl url;
        qint64 size = 0;
        qint64 file_time_ms = 0;
        qint64 used = 0;  // this run's use counter; 0: not used in this run
    };
    std::vector<Entry> entries;
    qint64 total = 0;
    QDirIterator it(cacheDirectory(), {QStringLiteral("*.d")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        Entry entry;
        entry.path = path;
        entry.size = info.size();
        entry.file_time_ms = info.lastModified().toMSecsSinceEpoch();
        total += entry.size;
        entries.push_back(std::move(entry));
    }
    if (total <= maximumCacheSize()) {
        return total;
    }
    // Only now, with tiles to evict, is each file's tile looked up (a read per file).
    for (Entry& entry : entries) {
        entry.url = fileMetaData(entry.path).url();
        entry.used = last_use_.value(entry.url, 0);
        files_.insert(entry.url, entry.path);
    }
    // Least recently used first: tiles untouched in this run by their file time, then the
    // tiles of this run in the order they were last used.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if ((a.used == 0) != (b.used == 0)) {
            return a.used == 0;
        }
        return a.used == 0 ? a.file_time_ms < b.file_time_ms : a.used < b.used;
    });
    const qint64 goal = qint64(double(maximumCacheSize()) * EVICT_DOWN_TO);
    for (const Entry& entry : entries) {
        if (total <= goal) {
            break;
        }
        if (QFile::remove(entry.path)) {
            total -= entry.size;
            files_.remove(entry.url);
            last_use_.remove(entry.url);
        }
    }
    return total;
}

}  // namespace tarvel::kestrow
