// tarvel_basemap FOLDER OUTPUT: reads countries-110m.json and countries-50m.json from FOLDER
// (the world-atlas package) and writes the built-in basemap to OUTPUT.
#include <fstream>
#include <iostream>
#include <sstream>

#include "tools/basemap/basemap_writer.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: tarvel_basemap WORLD_ATLAS_FOLDER OUTPUT_FILE\n";
        return 2;
    }
    try {
        std::vector<std::pair<int, tarvel::basemap::Level>> levels;
        for (const int scale : {110, 50}) {
            const std::string name =
                std::string(argv[1]) + "/countries-" + std::to_string(scale) + "m.json";
            std::ifstream in(name);
            if (!in) {
                throw std::runtime_error("cannot read " + name);
            }
            levels.emplace_back(scale, tarvel::basemap::read_topology(nlohmann::json::parse(in)));
            std::cout << name << ": " << levels.back().second.land.size() << " land polygons, "
                      << levels.back().second.borders.size() << " borders\n";
        }
        const std::string bytes = tarvel::basemap::write_basemap(levels);
        std::ofstream out(argv[2], std::ios::binary);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        if (!out) {
            throw std::runtime_error(std::string("cannot write ") + argv[2]);
        }
        std::cout << "wrote " << bytes.size() << " bytes to " << argv[2] << "\n";
    } catch (const std::exception& error) {
        std::cerr << "tarvel_basemap: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
