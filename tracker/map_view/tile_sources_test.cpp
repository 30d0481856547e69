// Local tile sources, and the disk cache's lifetimes and bound.
#include "tracker/map_view/local_tile_source.h"
#include "tracker/map_view/tile_disk_cache.h"
#include "tracker/map_view/tile_loader.h"

#include "support/testing/temp_dir.h"
#include "tracker/map_view/test_tile_server.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkCacheMetaData>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QVariant>

#include <memory>

namespace tarvel::kestrow {
namespace {

using testing::make_test_tile_png;
using testing::TEST_TILE_DARK;
using testing::TEST_TILE_LIGHT;
using testing::TestTileServer;

TileLoaderOptions options_in(const tarvel::testing::TempDir& dir) {
    TileLoaderOptions options;
    options.cache_dir = QString::fromStdString(dir.path().string() + "/cache");
    return options;
}

QString path_in(const tarvel::testing::TempDir& dir, const QString& name) {
    return QString::fromStdString(dir.path().string()) + "/" + name;
}

QColor centre_of(const QPixmap* pixmap) {
    return pixmap ? pixmap->toImage().pixelColor(5, 5) : QColor();
}

// An MBTiles file as tools write it: rows counted from the south.
void write_mbtiles(const QString& file, const TileId& tile, const QByteArray& png) {
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "write-mbtiles");
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("CREATE TABLE metadata (name TEXT, value TEXT)"));
        ASSERT_TRUE(q.exec("INSERT INTO metadata VALUES ('maxzoom', '12')"));
        ASSERT_TRUE(
            q.exec("CREATE TABLE tiles (zoom_level INTEGER, tile_column INTEGER, tile_row "
                   "INTEGER, tile_data BLOB)"));
        ASSERT_TRUE(q.prepare("INSERT INTO tiles VALUES (?, ?, ?, ?)"));
        q.addBindValue(tile.z);
        q.addBindValue(tile.x);
        q.addBindValue(tiles_per_side(tile.z) - 1 - tile.y);
        q.addBindValue(png);
        ASSERT_TRUE(q.exec());
        db.close();
    }
    QSqlDatabase::removeDatabase("write-mbtiles");
}

TEST(TileSources, AnMBTilesFileServesItsTilesAndNothingElse) {
    tarvel::testing::TempDir dir;
    const QString file = path_in(dir, "hamburg.mbtiles");
    const TileId tile{9, 269, 165};
    write_mbtiles(file, tile, make_test_tile_png(TEST_TILE_DARK));

    TileLoader loader(options_in(dir));
    loader.set_tile_server(file);
    EXPECT_TRUE(loader.is_local_source());
    EXPECT_TRUE(loader.source_error().isEmpty()) << loader.source_error().toStdString();
    EXPECT_EQ(loader.max_zoom(), 12) << "the file's own deepest zoom";
    loader.request({tile, {9, 270, 165}});
    EXPECT_EQ(centre_of(loader.cached(tile)), TEST_TILE_DARK);
    EXPECT_EQ(loader.cached({9, 270, 165}), nullptr);
    EXPECT_TRUE(loader.recently_failed({9, 270, 165}));
    EXPECT_EQ(loader.stats().requests_started, 0) << "no network";

    loader.set_tile_server("mbtiles:" + file);
    loader.request({tile});
    EXPECT_NE(loader.cached(tile), nullptr);

    loader.set_tile_server(path_in(dir, "missing.mbtiles"));
    EXPECT_FALSE(loader.source_error().isEmpty());
    loader.request({tile});
    EXPECT_TRUE(loader.recently_failed(tile)) << "the map shows its notice";
    QFile not_sqlite(path_in(dir, "text.mbtiles"));
    ASSERT_TRUE(not_sqlite.open(QIODevice::WriteOnly));
    not_sqlite.write("just text, no database");
    not_sqlite.close();
    loader.set_tile_server(not_sqlite.fileName());
    EXPECT_FALSE(loader.source_error().isEmpty());
    loader.request({tile});
    EXPECT_EQ(loader.cached(tile), nullptr);
}

