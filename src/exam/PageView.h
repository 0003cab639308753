#pragma once

#include "exam/PageDecoder.h"
#include "exam/PageFit.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QStringList>

class PageImageCache;

/// A page picture in a scroll area. With OptimalScaled the page is drawn at Scale times its size
/// when that fits, otherwise fitted into the view with its proportions kept; a page smaller than
/// the view is centred. Draft resampling is fast and coarse, smooth is slower and finer.
///
/// Given the exam's page files, the view decodes the neighbours of the page it shows on a worker
/// thread, at the size it will show them, so that turning to them shows them at once.
class PageView : public QAbstractScrollArea
{
    Q_OBJECT

public:
    enum class ScaleMode
    {
        Scale,        ///< always Scale times the page size
        OptimalScaled ///< Scale times the size when it fits, else fitted
    };

    explicit PageView(QWidget* parent = nullptr);
    ~PageView() override;

    /// Shows a picture that is not one of the exam's pages; the page files are forgotten.
    void setImage(const QImage& image);
    const QImage& image() const { return image_; }
    /// Shows a picture file, decoded at the size the view shows it; a zoom that needs more decodes
    /// it again at full size. A page file already decoded ahead is shown without decoding. False,
    /// with the view left as it was, when the file cannot be read as a picture.
    bool loadPicture(const QString& path);
    /// The page's natural size in pixels, whatever size it was decoded at.
    QSize bitmapSize() const { return pageSize_; }

    /// The exam's page files in page order (empty: none). The neighbours of the page shown are
    /// decoded ahead from this list; whatever was decoded for an earlier list is dropped.
    void setPageFiles(const QStringList& files);
    /// Decoding ahead on or off; off, every page is decoded when it is shown.
    void setPrefetchEnabled(bool enabled);
    bool prefetchEnabled() const { return prefetchEnabled_; }
    /// The pages decoded ahead and kept.
    const PageImageCache& pageCache() const { return *cache_; }
    /// How many pictures were decoded on the GUI thread so far.
    int synchronousDecodes() const { return synchronousDecodes_; }

    /// Scrolls by an offset: positive values move towards the right and the bottom of the page.
    void Scroll(QPoint offset);

    void setScale(double scale);
    double scale() const { return scale_; }
    void setScaleMode(ScaleMode mode);
    ScaleMode scaleMode() const { return mode_; }
    void setDraftResampling(bool draft);
    bool draftResampling() const { return draft_; }

    /// Where the page is drawn, in viewport coordinates.
    QRect pageRect() const;

signals:
    /// A paint of the view has finished; benchmarks and tests wait for a page to be on screen.
    void painted();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    PageFit fit() const;
    QSize drawnSize() const;
    void fitChanged();
    void updateScrollBars();
    void showDecoded(const DecodedPage& page, const QString& path);
    DecodedPage decodeNow(const QString& path);
    void decodeFullSizeIfNeeded();

    QImage image_;
    QSize pageSize_;
    QString pictureFile_; ///< set while image_ is a reduced decode of this file
    QString shownFile_;   ///< the picture file shown last, empty for a picture given as an image
    int shownIndex_ = -1; ///< its index in the page files, -1 when it is none of them
    double scale_ = 1.0;
    ScaleMode mode_ = ScaleMode::OptimalScaled;
    bool draft_ = true;
    bool prefetchEnabled_ = true;
    QStringList pageFiles_;
    int synchronousDecodes_ = 0;
    PageImageCache* cache_ = nullptr;
};
