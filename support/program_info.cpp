#include "support/program_info.h"

#include <ostream>

namespace tarvel {

std::optional<int> answer_help_or_version(int argc, const char* const* argv,
                                          const ProgramInfo& info, std::ostream& out) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--version") {
            out << info.name << ' ' << SUITE_VERSION << '\n';
            return 0;
        }
        if (argument == "--help" || argument == "-h") {
            out << info.summary << "\n\nUsage: " << info.name << " [OPTIONS]\n\nOptions:\n";
            out << "  -h, --help        Print this help and exit\n";
            out << "  --version         Print the program's name and version and exit\n";
            for (const auto& [option, meaning] : info.options) {
                out << "  " << option;
                // The column of the meanings above.
                constexpr std::size_t column = 18;
                if (option.size() < column) {
                    out << std::string(column - option.size(), ' ');
                } else {
                    out << "\n" << std::string(column + 2, ' ');
                }
                out << meaning << '\n';
            }
            return 0;
        }
    }
    return std::nullopt;
}

std::optional<std::string> option_value(int argc, const char* const* argv, std::string_view name) {
    std::optional<std::string> value;
    const std::string flag = "--" + std::string(name);
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == flag && i + 1 < argc) {
            value = argv[++i];
        } else if (argument.size() > flag.size() && argument.substr(0, flag.size()) == flag &&
                   argument[flag.size()] == '=') {
            value = std::string(argument.substr(flag.size() + 1));
        }
    }
    return value;
}

}  // namespace tarvel
