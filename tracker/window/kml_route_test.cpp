// Reading routes from KML files written into a temporary folder: what counts as a route, and
// that malformed and hostile files give an empty route quickly without reading anything
// outside the file.
#include "tracker/window/kml_route.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <QElapsedTimer>

#include <atomic>
#include <fstream>
#include <thread>

#include "support/testing/temp_dir.h"

namespace tarvel::kestrow {
namespace {

std::string kml_document(const std::string& placemarks, const std::string& ns = KML_NAMESPACE) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kml xmlns=\"" + ns + "\"><Document>" +
           placemarks + "</Document></kml>\n";
}

std::string line_string(const std::string& coordinates) {
    return "<Placemark><LineString><coordinates>" + coordinates +
           "</coordinates></LineString></Placemark>";
}

class KmlRouteTest : public ::testing::Test {
  protected:
    std::vector<GeoPoint> parse(const std::string& content) {
        return parse_kml_file(QString::fromStdString(dir.write("route.kml", content).string()));
    }
    tarvel::testing::TempDir dir;
};

TEST_F(KmlRouteTest, LineStringsAreJoinedInDocumentOrder) {
    const std::string content = kml_document(
        "<Folder><Placemark><name>EDDH</name><Point><coordinates>9.99,53.63,0</coordinates>"
        "</Point></Placemark></Folder>" +
        line_string("\n  9.988,53.630,50 10.5,54.1,35000\n\t11.2,54.9 ") +
        "<Folder><Placemark><MultiGeometry>" +
        "<LineString><coordinates>12.0,55.2,36000 12.65,55.62</coordinates></LineString>" +
        "</MultiGeometry></Placemark></Folder>");
    const std::vector<GeoPoint> route = parse(content);
    const std::vector<GeoPoint> want{
        {53.630, 9.988}, {54.1, 10.5}, {54.9, 11.2}, {55.2, 12.0}, {55.62, 12.65}};
    EXPECT_EQ(route, want);
    // The same text from memory reads the same.
    EXPECT_EQ(read_kml_data(QByteArray::fromStdString(content)).waypoints, want);
}

TEST_F(KmlRouteTest, FaultsGiveAnEmptyRoute) {
    struct Case {
        const char* what;
        std::string content;
        size_t points;
    };
    const Case cases[] = {
        {"no namespace", kml_document(line_string("9.9,53.6 10.5,54.1"), ""), 0},
        {"another namespace",
         kml_document(line_string("9.9,53.6 10.5,54.1"), "http://earth.google.com/kml/2.1"), 0},
        {"one bad number", kml_document(line_string("9.9,53.6 10.5,54.x1 11,55")), 0},
        {"one bad number in a second line string",
         kml_document(line_string("9.9,53.6") + line_string("10,5O.0")), 0},
        {"a latitude off the earth", kml_document(line_string("9.9,53.6 10.5,95")), 0},
        {"not a finite number", kml_document(line_string("9.9,53.6 nan,54")), 0},
        {"coordinates without text",
         kml_document("<Placemark><LineString><coordinates/></LineString></Placemark>"), 0},
        {"not XML", "this is no route", 0},
        {"cut short", kml_document(line_string("9.9,53.6 10.5,54.1")).substr(0, 120), 0},
        {"empty file", "", 0},
        {"coordinates outside a line string",
         kml_document("<Placemark><Point><coordinates>9.9,53.6</coordinates></Point></Placemark>"),
         0},
        {"tuples with one part are skipped", kml_document(line_string("9.9 10.5,54.1 11")), 1},
        {"blank coordinates", kml_document(line_string("  \n ") + line_string("1,2")), 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parse(c.content).size(), c.points) << c.what;
    }
    EXPECT_TRUE(
        parse_kml_file(QString::fromStdString((dir.path() / "missing.kml").string())).empty());
}

// An HTTP server on 127.0.0.1 that counts every request, to show that nothing is fetched.
class CountingServer {
  public:
    CountingServer() {
        server_.set_pre_routing_handler([this](const httplib::Request&, httplib::Response& res) {
            ++requests_;
            res.set_content("<!ENTITY inner \"pwned\">", "application/xml-dtd");
            return httplib::Server::HandlerResponse::Handled;
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) {
            std::this_thread::yield();
        }
    }
    ~CountingServer() {
        server_.stop();
        thread_.join();
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    int requests() const { return requests_; }

  private:
    httplib::Server server_;
    int port_ = 0;
    std::atomic<int> requests_{0};
    std::thread thread_;
};

TEST_F(KmlRouteTest, EntitiesAreNeitherExpandedNorFetched) {
    CountingServer server;
    const std::string body = line_string("9.9,53.6 10.5,54.1");
    const std::string external =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE kml [\n<!ENTITY ext SYSTEM \"" +
        server.url("/route.txt") + "\">\n<!ENTITY % dtd SYSTEM \"" + server.url("/evil.dtd") +
        "\"> %dtd;\n]>\n<kml xmlns=\"" + KML_NAMESPACE + "\"><Document>" +
        line_string("9.9,53.6 &ext;") + "</Document></kml>";
    std::string laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE kml [\n<!ENTITY lol0 \"1,2 \">\n";
    for (int i = 1; i <= 12; ++i) {
        laughs += "<!ENTITY lol" + std::to_string(i) + " \"";
        for (int j = 0; j < 10; ++j) {
            laughs += "&lol" + std::to_string(i - 1) + ";";
        }
        laughs += "\">\n";
    }
    laughs += "]>\n<kml xmlns=\"" + std::string(KML_NAMESPACE) + "\"><Document>" +
              line_string("&lol12;") + "</Document></kml>";
    const std::string undeclared = kml_document(line_string("9.9,53.6 &nothing;"));
    const std::string plain_doctype =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE kml>\n" +
        kml_document(body).substr(
            std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n").size());

    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(parse(external).empty());
    EXPECT_TRUE(parse(laughs).empty());
    EXPECT_TRUE(parse(undeclared).empty());
    EXPECT_LT(timer.elapsed(), 2000);
    // A document type without entities is harmless, also one that names an outside DTD,
    // which is not read.
    EXPECT_EQ(parse(plain_doctype).size(), 2u);
    const std::string outside_dtd = "<?xml version=\"1.0\"?>\n<!DOCTYPE kml SYSTEM \"" +
                                    server.url("/kml.dtd") + "\">\n" + "<kml xmlns=\"" +
                                    KML_NAMESPACE + "\"><Document>" + body + "</Document></kml>";
    EXPECT_EQ(parse(outside_dtd).size(), 2u);
    EXPECT_EQ(server.requests(), 0);
}

TEST_F(KmlRouteTest, DeepNestingAndHugeFilesAreRefusedQuickly) {
    std::string deep =
        "<?xml version=\"1.0\"?>\n<kml xmlns=\"" + std::string(KML_NAMESPACE) + "\">";
    for (int i = 0; i < 200000; ++i) {
        deep += "<Folder>";
    }
    deep += line_string("9.9,53.6");
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(parse(deep).empty());

    // A 100 MB file is refused by its size, before it is read.
    const std::filesystem::path huge = dir.path() / "huge.kml";
    {
        std::ofstream out(huge, std::ios::binary);
        out << kml_document(line_string("9.9,53.6"));
    }
    std::filesystem::resize_file(huge, 100LL * 1024 * 1024);
    const KmlRoute route = read_kml_route(QString::fromStdString(huge.string()));
    EXPECT_TRUE(route.too_large);
    EXPECT_TRUE(route.waypoints.empty());
    EXPECT_LT(timer.elapsed(), 2000);

    // Just below the limit a valid file is read whole.
    std::string big = kml_document(line_string("9.9,53.6 10.5,54.1") + "<!--" +
                                   std::string(KML_MAX_BYTES - 400, 'x') + "-->");
    EXPECT_EQ(parse(big).size(), 2u);
}

TEST_F(KmlRouteTest, ACancelledReadingGivesUp) {
    const std::string path = dir.write("route.kml", kml_document(line_string("9.9,53.6"))).string();
    std::atomic<bool> cancel{true};
    EXPECT_TRUE(read_kml_route(QString::fromStdString(path), &cancel).waypoints.empty());
    EXPECT_EQ(parse_kml_file(QString::fromStdString(path)).size(), 1u);
}

}  // namespace
}  // namespace tarvel::kestrow
