/*
 * Wheel steps and mouse drags become scroll offsets: press, move and release follow one drag, and
 * each move reports the step since the last.
 */
#include "PagePanning.h"

QPoint WheelScrollOffset(bool stepUp)
{
    return {0, stepUp ? -kWheelScrollPixels : kWheelScrollPixels};
}

void PagePanning::press(QPoint at)
{
    panning_ = true;
    panStart_ = at;
}

std::optional<QPoint> PagePanning::move(QPoint to)
{
    if (!panning_) {
        return std::nullopt;
    }
    // Start minus pointer: dragging from (100, 100) to (90, 120) gives (10, -20), and the new
    // point starts the next step.
    const QPoint offset = panStart_ - to;
    panStart_ = to;
    return offset;
}

void PagePanning::release()
{
    panning_ = false;
}
