#include "PageView.h"

#include "exam/PageImageCache.h"

#include <QPainter>
#include <QScrollBar>

namespace {

const QColor kBackground(105, 105, 105);

PageScaleMode fitMode(PageView::ScaleMode mode)
{
    return mode == PageView::ScaleMode::Scale ? PageScaleMode::smScale : PageScaleMode::smOptimalScaled;
}

} // namespace

PageView::PageView(QWidget* parent) : QAbstractScrollArea(parent), cache_(new PageImageCache(1, this))
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFrameShape(QFrame::NoFrame);
    viewport()->setAutoFillBackground(false);
}

PageView::~PageView() = default;

void PageView::setImage(const QImage& image)
{
    setPageFiles({});
    shownFile_.clear();
    shownIndex_ = -1;
    showDecoded({image, image.size()}, QString());
}

bool PageView::loadPicture(const QString& path)
{
    cache_->setFit(fit());
    const int index = cache_->indexOf(path, shownIndex_);
    std::optional<DecodedPage> page = index >= 0 ? cache_->page(index) : std::nullopt;
    if (!page) {
        const DecodedPage decoded = decodeNow(path);
        cache_->store(index, decoded);
        if (!decoded.isNull()) {
            page = decoded;
        }
    }
    // The student is on this page even when it cannot be shown: its neighbours are next.
    shownIndex_ = index;
    cache_->show(index);
    if (!page) {
        return false;
    }
    shownFile_ = path;
    showDecoded(*page, path);
    return true;
}

void PageView::setPageFiles(const QStringList& files)
{
    if (files != pageFiles_) {
        // The picture on screen belongs to the earlier set: its file may now hold another page, so
        // it is never decoded again, whatever the zoom.
        pictureFile_.clear();
    }
    pageFiles_ = files;
    cache_->setPageFiles(prefetchEnabled_ ? files : QStringList());
    // The picture on screen may be of an earlier exam with the same file names, so it is never
    // taken into the new set; only its neighbours are decoded ahead.
    shownIndex_ = cache_->indexOf(shownFile_, -1);
    cache_->setFit(fit());
    cache_->show(shownIndex_);
}

void PageView::setPrefetchEnabled(bool enabled)
{
    if (enabled != prefetchEnabled_) {
        prefetchEnabled_ = enabled;
        setPageFiles(pageFiles_);
    }
}

void PageView::showDecoded(const DecodedPage& page, const QString& path)
{
    image_ = page.image;
    pageSize_ = page.natural;
    pictureFile_ = page.isFullSize() ? QString() : path;
    updateScrollBars();
    viewport()->update();
}

DecodedPage PageView::decodeNow(const QString& path)
{
    ++synchronousDecodes_;
    return PageDecoder::decode(path, fit());
}

void PageView::Scroll(QPoint offset)
{
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + offset.x());
    verticalScrollBar()->setValue(verticalScrollBar()->value() + offset.y());
}

void PageView::decodeFullSizeIfNeeded()
{
    if (pictureFile_.isEmpty() || DecodeCovers(image_.size(), pageSize_, fit())) {
        return;
    }
    ++synchronousDecodes_;
    const DecodedPage full = PageDecoder::decodeFullSize(pictureFile_);
    pictureFile_.clear();
    // A file of another size is no longer the picture on screen: a later exam reused its name.
    if (full.isNull() || full.natural != pageSize_) {
        return;
    }
    image_ = full.image;
    if (shownIndex_ >= 0) {
        // Kept for the next visit of this page while the zoom lasts.
        cache_->store(shownIndex_, full);
    }
}

void PageView::setScale(double scale)
{
    if (scale > 0) {
        scale_ = scale;
        fitChanged();
    }
}

void PageView::setScaleMode(ScaleMode mode)
{
    mode_ = mode;
    fitChanged();
}

void PageView::setDraftResampling(bool draft)
{
    draft_ = draft;
    viewport()->update();
}

PageFit PageView::fit() const
{
    return {viewport()->size(), scale_, fitMode(mode_), viewport()->devicePixelRatioF()};
}

void PageView::fitChanged()
{
    cache_->setFit(fit());
    updateScrollBars();
    viewport()->update();
}

QSize PageView::drawnSize() const
{
    return image_.isNull() ? QSize() : DrawnPageSize(pageSize_, fit());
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
        decodeFullSizeIfNeeded();
        const QRect page = pageRect();
        painter.setRenderHint(QPainter::SmoothPixmapTransform, !draft_);
        painter.drawImage(page, image_);
    }
    painter.end();
    emit painted();
}

void PageView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    cache_->setFit(fit());
    updateScrollBars();
}

void PageView::scrollContentsBy(int dx, int dy)
{
    Q_UNUSED(dx)
    Q_UNUSED(dy)
    viewport()->update();
}
