#include "PageView.h"

#include <QPainter>
#include <QScrollBar>

namespace {

const QColor kBackground(105, 105, 105);

} // namespace

PageView::PageView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFrameShape(QFrame::NoFrame);
    viewport()->setAutoFillBackground(false);
}

void PageView::setImage(const QImage& image)
{
    image_ = image;
    updateScrollBars();
    viewport()->update();
}

void PageView::setScale(double scale)
{
    if (scale > 0) {
        scale_ = scale;
        updateScrollBars();
        viewport()->update();
    }
}

void PageView::setScaleMode(ScaleMode mode)
{
    mode_ = mode;
    updateScrollBars();
    viewport()->update();
}

void PageView::setDraftResampling(bool draft)
{
    draft_ = draft;
    viewport()->update();
}

QSize PageView::drawnSize() const
{
    if (image_.isNull()) {
        return {};
    }
    const QSize scaled = (QSizeF(image_.size()) * scale_).toSize();
    const QSize room = viewport()->size();
    if (mode_ == ScaleMode::OptimalScaled && (scaled.width() > room.width() || scaled.height() > room.height())) {
        return image_.size().scaled(room, Qt::KeepAspectRatio);
    }
    return scaled;
}

QRect PageView::pageRect() const
{
    const QSize size = drawnSize();
    const QSize room = viewport()->size();
    const int x = size.width() < room.width() ? (room.width() - size.width()) / 2 : -horizontalScrollBar()->value();
    const int y = size.height() < room.height() ? (room.height() - size.height()) / 2 : -verticalScrollBar()->value();
    return {QPoint(x, y), size};
}

void PageView::updateScrollBars()
{
    const QSize size = drawnSize();
    const QSize room = viewport()->size();
    horizontalScrollBar()->setRange(0, qMax(0, size.width() - room.width()));
    verticalScrollBar()->setRange(0, qMax(0, size.height() - room.height()));
    horizontalScrollBar()->setPageStep(room.width());
    verticalScrollBar()->setPageStep(room.height());
}

void PageView::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event)
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), kBackground);
    if (!image_.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform, !draft_);
        painter.drawImage(pageRect(), image_);
    }
}

void PageView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void PageView::scrollContentsBy(int dx, int dy)
{
    Q_UNUSED(dx)
    Q_UNUSED(dy)
    viewport()->update();
}
