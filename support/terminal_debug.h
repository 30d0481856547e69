#pragma once

#include <optional>
#include <set>
#include <string>

namespace tarvel {

// The console channels; a routine line names one and is printed only when the filter lets it.
inline constexpr const char* CHANNEL_ATC = "atc";
inline constexpr const char* CHANNEL_LEDGER = "ledger";
inline constexpr const char* CHANNEL_KESTROW = "kestrow";

// The environment variable that holds a filter text.
inline constexpr const char* TERMINAL_DEBUG_ENV = "TARVEL_TERMINAL_DEBUG";

// A parsed filter: nothing means every channel; otherwise the set of allowed channels (which
// may be empty: no channel).
using ChannelFilter = std::optional<std::set<std::string>>;

// Parses a filter text ("all", "none", "atc,ledger", ...).
ChannelFilter _parse_spec(const std::string& text);

// Prints `msg` as one line on standard output, unless the filter hides `channel`; with
// `always` the line is printed whatever the filter says. Safe from any thread.
void terminal_debug_print(const std::string& channel, const std::string& msg, bool always = false);

// True when a routine line of `channel` would be printed now; callers that build costly lines
// ask first. Safe from any thread.
bool terminal_debug_enabled(const std::string& channel);

// Sets the command-line filter: "none" with `quiet_terminal`, else the trimmed
// `terminal_debug` when it is not blank, else no command-line override.
void apply_cli_terminal_debug(const std::optional<std::string>& terminal_debug = std::nullopt,
                              bool quiet_terminal = false);

// Reads "terminal_debug" from the configuration files now and clears the cache.
void load_config_terminal_debug_spec();

// Clears the one-entry parse cache.
void invalidate_terminal_debug_cache();

// Forgets the command-line and configuration filters, as at program start. For tests.
void reset_terminal_debug_for_testing();

}  // namespace tarvel
