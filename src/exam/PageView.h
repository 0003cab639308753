#pragma once

#include <QAbstractScrollArea>
#include <QImage>

/// A page picture in a scroll area. With OptimalScaled the page is drawn at Scale times its size
/// when that fits, otherwise fitted into the view with its proportions kept; a page smaller than
/// the view is centred. Draft resampling is fast and coarse, smooth is slower and finer.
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

    void setImage(const QImage& image);
    const QImage& image() const { return image_; }
    /// Shows a picture file. A picture much larger than the view is decoded only at the size the
    /// view needs, and again at full size once a zoom asks for more. False, with the view left as
    /// it was, when the file cannot be read as a picture.
    bool loadPicture(const QString& path);
    /// The page's natural size in pixels, whatever size it was decoded at.
    QSize bitmapSize() const { return pageSize_; }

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

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    QSize drawnSize() const;
    void updateScrollBars();
    void decodeFullSizeIfNeeded(const QSize& drawn);

    QImage image_;
    QSize pageSize_;
    QString pictureFile_; ///< set while image_ is a reduced decode of this file
    double scale_ = 1.0;
    ScaleMode mode_ = ScaleMode::OptimalScaled;
    bool draft_ = true;
};
