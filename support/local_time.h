#pragma once

#include <ctime>

namespace tarvel {

// The local calendar fields of a wall-clock time in seconds since the epoch (fraction dropped).
std::tm local_calendar_time(double epoch_s);

}  // namespace tarvel