TEST(TileSources, AFolderOfTilesByTemplateOrByItself) {
    tarvel::testing::TempDir dir;
    const QString root = path_in(dir, "tiles");
    ASSERT_TRUE(QDir().mkpath(root + "/3/4"));
    QFile png(root + "/3/4/2.png");
    ASSERT_TRUE(png.open(QIODevice::WriteOnly));
    png.write(make_test_tile_png(TEST_TILE_LIGHT));
    png.close();

    for (const QString& source_text :
         {root, root + "/{z}/{x}/{y}.png", "file://" + root + "/{z}/{x}/{y}.png"}) {
        SCOPED_TRACE(source_text.toStdString());
        TileLoader loader(options_in(dir));
        loader.set_tile_server(source_text);
        ASSERT_TRUE(loader.source_error().isEmpty()) << loader.source_error().toStdString();
        loader.request({{3, 4, 2}, {3, 4, 3}});
        EXPECT_EQ(centre_of(loader.cached({3, 4, 2})), TEST_TILE_LIGHT);
        EXPECT_EQ(loader.cached({3, 4, 3}), nullptr);
    }
    TileLoader loader(options_in(dir));
    loader.set_tile_server(path_in(dir, "nowhere") + "/{z}/{x}/{y}.png");
    EXPECT_FALSE(loader.source_error().isEmpty());
}

// Waits until the loader has the tile in memory, after forgetting it (a new server choice).
bool load_afresh(TileLoader& loader, const QString& url_template, const TileId& tile) {
    loader.set_tile_server(url_template);
    loader.request({tile});
    return QTest::qWaitFor([&] { return loader.cached(tile) != nullptr; }, 5000);
}

TEST(TileSources, ATileIsAskedForAgainOnlyAfterItsMaxAge) {
    tarvel::testing::TempDir dir;
    TestTileServer server;
    server.set_cache_control("public, max-age=2");
    TileLoader loader(options_in(dir));
    const TileId tile{4, 8, 5};
    QElapsedTimer since_first;
    since_first.start();
    ASSERT_TRUE(load_afresh(loader, server.url_template(), tile));
    ASSERT_EQ(server.requests(), 1);
    ASSERT_TRUE(load_afresh(loader, server.url_template(), tile));
    EXPECT_EQ(server.requests(), 1) << "fresh on disk: not asked again";
    // Once the age is over the server is asked again (a revalidation).
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return load_afresh(loader, server.url_template(), tile) && server.requests() > 1; },
        8000));
    EXPECT_GE(since_first.elapsed(), 1500);
}

TEST(TileSources, TilesWithoutCacheHeadersAreKeptSevenDays) {
    tarvel::testing::TempDir dir;
    TestTileServer server;
    server.set_cache_control("");
    TileLoader loader(options_in(dir));
    const TileId tile{4, 8, 5};
    ASSERT_TRUE(load_afresh(loader, server.url_template(), tile));
    const QNetworkCacheMetaData meta = loader.disk_cache()->metaData(QUrl(loader.tile_url(tile)));
    ASSERT_TRUE(meta.isValid());
    const qint64 kept_s = QDateTime::currentDateTimeUtc().secsTo(meta.expirationDate());
    EXPECT_GT(kept_s, qint64(MIN_TILE_KEEP_S) - 120);
    ASSERT_TRUE(load_afresh(loader, server.url_template(), tile));
    EXPECT_EQ(server.requests(), 1);
}

// Puts one entry into the cache, as Qt Network does after a download.
void store(TileDiskCache& cache, const QUrl& url, int bytes) {
    QNetworkCacheMetaData meta;
    meta.setUrl(url);
    meta.setSaveToDisk(true);
    meta.setRawHeaders({{"Cache-Control", "max-age=86400"}});
    meta.setExpirationDate(QDateTime::currentDateTimeUtc().addDays(1));
    QIODevice* device = cache.prepare(meta);
    ASSERT_NE(device, nullptr);
    device->write(QByteArray(bytes, 'x'));
    cache.insert(device);
}

TEST(TileSources, OverItsBoundTheCacheEvictsTheLeastRecentlyUsed) {
    tarvel::testing::TempDir dir;
    TileDiskCache cache;
    cache.setCacheDirectory(path_in(dir, "lru"));
    cache.setMaximumCacheSize(64 * 1024);
    auto url = [](int i) { return QUrl(QString("https://tiles.example/%1.png").arg(i)); };
    for (int i = 0; i < 5; ++i) {
        store(cache, url(i), 10 * 1024);
    }
    // Tile 0 is looked at again; then more tiles push the cache over its bound.
    delete cache.data(url(0));
    for (int i = 5; i < 9; ++i) {
        store(cache, url(i), 10 * 1024);
    }
    // Qt Network holds the bound at each store, so one tile's worth may be over it in between.
    EXPECT_LE(cache.cacheSize(), (64 + 12) * 1024);
    EXPECT_TRUE(cache.metaData(url(0)).isValid()) << "used recently, kept";
    EXPECT_FALSE(cache.metaData(url(1)).isValid()) << "least recently used, gone first";
    EXPECT_TRUE(cache.metaData(url(8)).isValid());
}

}  // namespace
}  // namespace tarvel::kestrow
