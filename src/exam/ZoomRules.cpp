/*
 * Zoom arithmetic for the page view with no widget access: each gesture maps the current scale,
 * view size and picture size to a new scale, mode and scroll. Button results pass through
 * ClampButtonScale; right clicks step up and then fall back to the fit-height scale.
 */
#include "ZoomRules.h"

std::optional<double> FitHeightScale(int viewHeight, int bitmapHeight)
{
    const int usableHeight = viewHeight - kFitHeightMargin;
    if (bitmapHeight <= 0 || usableHeight <= 0) {
        return std::nullopt;
    }
    // A view 830 pixels high and a picture 1600 high give 800 / 1600 = 0.5.
    return static_cast<double>(usableHeight) / bitmapHeight;
}

double ClampButtonScale(double scale)
{
    if (scale < kZoomMinimum) {
        // Zooming out from 0.1 gives 0.09, which becomes 0.3.
        return kZoomAfterTooSmall;
    }
    if (scale > kZoomMaximum) {
        return kZoomMaximum;
    }
    return scale;
}

std::optional<ViewZoom> ZoomButtonResult(ZoomButton button, const ZoomView& view, const QString& pageKind)
{
    if (pageKind == QLatin1String("PDF")) {
        return std::nullopt;
    }
    ViewZoom zoom;
    switch (button) {
    case ZoomButton::Btn_Zoom1:
        zoom.scale = 1.0;
        // Scrolling back by the whole page brings its top-left corner into view.
        zoom.scrollBy = QPoint(-view.bitmapSize.width(), -view.bitmapSize.height());
        break;
    case ZoomButton::Btn_ZoomPage: {
        const std::optional<double> fit = FitHeightScale(view.viewSize.height(), view.bitmapSize.height());
        if (!fit) {
            return std::nullopt;
        }
        zoom.scale = *fit;
        // Only Page asks for OptimalScaled; the other buttons leave the default smScale.
        zoom.scaleMode = PageScaleMode::smOptimalScaled;
        break;
    }
    case ZoomButton::Btn_ZoomIn:
        zoom.scale = view.scale * kZoomInFactor;
        break;
    case ZoomButton::Btn_ZoomOut:
        zoom.scale = view.scale * kZoomOutFactor;
        break;
    }
    // The fit-height scale is clamped too: a fit of 2.0 becomes 1.5.
    zoom.scale = ClampButtonScale(zoom.scale);
    return zoom;
}

ViewZoom RightClickZoom(const ZoomView& view)
{
    ViewZoom zoom;
    zoom.scrollBy = QPoint(-view.viewSize.width(), -view.viewSize.height());
    zoom.scale = view.scale + kRightClickStep;
    // Scale 0.7 becomes 0.9 and is kept; 0.9 would become 1.1, so the fit-height scale is taken
    // instead.
    if (zoom.scale >= 1.0) {
        zoom.scale = FitHeightScale(view.viewSize.height(), view.bitmapSize.height()).value_or(1.0);
    }
    return zoom;
}
