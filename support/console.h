#pragma once

#include <string_view>

namespace tarvel {

// Writes `line` and a line end to standard output and flushes, as one whole line even when
// several threads print at once. The console is the suite's only log.
void console_line(std::string_view line);

}  // namespace tarvel
