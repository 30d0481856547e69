#pragma once

#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace tarvel {

// The service's public address, used when no configuration file names a server.
inline constexpr const char* DEFAULT_SERVER_URL = "https://tarvel.net";

// The configuration files, searched in this order in the program's own folder.
inline constexpr const char* PRIMARY_CONFIG_FILE = "pondro.json";
inline constexpr const char* SECONDARY_CONFIG_FILE = "tarvel.json";

// The folder that holds the running program; configuration and logbook files live there.
std::string _get_base_dir();

// Makes _get_base_dir answer `dir` (or the real folder again for nothing). For tests, which run
// the programs' code against a temporary program folder.
void set_base_dir_for_testing(std::optional<std::string> dir);

// The parsed JSON of `filename` in the base folder; nothing when it is missing or unreadable.
std::optional<nlohmann::json> _load_config_file(const std::string& filename);

// The value of `key` in the first configuration file whose value `accept` takes; nothing when
// no file has one.
std::optional<nlohmann::json> first_config_value(
    const char* key, const std::function<bool(const nlohmann::json&)>& accept);
// The string value of `key` in the first configuration file that has a non-blank one, trimmed.
std::optional<std::string> first_config_text(const char* key);

// The "api_key" of the first file that has a non-blank one, trimmed.
std::optional<std::string> get_pondro_api_key();

// The "server" of the first file that has a non-blank one, trimmed; else DEFAULT_SERVER_URL.
std::string get_server_url();

// Whether the Connect panel logs every request and response.
bool get_debug_api_requests();

// The own aircraft address the service derives from an API key: the first six hex digits of
// the key's MD5 digest, upper-cased. Nothing for an empty or blank key.
std::optional<std::string> compute_own_icao(const std::string& api_key);

// The MD5 digest of `data` as 32 lower-case hex digits.
std::string md5_hex(std::string_view data);

}  // namespace tarvel
