#pragma once

// A tile server on 127.0.0.1 for the map view's tests (tests include this header; the library
// does not). It answers /tiles/{z}/{x}/{y}.png with a PNG, /missing/... with 404 and
// /broken/... with a body that is not an image, counts requests and keeps the User-Agent.

#include <httplib.h>

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QString>

#include <condition_variable>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

namespace tarvel::kestrow::testing {

// Colours of the two tile variants, in a chessboard by column and row.
inline const QColor TEST_TILE_LIGHT{0xA8, 0xD5, 0x8E};
inline const QColor TEST_TILE_DARK{0x7F, 0xB8, 0xD9};

inline QByteArray make_test_tile_png(const QColor& colour) {
    QImage image(256, 256, QImage::Format_ARGB32);
    image.fill(colour);
    QPainter painter(&image);
    painter.setPen(QPen(colour.darker(130), 2));
    painter.drawLine(20, 200, 236, 40);  // a "road", so that screenshots show tile edges
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

class TestTileServer {
  public:
    // Listens on a port the system picks, or on `port` when one is given.
    explicit TestTileServer(int port = 0)
        : light_png_(make_test_tile_png(TEST_TILE_LIGHT)),
          dark_png_(make_test_tile_png(TEST_TILE_DARK)) {
        server_.Get(R"(/(tiles|missing|broken)/(\d+)/(\d+)/(\d+)\.png)",
                    [this](const httplib::Request& request, httplib::Response& response) {
                        answer(request, response);
                    });
        // Stopping waits for idle keep-alive connections; a short wait keeps tests quick.
        server_.set_keep_alive_timeout(1);
        if (port == 0) {
            port_ = server_.bind_to_any_port("127.0.0.1");
        } else if (server_.bind_to_port("127.0.0.1", port)) {
            port_ = port;
        }
        if (port_ <= 0) {
            throw std::runtime_error("test tile server: cannot bind 127.0.0.1");
        }
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // The socket listens from bind on, so early connections wait in its backlog.
        while (!server_.is_running()) {
            std::this_thread::yield();
        }
    }
    ~TestTileServer() { stop(); }
    TestTileServer(const TestTileServer&) = delete;
    TestTileServer& operator=(const TestTileServer&) = delete;

    int port() const { return port_; }
    QString url_template(const QString& kind = "tiles") const {
        return QString("http://127.0.0.1:%1/%2/{z}/{x}/{y}.png").arg(port_).arg(kind);
    }

    // Requests are held unanswered until released (to test limits and cancellation).
    void hold() {
        std::lock_guard lock(mutex_);
        holding_ = true;
    }
    void release() {
        {
            std::lock_guard lock(mutex_);
            holding_ = false;
        }
        released_.notify_all();
    }
    // Every request gets this HTTP status and no tile from now on (0: normal service again).
    void fail_with(int status) {
        std::lock_guard lock(mutex_);
        fail_status_ = status;
    }
    void set_cache_control(const std::string& value) {
        std::lock_guard lock(mutex_);
        cache_control_ = value;
    }

    int requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    int requests_for(const std::string& path) const {
        std::lock_guard lock(mutex_);
        const auto it = per_path_.find(path);
        return it == per_path_.end() ? 0 : it->second;
    }
    int active() const {
        std::lock_guard lock(mutex_);
        return active_;
    }
    int max_active() const {
        std::lock_guard lock(mutex_);
        return max_active_;
    }
    std::string last_user_agent() const {
        std::lock_guard lock(mutex_);
        return last_user_agent_;
    }

    void stop() {
        release();
        if (thread_.joinable()) {
            server_.stop();
            thread_.join();
        }
    }

  private:
    void answer(const httplib::Request& request, httplib::Response& response) {
        std::string cache_control;
        int fail_status = 0;
        {
            std::unique_lock lock(mutex_);
            ++requests_;
            ++per_path_[request.path];
            last_user_agent_ = request.get_header_value("User-Agent");
            ++active_;
            max_active_ = std::max(max_active_, active_);
            released_.wait(lock, [this] { return !holding_; });
            --active_;
            cache_control = cache_control_;
            fail_status = fail_status_;
        }
        if (fail_status != 0) {
            response.status = fail_status;
            response.set_content("try again later", "text/plain");
            return;
        }
        const std::string kind = request.matches[1];
        if (kind == "missing") {
            response.status = 404;
            response.set_content("no such tile", "text/plain");
            return;
        }
        if (kind == "broken") {
            response.set_content("<html>maintenance</html>", "image/png");
            return;
        }
        const int x = std::stoi(request.matches[3]);
        const int y = std::stoi(request.matches[4]);
        const QByteArray& png = (x + y) % 2 == 0 ? light_png_ : dark_png_;
        response.set_header("Cache-Control", cache_control);
        response.set_header("Last-Modified", "Mon, 01 Jan 2024 00:00:00 GMT");
        response.set_content(png.constData(), std::size_t(png.size()), "image/png");
    }

    const QByteArray light_png_;
    const QByteArray dark_png_;
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable released_;
    bool holding_ = false;
    std::string cache_control_ = "public, max-age=86400";
    int fail_status_ = 0;
    int requests_ = 0;
    std::map<std::string, int> per_path_;
    int active_ = 0;
    int max_active_ = 0;
    std::string last_user_agent_;
};

}  // namespace tarvel::kestrow::testing
