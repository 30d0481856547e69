#include "support/config_utils.h"

#include <openssl/evp.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>

#include "support/text.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace tarvel {

namespace {

std::mutex base_dir_mutex;
std::optional<std::string> base_dir_override;

std::filesystem::path executable_path() {
#ifdef _WIN32
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) {
            return {};
        }
        if (n < buffer.size()) {
            buffer.resize(n);
            return std::filesystem::path(buffer);
        }
        buffer.resize(buffer.size() * 2);
    }
#else
    std::error_code ec;
    auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : path;
#endif
}

// The two configuration files in search order, each parsed, skipping missing, unreadable and
// empty ones.
template <typename Visit>
void for_each_config(Visit&& visit) {
    for (const char* name : {PRIMARY_CONFIG_FILE, SECONDARY_CONFIG_FILE}) {
        auto config = _load_config_file(name);
        if (!config || config->empty()) {
            continue;
        }
        if (visit(*config)) {
            return;
        }
    }
}

}  // namespace

std::string _get_base_dir() {
    {
        std::lock_guard lock(base_dir_mutex);
        if (base_dir_override) {
            return *base_dir_override;
        }
    }
    auto exe = executable_path();
    if (exe.empty()) {
        return std::filesystem::current_path().string();
    }
    return exe.parent_path().string();
}

void set_base_dir_for_testing(std::optional<std::string> dir) {
    std::lock_guard lock(base_dir_mutex);
    base_dir_override = std::move(dir);
}

std::optional<nlohmann::json> _load_config_file(const std::string& filename) {
    std::filesystem::path path = std::filesystem::path(_get_base_dir()) / filename;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::stringstream content;
    content << in.rdbuf();
    auto parsed = nlohmann::json::parse(content.str(), nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded()) {
        return std::nullopt;
    }
    return parsed;
}

std::optional<nlohmann::json> first_config_value(
    const char* key, const std::function<bool(const nlohmann::json&)>& accept) {
    std::optional<nlohmann::json> found;
    for_each_config([&](const nlohmann::json& config) {
        if (!config.is_object()) {
            return false;
        }
        auto it = config.find(key);
        if (it == config.end() || !accept(*it)) {
            return false;
        }
        found = *it;
        return true;
    });
    return found;
}

std::optional<std::string> first_config_text(const char* key) {
    const std::optional<nlohmann::json> value =
        first_config_value(key, [](const nlohmann::json& v) {
            return v.is_string() && !trim(v.get<std::string>()).empty();
        });
    if (!value) {
        return std::nullopt;
    }
    return trim(value->get<std::string>());
}

std::optional<std::string> get_pondro_api_key() {
    return first_config_text("api_key");
}

std::string get_server_url() {
    return first_config_text("server").value_or(DEFAULT_SERVER_URL);
}

bool get_debug_api_requests() {
    std::optional<bool> decided;
    for_each_config([&](const nlohmann::json& config) {
        if (!config.is_object()) {
            return false;
        }
        // A file that exists but lacks the key decides false.
        nlohmann::json value = config.value("debug_api_requests", nlohmann::json("False"));
        if (value.is_boolean()) {
            decided = value.get<bool>();
            return true;
        }
        if (value.is_string()) {
            decided = to_lower(value.get<std::string>()) == "true";
            return true;
        }
        return false;
    });
    return decided.value_or(false);
}

std::string md5_hex(std::string_view data) {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1 ||
        EVP_DigestUpdate(ctx.get(), data.data(), data.size()) != 1 ||
        EVP_DigestFinal_ex(ctx.get(), digest.data(), &length) != 1) {
        return {};
    }
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        out.push_back(hex[digest[i] >> 4]);
        out.push_back(hex[digest[i] & 0x0f]);
    }
    return out;
}

std::optional<std::string> compute_own_icao(const std::string& api_key) {
    if (trim(api_key).empty()) {
        return std::nullopt;
    }
    std::string digest = md5_hex(api_key);
    if (digest.size() < 6) {
        return std::nullopt;
    }
    return to_upper(digest.substr(0, 6));
}

}  // namespace tarvel
