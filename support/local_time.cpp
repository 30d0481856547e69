#include "support/local_time.h"

#include <cmath>

namespace tarvel {

std::tm local_calendar_time(double epoch_s) {
    std::time_t seconds = static_cast<std::time_t>(std::floor(epoch_s));
    std::tm fields{};
#ifdef _WIN32
    localtime_s(&fields, &seconds);
#else
    localtime_r(&seconds, &fields);
#endif
    return fields;
}

}  // namespace tarvel
