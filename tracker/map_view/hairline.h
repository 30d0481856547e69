#pragma once

#include <QImage>
#include <QPointF>
#include <QRgb>

namespace tarvel::kestrow {

// One-pixel lines blended straight into an ARGB32 premultiplied image: what a cosmetic pen
// without anti-aliasing draws, at a fraction of a painter's cost per pixel, for the thousands
// of short lines of a crowd of trails. Positions are image pixels.
class HairlineCanvas {
  public:
    // Starts on `image` (ARGB32_Premultiplied, not null) with the premultiplied `colour`.
    HairlineCanvas(QImage& image, QRgb colour);
    void set_colour(QRgb colour) { colour_ = colour; }
    // Draws a line of joined segments; the pixel where two segments meet is blended once.
    void polyline(const QPointF* points, qsizetype count);

  private:
    void segment(QPointF from, QPointF to, bool with_end);
    static QRgb byte_mul(QRgb x, uint a) {
        uint t = (x & 0xff00ff) * a;
        t = ((t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
        x = ((x >> 8) & 0xff00ff) * a;
        x = (x + ((x >> 8) & 0xff00ff) + 0x800080) & 0xff00ff00;
        return x | t;
    }

    uchar* bits_;
    qsizetype stride_;
    int width_;
    int height_;
    QRgb colour_;
};

}  // namespace tarvel::kestrow
