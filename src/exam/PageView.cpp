#include "PageView.h"

#include <QImageReader>
#include <QPainter>
#include <QScrollBar>

namespace {

const QColor kBackground(105, 105, 105);
// A picture is decoded reduced only when it is at least this many times the view's size.
constexpr int kReducedDecodeFactor = 2;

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
    pageSize_ = image.size();
    pictureFile_.clear();
    updateScrollBars();
    viewport()->update();
}

bool PageView::loadPicture(const QString& path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize natural = reader.size();
    const QSize room = viewport()->size() * kReducedDecodeFactor;
    const bool reduce =
        natural.isValid() && !room.isEmpty() && natural.width() > room.width() && natural.height() > room.height();
    if (reduce) {
        reader.setScaledSize(natural.scaled(room, Qt::KeepAspectRatio));
    }
    const QImage picture = reader.read();
    if (picture.isNull()) {
        return false;
    }
    setImage(picture);
    if (reduce) {
        pageSize_ = natural;
        pictureFile_ = path;
        updateScrollBars();
    }
    return true;
}

void PageView::Scroll(QPoint offset)
{
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + offset.x());
    verticalScrollBar()->setValue(verticalScrollBar()->value() + offset.y());
}

void PageView::decodeFullSizeIfNeeded(const QSize& drawn)
{
    if (pictureFile_.isEmpty() || (drawn.width() <= image_.width() && drawn.height() <= image_.height())) {
        return;
    }
    QImageReader reader(pictureFile_);
    reader.setAutoTransform(true);
    const QImage full = reader.read();
    pictureFile_.clear();
    if (!full.isNull()) {
        image_ = full;
    }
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
    const QSize scaled = (QSizeF(pageSize_) * scale_).toSize();
    const QSize room = viewport()->size();
    if (mode_ == ScaleMode::OptimalScaled && (scaled.width() > room.width() || scaled.height() > room.height())) {
        return pageSize_.scaled(room, Qt::KeepAspectRatio);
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
        const QRect page = pageRect();
        decodeFullSizeIfNeeded(page.size());
        painter.setRenderHint(QPainter::SmoothPixmapTransform, !draft_);
        painter.drawImage(page, image_);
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
