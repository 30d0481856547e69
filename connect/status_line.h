#pragma once

#include <string>
#include <string_view>

namespace tarvel {

// One line of the panel's status log: "[{time}] {message}" with the local time of `epoch_s`
// (seconds since the epoch) as hours, minutes and seconds, e.g. "[14:03:07] Disconnected".
std::string format_status_line(double epoch_s, std::string_view message);

}  // namespace tarvel
