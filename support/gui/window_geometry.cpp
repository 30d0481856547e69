#include "support/gui/window_geometry.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace tarvel {

namespace {

// Without any screen (a broken display set-up) windows get a common desktop size rather than
// collapsing to nothing.
constexpr ScreenSize FALLBACK_SCREEN{1920, 1080};

QScreen* screen_of(QWidget* window) {
    if (window != nullptr && window->screen() != nullptr) {
        return window->screen();
    }
    return QGuiApplication::primaryScreen();
}

int to_logical(int physical_px, double device_pixel_ratio) {
    return static_cast<int>(std::lround(physical_px / device_pixel_ratio));
}

}  // namespace

void QtRootWindow::update_idletasks() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

ScreenSize QtRootWindow::screen_size() {
    QScreen* screen = screen_of(window_);
    if (screen == nullptr) {
        return FALLBACK_SCREEN;
    }
    const double ratio = screen->devicePixelRatio();
    const QRect geometry = screen->geometry();
    return ScreenSize{static_cast<int>(std::lround(geometry.width() * ratio)),
                      static_cast<int>(std::lround(geometry.height() * ratio))};
}

void QtRootWindow::set_scaling(double /*pixels_per_point*/) {}

bool apply_geometry(QWidget* window, const std::string& geometry) {
    auto parsed = parse_geometry(geometry);
    if (window == nullptr || !parsed) {
        return false;
    }
    QScreen* screen = screen_of(window);
    const double ratio = screen != nullptr ? screen->devicePixelRatio() : 1.0;
    window->resize(to_logical(parsed->width, ratio), to_logical(parsed->height, ratio));
    if (!parsed->has_offsets) {
        return true;
    }
    int x = to_logical(parsed->x, ratio);
    int y = to_logical(parsed->y, ratio);
    if (parsed->offset_sign == '-') {
        const QRect area = screen != nullptr
                               ? screen->geometry()
                               : QRect(0, 0, FALLBACK_SCREEN.width, FALLBACK_SCREEN.height);
        const QRect frame = window->frameGeometry();
        x = area.x() + area.width() - x - frame.width();
        y = area.y() + area.height() - y - frame.height();
    }
    window->move(x, y);
    return true;
}

}  // namespace tarvel
