#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarvel {

// The suite's release, which every program reports.
inline constexpr const char* SUITE_VERSION = "3.2.0";

// What a window program says about itself on the command line.
struct ProgramInfo {
    std::string name;     // the program file's name, e.g. "conmap"
    std::string summary;  // one sentence: what the program is
    // Its own options for the help text: (option with its value, what it does).
    std::vector<std::pair<std::string, std::string>> options;
};

// Answers "--help"/"-h" (usage and options) and "--version" ("{name} 3.2.0") on `out` and
// returns the exit code 0; nothing when neither was asked for. Other arguments are left alone:
// the window toolkit reads its own ("-platform", "-style", ...). Runs before any window exists,
// so it works without a display.
std::optional<int> answer_help_or_version(int argc, const char* const* argv,
                                          const ProgramInfo& info, std::ostream& out);
// The value of "--name VALUE" or "--name=VALUE" (the last one given), or nothing.
std::optional<std::string> option_value(int argc, const char* const* argv, std::string_view name);

}  // namespace tarvel
