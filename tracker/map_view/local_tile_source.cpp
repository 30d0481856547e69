#include "tracker/map_view/local_tile_source.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUuid>
#include <QVariant>

namespace tarvel::kestrow {

namespace {

constexpr const char* MBTILES_PREFIX = "mbtiles:";
// A tile file larger than this is no tile; reading it would only stall the map.
constexpr qint64 MAX_TILE_BYTES = 4 * 1024 * 1024;

QString local_path(const QString& source_text) {
    if (source_text.startsWith(QLatin1String(MBTILES_PREFIX))) {
        return source_text.mid(int(qstrlen(MBTILES_PREFIX)));
    }
    if (source_text.startsWith(QLatin1String("file:"))) {
        // {z} and friends are not escaped in a hand-written URL; keep them as they are.
        return QUrl(source_text)
            .toLocalFile()
            .replace("%7Bz%7D", "{z}")
            .replace("%7Bx%7D", "{x}")
            .replace("%7By%7D", "{y}");
    }
    return source_text;
}

QString filled(QString path_template, const TileId& tile) {
    return path_template.replace("{z}", QString::number(tile.z))
        .replace("{x}", QString::number(tile.x))
        .replace("{y}", QString::number(tile.y));
}

std::optional<QByteArray> read_small_file(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > MAX_TILE_BYTES) {
        return std::nullopt;
    }
    return file.readAll();
}

class FolderTileSource final : public LocalTileSource {
  public:
    explicit FolderTileSource(QString path_template) : template_(std::move(path_template)) {}

    std::optional<QByteArray> read(const TileId& tile) override {
        if (template_.contains("{z}")) {
            return read_small_file(filled(template_, tile));
        }
        const QString stem =
            QString("%1/%2/%3/%4").arg(template_).arg(tile.z).arg(tile.x).arg(tile.y);
        for (const char* extension : {".png", ".jpg", ".jpeg", ".webp"}) {
            if (auto data = read_small_file(stem + extension)) {
                return data;
            }
        }
        return std::nullopt;
    }

  private:
    QString template_;
};

class MBTilesSource final : public LocalTileSource {
  public:
    explicit MBTilesSource(QString connection) : connection_(std::move(connection)) {}
    ~MBTilesSource() override {
        { QSqlDatabase::database(connection_, false).close(); }
        QSqlDatabase::removeDatabase(connection_);
    }

    bool open(const QString& path, QString* error) {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", connection_);
        db.setDatabaseName(path);
        db.setConnectOptions("QSQLITE_OPEN_READONLY");
        if (!db.open()) {
            if (error) {
                *error = db.lastError().text();
            }
            return false;
        }
        QSqlQuery probe(db);
        if (!probe.exec("SELECT 1 FROM tiles LIMIT 1")) {
            if (error) {
                *error = "not an MBTiles file (no table tiles)";
            }
            return false;
        }
        QSqlQuery meta(db);
        if (meta.exec("SELECT value FROM metadata WHERE name = 'maxzoom'") && meta.next()) {
            bool ok = false;
            const int zoom = meta.value(0).toInt(&ok);
            if (ok) {
                max_zoom_ = zoom;
            }
        }
        return true;
    }

    std::optional<QByteArray> read(const TileId& tile) override {
        QSqlDatabase db = QSqlDatabase::database(connection_, false);
        QSqlQuery query(db);
        // MBTiles counts rows from the south (TMS); the values are bound, never pasted in.
        query.prepare(
            "SELECT tile_data FROM tiles WHERE zoom_level = ? AND tile_column = ? AND "
            "tile_row = ?");
        query.addBindValue(tile.z);
        query.addBindValue(tile.x);
        query.addBindValue(tiles_per_side(tile.z) - 1 - tile.y);
        if (!query.exec() || !query.next()) {
            return std::nullopt;
        }
        return query.value(0).toByteArray();
    }

    std::optional<int> max_zoom() const override { return max_zoom_; }

  private:
    QString connection_;
    std::optional<int> max_zoom_;
};

}  // namespace

bool LocalTileSource::names_local_source(const QString& source_text) {
    const QString trimmed = source_text.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith("http://", Qt::CaseInsensitive) ||
        trimmed.startsWith("https://", Qt::CaseInsensitive) || trimmed.startsWith("builtin:")) {
        return false;
    }
    return true;
}

std::unique_ptr<LocalTileSource> LocalTileSource::open(const QString& source_text, QString* error) {
    const QString path = local_path(source_text.trimmed());
    if (source_text.trimmed().startsWith(QLatin1String(MBTILES_PREFIX)) ||
        path.endsWith(".mbtiles", Qt::CaseInsensitive)) {
        if (!QFileInfo(path).isFile()) {
            if (error) {
                *error = "no such file: " + path;
            }
            return nullptr;
        }
        auto source = std::make_unique<MBTilesSource>("tiles-" + QUuid::createUuid().toString());
        if (!source->open(path, error)) {
            return nullptr;
        }
        return source;
    }
    const QString folder = path.contains("{z}") ? path.left(path.indexOf("{z}")) : path;
    if (!QFileInfo(folder.isEmpty() ? QString(".") : folder).isDir()) {
        if (error) {
            *error = "no such folder: " + folder;
        }
        return nullptr;
    }
    return std::make_unique<FolderTileSource>(QDir::cleanPath(path));
}

}  // namespace tarvel::kestrow
