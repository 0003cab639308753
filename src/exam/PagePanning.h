#pragma once

#include <QPoint>

#include <optional>

/// Pixels one wheel step scrolls the page view.
inline constexpr int kWheelScrollPixels = 50;

/// The scroll offset of one wheel step over the page view: up moves towards the top of the page.
QPoint WheelScrollOffset(bool stepUp);

/// Dragging the page with the mouse: the page follows the pointer while a button is held.
class PagePanning
{
public:
    /// A press of any button but the right one starts a drag at this point of the view.
    void press(QPoint at);
    /// The offset to scroll by so the page follows the pointer; none unless a drag is in progress.
    std::optional<QPoint> move(QPoint to);
    /// A release of any button ends the drag.
    void release();

    bool Panning() const { return panning_; }
    QPoint PanStart() const { return panStart_; }

private:
    bool panning_ = false;
    QPoint panStart_;
};
