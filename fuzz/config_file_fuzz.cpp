// The two configuration files beside the program, with any content: every reader answers, and
// what it answers has its promised form. The input holds both files, split at the first NUL.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "support/config_utils.h"
#include "support/terminal_debug.h"
#include "support/text.h"

namespace {

namespace fs = std::filesystem;

// One folder for the whole run, removed at its end; kept on the heap so that it outlives the
// removal at exit.
const fs::path& folder() {
    static const fs::path* dir = [] {
        auto* made = new fs::path(fs::temp_directory_path() /
                                  ("tarvel-config-fuzz-" + std::to_string(getpid())));
        fs::create_directories(*made);
        tarvel::set_base_dir_for_testing(made->string());
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(folder(), ignored);
        });
        return made;
    }();
    return *dir;
}

void write(const fs::path& path, std::string_view content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\0');
    const fs::path& dir = folder();
    write(dir / tarvel::PRIMARY_CONFIG_FILE, input.substr(0, split));
    std::error_code ignored;
    fs::remove(dir / tarvel::SECONDARY_CONFIG_FILE, ignored);
    if (split != std::string_view::npos) {
        write(dir / tarvel::SECONDARY_CONFIG_FILE, input.substr(split + 1));
    }

    auto key = tarvel::get_pondro_api_key();
    if (key && (key->empty() || *key != tarvel::trim(*key))) {
        std::abort();
    }
    const std::string server = tarvel::get_server_url();
    if (server.empty() || server != tarvel::trim(server)) {
        std::abort();
    }
    (void)tarvel::get_debug_api_requests();
    if (key) {
        auto icao = tarvel::compute_own_icao(*key);
        if (!icao || icao->size() != 6) {
            std::abort();
        }
    }
    tarvel::load_config_terminal_debug_spec();
    (void)tarvel::terminal_debug_enabled("atc");
    (void)tarvel::terminal_debug_enabled("ledger");
    return 0;
}
