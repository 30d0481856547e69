#include "tracker/map_view/tile_loader.h"

#include "support/testing/child_process.h"
#include "support/testing/temp_dir.h"
#include "tracker/map_view/test_tile_server.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <optional>

namespace tarvel::kestrow {
namespace {

using testing::TestTileServer;

TileLoaderOptions options_in(const tarvel::testing::TempDir& dir, int max_concurrent = 6) {
    TileLoaderOptions options;
    options.cache_dir = QString::fromStdString(dir.path().string());
    options.max_concurrent_requests = max_concurrent;
    return options;
}

std::vector<TileId> row_of_tiles(int z, int y, int count) {
    std::vector<TileId> tiles;
    for (int x = 0; x < count; ++x) {
        tiles.push_back({z, x, y});
    }
    return tiles;
}

TEST(TileLoader, FillsTheUrlTemplate) {
    tarvel::testing::TempDir dir;
    TileLoader loader(options_in(dir));
    struct Case {
        const char* url_template;
        TileId tile;
        const char* url;
    };
    const Case cases[] = {
        {"https://tile.example.org/{z}/{x}/{y}.png",
         {5, 17, 11},
         "https://tile.example.org/5/17/11.png"},
        {"https://maps.example.com/vt/lyrs=m&hl=en&x={x}&y={y}&z={z}",
         {3, 1, 2},
         "https://maps.example.com/vt/lyrs=m&hl=en&x=1&y=2&z=3"},
        {"https://img.example.com/MapServer/tile/{z}/{y}/{x}",
         {12, 2148, 1389},
         "https://img.example.com/MapServer/tile/12/1389/2148"},
        {"https://{s}.tile.example.org/{z}/{x}/{y}.png",
         {4, 1, 1},
         "https://c.tile.example.org/4/1/1.png"},
    };
    for (const Case& c : cases) {
        loader.set_tile_server(c.url_template);
        EXPECT_EQ(loader.tile_url(c.tile).toStdString(), c.url);
    }
    // One tile always goes to the same subdomain, so that the disk cache knows it again.
    EXPECT_EQ(loader.tile_url({4, 1, 1}), loader.tile_url({4, 1, 1}));
    EXPECT_NE(loader.tile_url({4, 1, 1}), loader.tile_url({4, 2, 1}));
    loader.set_subdomains({"mt0"});
    EXPECT_EQ(loader.tile_url({4, 2, 1}).toStdString(), "https://mt0.tile.example.org/4/2/1.png");
}

TEST(TileLoader, UserAgentNamesTheProgramAndOptionalContact) {
    EXPECT_EQ(tile_user_agent().toStdString(), "Tarvel-Kestrow/3.2.0");
    EXPECT_EQ(tile_user_agent(" https://example.org/kestrow ").toStdString(),
              "Tarvel-Kestrow/3.2.0 (+https://example.org/kestrow)");
    tarvel::testing::TempDir dir;
    TileLoader loader(options_in(dir));
    EXPECT_EQ(loader.user_agent(), tile_user_agent());
    loader.set_user_agent({});
    EXPECT_EQ(loader.user_agent(), tile_user_agent());
}

TEST(TileLoader, DefaultCacheLivesInTheUsersCacheFolder) {
    // The user's cache folder is moved into a temporary one for the test.
    tarvel::testing::TempDir home;
    const QByteArray saved = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", QByteArray::fromStdString(home.path().string()));
    const QString expected =
        QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + "/map_tiles";
    QString cache_dir;
    {
        TileLoader loader;
        cache_dir = QDir::cleanPath(loader.cache_dir());
    }
    if (saved.isNull()) {
        qunsetenv("XDG_CACHE_HOME");
    } else {
        qputenv("XDG_CACHE_HOME", saved);
    }
    EXPECT_EQ(cache_dir, QDir::cleanPath(expected));
    EXPECT_TRUE(cache_dir.startsWith(QString::fromStdString(home.path().string())));
}

TEST(TileLoader, KeepsToTheRequestLimitAndCancelsTilesNoLongerWanted) {
    tarvel::testing::TempDir dir;
    TestTileServer server;
    server.hold();
    TileLoader loader(options_in(dir, 3));
    loader.set_tile_server(server.url_template());

    loader.request(row_of_tiles(4, 5, 10));
    EXPECT_EQ(loader.in_flight(), 3);
    EXPECT_EQ(loader.queued(), 7);
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.active() == 3; }, 5000));
    // Judged before the cancel: the server goes on holding a cancelled request's answer, so
    // the new requests may meet those three there.
    EXPECT_EQ(server.max_active(), 3);

    // The view moved on: the three on their way and the seven queued are no longer wanted.
    const std::vector<TileId> elsewhere = row_of_tiles(4, 9, 2);
    loader.request(elsewhere);
    EXPECT_EQ(loader.stats().cancelled, 3);
    EXPECT_EQ(loader.in_flight(), 2);
    EXPECT_EQ(loader.queued(), 0);

    QSignalSpy loaded(&loader, &TileLoader::tile_loaded);
    server.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded.count() == 2; }, 5000));
    for (const TileId& tile : elsewhere) {
        EXPECT_NE(loader.cached(tile), nullptr);
    }
    EXPECT_EQ(loader.cached({4, 0, 5}), nullptr);
    EXPECT_EQ(loader.stats().failures, 0);
}

