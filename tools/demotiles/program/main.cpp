// tarvel_demotiles: a tile server for the demo on 127.0.0.1 that answers
// /tiles/{z}/{x}/{y}.png with the plain grid map of demo_tile.h, so that the demo's map never
// asks a public tile server for anything.
#include <httplib.h>

#include <CLI/CLI.hpp>

#include <csignal>
#include <iostream>
#include <mutex>
#include <string>

#include "tools/demotiles/demo_tile.h"

namespace {

httplib::Server* running_server = nullptr;

void stop_on_signal(int) {
    if (running_server) {
        running_server->stop();
    }
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{
        "Tile server for the Tarvel demo: a plain grid map on 127.0.0.1 at "
        "/tiles/{z}/{x}/{y}.png"};
    app.set_version_flag("--version", "tarvel_demotiles 3.2.0");
    std::string host = "127.0.0.1";
    int port = 0;
    app.add_option("--host", host, "Loopback address to listen on")->capture_default_str();
    app.add_option("--port", port, "Port to listen on; 0 picks a free one and prints it")
        ->capture_default_str();
    CLI11_PARSE(app, argc, argv);
    if (host.rfind("127.", 0) != 0) {
        std::cerr << "tarvel_demotiles: listens on loopback addresses (127.x.x.x) only\n";
        return 2;
    }

    httplib::Server server;
    // Drawing is quick; one at a time keeps the painter's use simple.
    std::mutex drawing;
    server.Get(R"(/tiles/(\d+)/(\d+)/(\d+)\.png)", [&](const httplib::Request& request,
                                                       httplib::Response& response) {
        QByteArray png;
        try {
            std::lock_guard lock(drawing);
            png = tarvel::demotiles::render_demo_tile(std::stoi(request.matches[1]),
                                                      std::stoi(request.matches[2]),
                                                      std::stoi(request.matches[3]));
        } catch (const std::exception&) {
        }
        if (png.isEmpty()) {
            response.status = 404;
            return;
        }
        response.set_header("Cache-Control", "max-age=86400");
        response.set_content(png.constData(), static_cast<std::size_t>(png.size()), "image/png");
    });
    const int bound =
        port == 0 ? server.bind_to_any_port(host) : (server.bind_to_port(host, port) ? port : -1);
    if (bound <= 0) {
        std::cerr << "tarvel_demotiles: cannot listen on " << host << ":" << port << "\n";
        return 1;
    }
    std::cout << "Demo tiles on http://" << host << ":" << bound << "/tiles/{z}/{x}/{y}.png"
              << std::endl;
    running_server = &server;
    std::signal(SIGINT, stop_on_signal);
    std::signal(SIGTERM, stop_on_signal);
    server.listen_after_bind();
    return 0;
}
