#include "support/terminal_debug.h"

#include <cstdlib>
#include <mutex>
#include <vector>

#include "support/config_utils.h"
#include "support/console.h"
#include "support/json_text.h"
#include "support/text.h"

namespace tarvel {

namespace {

const std::set<std::string> _VALID = {CHANNEL_ATC, CHANNEL_LEDGER, CHANNEL_KESTROW};

// The process-wide filter state; one mutex keeps the lazily read configuration value and the
// one-entry cache consistent across the threads that print.
struct FilterState {
    std::mutex mutex;
    std::optional<std::string> cli_spec;              // _CLI_SPEC
    bool config_read = false;                         // false: the not-read-yet mark
    std::optional<std::string> config_terminal_spec;  // _CONFIG_TERMINAL_SPEC
    std::optional<std::string> parse_raw;             // _PARSE_RAW
    ChannelFilter parse_allowed;                      // _PARSE_ALLOWED
    bool parse_cached = false;
};

FilterState& state() {
    static FilterState s;
    return s;
}

std::optional<std::string> _scan_config_terminal_debug_spec() {
    for (const char* name : {PRIMARY_CONFIG_FILE, SECONDARY_CONFIG_FILE}) {
        auto config = _load_config_file(name);
        if (!config || config->empty() || !config->is_object()) {
            continue;
        }
        auto it = config->find("terminal_debug");
        if (it == config->end() || it->is_null()) {
            continue;
        }
        std::string text;
        if (it->is_array()) {
            for (const auto& element : *it) {
                std::string piece = trim(json_text(element));
                if (piece.empty()) {
                    continue;
                }
                if (!text.empty()) {
                    text += ",";
                }
                text += piece;
            }
        } else {
            text = trim(json_text(*it));
        }
        if (text.empty()) {
            return std::nullopt;
        }
        return text;
    }
    return std::nullopt;
}

// Must be called with the state's mutex held.
std::string raw_filter_text(FilterState& s) {
    if (s.cli_spec) {
        std::string text = trim(*s.cli_spec);
        return text.empty() ? "all" : text;
    }
    if (const char* env = std::getenv(TERMINAL_DEBUG_ENV)) {
        std::string text = trim(env);
        if (!text.empty()) {
            return text;
        }
    }
    if (!s.config_read) {
        s.config_terminal_spec = _scan_config_terminal_debug_spec();
        s.config_read = true;
    }
    if (s.config_terminal_spec) {
        std::string text = trim(*s.config_terminal_spec);
        if (!text.empty()) {
            return text;
        }
    }
    return "all";
}

// Must be called with the state's mutex held.
ChannelFilter _allowed_channels(FilterState& s) {
    std::string raw = raw_filter_text(s);
    if (s.parse_cached && s.parse_raw == raw && s.parse_allowed) {
        return s.parse_allowed;
    }
    ChannelFilter allowed = _parse_spec(raw);
    s.parse_raw = raw;
    s.parse_allowed = allowed;
    s.parse_cached = true;
    return allowed;
}

}  // namespace

ChannelFilter _parse_spec(const std::string& text) {
    static const std::set<std::string> all_words = {"",     "all", "*",   "full",
                                                    "true", "1",   "yes", "on"};
    static const std::set<std::string> none_words = {"none", "off", "false", "0", "no", "silent"};
    std::string spec = to_lower(trim(text));
    if (all_words.count(spec)) {
        return std::nullopt;
    }
    if (none_words.count(spec)) {
        return std::set<std::string>{};
    }
    for (char& c : spec) {
        if (c == ';') {
            c = ',';
        }
    }
    std::set<std::string> kept;
    size_t start = 0;
    while (start <= spec.size()) {
        size_t comma = spec.find(',', start);
        if (comma == std::string::npos) {
            comma = spec.size();
        }
        std::string piece = trim(spec.substr(start, comma - start));
        if (piece == "client") {
            piece = CHANNEL_ATC;
        }
        if (_VALID.count(piece)) {
            kept.insert(piece);
        }
        start = comma + 1;
    }
    if (kept.empty()) {
        return std::nullopt;
    }
    return kept;
}

bool terminal_debug_enabled(const std::string& channel) {
    const std::string name = to_lower(trim(channel));
    ChannelFilter allowed;
    {
        FilterState& s = state();
        std::lock_guard lock(s.mutex);
        allowed = _allowed_channels(s);
    }
    return !allowed || allowed->count(name) != 0;
}

void terminal_debug_print(const std::string& channel, const std::string& msg, bool always) {
    if (!always && !terminal_debug_enabled(channel)) {
        return;
    }
    console_line(msg);
}

void apply_cli_terminal_debug(const std::optional<std::string>& terminal_debug,
                              bool quiet_terminal) {
    FilterState& s = state();
    std::lock_guard lock(s.mutex);
    if (quiet_terminal) {
        s.cli_spec = "none";
    } else if (terminal_debug && !trim(*terminal_debug).empty()) {
        s.cli_spec = trim(*terminal_debug);
    } else {
        s.cli_spec.reset();
    }
    s.parse_cached = false;
}

void load_config_terminal_debug_spec() {
    auto spec = _scan_config_terminal_debug_spec();
    FilterState& s = state();
    std::lock_guard lock(s.mutex);
    s.config_terminal_spec = std::move(spec);
    s.config_read = true;
    s.parse_cached = false;
}

void invalidate_terminal_debug_cache() {
    FilterState& s = state();
    std::lock_guard lock(s.mutex);
    s.parse_cached = false;
}

void reset_terminal_debug_for_testing() {
    FilterState& s = state();
    std::lock_guard lock(s.mutex);
    s.cli_spec.reset();
    s.config_read = false;
    s.config_terminal_spec.reset();
    s.parse_cached = false;
}

}  // namespace tarvel