TEST(TileLoader, NewServerDropsPendingRequestsAndTilesInMemory) {
    tarvel::testing::TempDir dir;
    TestTileServer server;
    TileLoader loader(options_in(dir, 2));
    loader.set_tile_server(server.url_template());
    loader.request({{1, 0, 0}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return loader.cached({1, 0, 0}) != nullptr; }, 5000));

    server.hold();
    loader.request(row_of_tiles(3, 0, 6));
    EXPECT_EQ(loader.in_flight(), 2);
    loader.set_tile_server(server.url_template("missing"), 12);
    EXPECT_EQ(loader.in_flight(), 0);
    EXPECT_EQ(loader.queued(), 0);
    EXPECT_EQ(loader.cached({1, 0, 0}), nullptr);
    EXPECT_EQ(loader.max_zoom(), 12);
    server.release();
    // Once the old server has answered, whatever reached the loader has been handled.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.active() == 0; }, 5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(loader.stats().tiles_loaded, 1);  // late answers of the old server are dropped
}

TEST(TileLoader, FailedTileIsNotAskedForAgainUntilTheRetryTime) {
    tarvel::testing::TempDir dir;
    TestTileServer server;
    ManualClock clock;
    TileLoaderOptions options = options_in(dir);
    options.clock = &clock;
    options.retry_after_s = 60.0;
    TileLoader loader(options);
    loader.set_tile_server(server.url_template("missing"));
    QSignalSpy failed(&loader, &TileLoader::tile_failed);

    loader.request({{2, 1, 1}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return failed.count() == 1; }, 5000));
    loader.request({{2, 1, 1}});
    EXPECT_EQ(loader.in_flight(), 0);
    clock.advance(61.0);
    loader.request({{2, 1, 1}});
    EXPECT_EQ(loader.in_flight(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return failed.count() == 2; }, 5000));
    EXPECT_EQ(server.requests(), 2);
}

TEST(TileLoader, NotAnImageCountsAsFailure) {
    tarvel::testing::TempDir dir;
    TestTileServer server;
    TileLoader loader(options_in(dir));
    loader.set_tile_server(server.url_template("broken"));
    QSignalSpy failed(&loader, &TileLoader::tile_failed);
    loader.request({{2, 1, 1}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return failed.count() == 1; }, 5000));
    EXPECT_EQ(loader.cached({2, 1, 1}), nullptr);
}

// When the server is gone or failing, the tiles seen before come from disk, however old.
TEST(TileLoader, UsesAnExpiredTileFromDiskWhenTheServerFailsOrIsGone) {
    for (const bool server_gone : {true, false}) {
        SCOPED_TRACE(server_gone ? "server gone" : "server answers 503");
        tarvel::testing::TempDir dir;
        std::optional<TestTileServer> server(std::in_place);
        server->set_cache_control("no-cache");  // stored, but to be revalidated before each use
        const QString url_template = server->url_template();
        {
            TileLoader loader(options_in(dir));
            loader.set_tile_server(url_template);
            loader.request({{3, 2, 2}});
            ASSERT_TRUE(QTest::qWaitFor([&] { return loader.cached({3, 2, 2}) != nullptr; }, 5000));
        }
        if (server_gone) {
            server.reset();  // its port now refuses connections
        } else {
            server->fail_with(503);
        }
        TileLoader offline(options_in(dir));
        offline.set_tile_server(url_template);
        QSignalSpy loaded(&offline, &TileLoader::tile_loaded);
        QSignalSpy failed(&offline, &TileLoader::tile_failed);
        offline.request({{3, 2, 2}, {3, 3, 3}});
        ASSERT_TRUE(QTest::qWaitFor([&] { return loaded.count() + failed.count() == 2; }, 10000));
        EXPECT_NE(offline.cached({3, 2, 2}), nullptr);  // the old copy
        EXPECT_EQ(offline.cached({3, 3, 3}), nullptr);  // never seen: nothing to show
        EXPECT_EQ(offline.stats().from_disk_cache, 1);
    }
}

}  // namespace
}  // namespace tarvel::kestrow
