#include "connect/status_line.h"

#include <QDateTime>

#include <cmath>

namespace tarvel {

std::string format_status_line(double epoch_s, std::string_view message) {
    // Qt's local time is the same on every platform the suite runs on, unlike localtime_r.
    const auto msecs = static_cast<qint64>(std::floor(epoch_s * 1000.0));
    const QString time = QDateTime::fromMSecsSinceEpoch(msecs).toString(QStringLiteral("HH:mm:ss"));
    std::string line;
    line.reserve(message.size() + 11);
    line += '[';
    line += time.toStdString();
    line += "] ";
    line += message;
    return line;
}

}  // namespace tarvel
