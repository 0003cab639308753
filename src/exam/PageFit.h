#pragma once

#include "exam/ZoomRules.h"

#include <QSize>

/// How the page view shows a page: the room it has, its zoom factor and its scale mode. Together
/// with a page's natural size this decides how large the page is drawn, and so how large it is
/// worth decoding.
struct PageFit
{
    QSize viewport;
    double scale = 1.0;
    PageScaleMode mode = PageScaleMode::smOptimalScaled;
    double pixelRatio = 1.0; ///< device pixels per drawn pixel: a scaled screen needs more of them

    bool operator==(const PageFit&) const = default;
};

/// The size a page of that natural size is drawn at: scale times its size, or, in smOptimalScaled
/// when that does not fit the viewport, fitted into it with its proportions kept. Empty for an
/// empty page.
QSize DrawnPageSize(const QSize& natural, const PageFit& fit);

/// The size worth decoding a page at: the size it is drawn at in device pixels, never more than its
/// natural size.
/// A scan decoded no larger than it is shown costs a fraction of the time and memory.
QSize PageDecodeSize(const QSize& natural, const PageFit& fit);

/// Whether a decode of that size is sharp enough to draw the page with the fit. A pixel or two of
/// rounding is allowed, so a layout that grows the view by a pixel costs no new decode.
bool DecodeCovers(const QSize& decoded, const QSize& natural, const PageFit& fit);
