/*
 * Works out how large a page is drawn, how large it is worth decoding and whether a held decode is
 * good enough; DecodeCovers builds on PageDecodeSize, which builds on DrawnPageSize.
 */
#include "PageFit.h"

#include <algorithm>

namespace {

// Rounding slack between a decode and the size it is drawn at, in pixels.
constexpr int kCoverSlack = 2;

} // namespace

QSize DrawnPageSize(const QSize& natural, const PageFit& fit)
{
    if (natural.isEmpty()) {
        return {};
    }
    // Example: 1000 x 1400 at scale 0.5 gives 500 x 700.
    const QSize scaled = (QSizeF(natural) * fit.scale).toSize();
    const bool overflows = scaled.width() > fit.viewport.width() || scaled.height() > fit.viewport.height();
    // Only smOptimalScaled shrinks an overflowing page to the viewport; an empty viewport keeps
    // the plain scaled size.
    if (fit.mode == PageScaleMode::smOptimalScaled && overflows && !fit.viewport.isEmpty()) {
        return natural.scaled(fit.viewport, Qt::KeepAspectRatio);
    }
    return scaled;
}

QSize PageDecodeSize(const QSize& natural, const PageFit& fit)
{
    const QSize drawn = (QSizeF(DrawnPageSize(natural, fit)) * std::max(1.0, fit.pixelRatio)).toSize();
    // An empty target, or one not smaller than the natural size in either direction, falls back to
    // the natural size, so a decode is never upscaled.
    if (drawn.isEmpty() || drawn.width() >= natural.width() || drawn.height() >= natural.height()) {
        return natural;
    }
    return drawn;
}

bool DecodeCovers(const QSize& decoded, const QSize& natural, const PageFit& fit)
{
    if (decoded.isEmpty()) {
        return false;
    }
    // A full-size decode is sharp enough for any fit.
    if (decoded == natural) {
        return true;
    }
    const QSize needed = PageDecodeSize(natural, fit);
    // Example: a needed 500 x 700 is covered by 498 x 698 but not by 497 x 700.
    return decoded.width() + kCoverSlack >= needed.width() && decoded.height() + kCoverSlack >= needed.height();
}
