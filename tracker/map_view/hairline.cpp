#include "tracker/map_view/hairline.h"

#include <algorithm>
#include <cmath>

namespace tarvel::kestrow {

HairlineCanvas::HairlineCanvas(QImage& image, QRgb colour)
    : bits_(image.bits()),
      stride_(image.bytesPerLine()),
      width_(image.width()),
      height_(image.height()),
      colour_(colour) {}

void HairlineCanvas::polyline(const QPointF* points, qsizetype count) {
    for (qsizetype i = 0; i + 1 < count; ++i) {
        segment(points[i], points[i + 1], i + 2 == count);
    }
}

void HairlineCanvas::segment(QPointF from, QPointF to, bool with_end) {
    const double dx = to.x() - from.x();
    const double dy = to.y() - from.y();
    if (!std::isfinite(dx) || !std::isfinite(dy)) {
        return;
    }
    // Clipped to the image first (Liang-Barsky), so that a segment far outside costs nothing.
    double t0 = 0.0, t1 = 1.0;
    const auto clip = [&](double p, double q) {
        if (p == 0.0) {
            return q >= 0.0;
        }
        const double r = q / p;
        if (p < 0.0) {
            t0 = std::max(t0, r);
        } else {
            t1 = std::min(t1, r);
        }
        return t0 <= t1;
    };
    if (!clip(-dx, from.x()) || !clip(dx, width_ - from.x()) || !clip(-dy, from.y()) ||
        !clip(dy, height_ - from.y())) {
        return;
    }
    // The end pixel belongs to the next segment, unless the clip cut it off anyway.
    with_end = with_end || t1 < 1.0;
    // One pixel per step along the longer axis, the other axis rounded to its pixel.
    const bool steep = std::abs(dy) > std::abs(dx);
    const double major_from = steep ? from.y() : from.x();
    const double minor_from = steep ? from.x() : from.y();
    const double major_d = steep ? dy : dx;
    const double minor_d = steep ? dx : dy;
    const int major_limit = steep ? height_ : width_;
    const int minor_limit = steep ? width_ : height_;
    const int first = int(std::floor(major_from + t0 * major_d));
    const int last = int(std::floor(major_from + t1 * major_d));
    const int step = major_d < 0.0 ? -1 : 1;
    const int stop = with_end ? last + step : last;
    if (first == stop) {
        return;
    }
    int begin = first;
    int end = stop;
    if (step > 0) {
        begin = std::max(begin, 0);
        end = std::min(end, major_limit);
    } else {
        begin = std::min(begin, major_limit - 1);
        end = std::max(end, -1);
    }
    if ((end - begin) * step <= 0) {
        return;
    }
    // Locals, so that the compiler need not reload them after each pixel written.
    const QRgb colour = colour_;
    const uint keep = 255 - qAlpha(colour);
    uchar* const bits = bits_;
    const qsizetype stride = stride_;
    const int minor_max = minor_limit - 1;
    const double slope = major_d != 0.0 ? minor_d / major_d : 0.0;
    const double minor_step = slope * step;
    // The minor position at each pixel's centre along the major axis; the clip keeps it
    // inside the image but for rounding, which the clamp takes care of.
    double minor = minor_from + (begin + 0.5 - major_from) * slope;
    for (int m = begin; m != end; m += step, minor += minor_step) {
        const int n = std::clamp(int(minor), 0, minor_max);
        const int x = steep ? n : m;
        const int y = steep ? m : n;
        QRgb& pixel = reinterpret_cast<QRgb*>(bits + qsizetype(y) * stride)[x];
        pixel = colour + byte_mul(pixel, keep);
    }
}

}  // namespace tarvel::kestrow
