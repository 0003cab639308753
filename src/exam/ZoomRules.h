#pragma once

#include <QPoint>
#include <QSize>
#include <QString>

#include <optional>

/// How the page view draws its page.
enum class PageScaleMode
{
    smScale,        ///< always Scale times the page size
    smOptimalScaled ///< Scale times the page size when that fits the view, else fitted into it
};

/// The four zoom buttons above the page view.
enum class ZoomButton
{
    Btn_Zoom1,    ///< "1:1"
    Btn_ZoomPage, ///< "Page": the page's height 30 pixels short of the view's
    Btn_ZoomIn,   ///< 10 % larger
    Btn_ZoomOut   ///< 10 % smaller
};

/// The page view as the zoom rules see it.
struct ZoomView
{
    double scale = 1.0;
    QSize viewSize;   ///< the view control, in pixels
    QSize bitmapSize; ///< the page picture, in pixels; empty when the view shows none
};

/// What a zoom gesture asks of the page view: the new scale and mode, then a scroll.
struct ViewZoom
{
    double scale = 1.0;
    PageScaleMode scaleMode = PageScaleMode::smScale;
    QPoint scrollBy; ///< offset to scroll by once the scale is set; (0, 0) for none

    bool operator==(const ViewZoom&) const = default;
};

/// The view keeps this many pixels free below a page fitted to its height.
inline constexpr int kFitHeightMargin = 30;
/// A button zoom that ends below this scale jumps to kZoomAfterTooSmall.
inline constexpr double kZoomMinimum = 0.1;
inline constexpr double kZoomAfterTooSmall = 0.3;
/// No button zoom goes above this scale.
inline constexpr double kZoomMaximum = 1.5;
inline constexpr double kZoomInFactor = 1.1;
inline constexpr double kZoomOutFactor = 0.9;
/// Each right click adds this much to the scale until 1 would be reached.
inline constexpr double kRightClickStep = 0.2;

/// The scale at which the page's height is kFitHeightMargin pixels short of the view's. None when
/// no positive scale does that: no picture (height 0) or a view no taller than the margin.
std::optional<double> FitHeightScale(int viewHeight, int bitmapHeight);

/// The buttons' limits: a scale below 0.1 becomes 0.3, one above 1.5 becomes 1.5.
double ClampButtonScale(double scale);

/// The view after a zoom button. None means the view stays as it is: a PDF exam, whose pages the
/// PDF view zooms itself, or "Page" when no fit-height scale exists.
std::optional<ViewZoom> ZoomButtonResult(ZoomButton button, const ZoomView& view, const QString& pageKind);

/// The view after a right click: 0.2 larger each click until 1 would be reached, then back to the
/// fit-height scale (or 1 when there is none). Scrolls back by one view size.
ViewZoom RightClickZoom(const ZoomView& view);
