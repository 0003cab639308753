#pragma once

#include "exam/PageFit.h"

#include <QImage>
#include <QString>

/// A page picture as decoded: the image, perhaps reduced, and the page's natural size.
struct DecodedPage
{
    QImage image;
    QSize natural;

    bool isNull() const { return image.isNull(); }
    /// Whether the image holds every pixel of the page.
    bool isFullSize() const { return image.size() == natural; }
};

/// Reads page pictures. Safe on any thread: it touches nothing but the file.
class PageDecoder
{
public:
    /// Decodes the picture file at the size the fit shows it (PageDecodeSize) when the format can
    /// decode reduced (JPEG can, at a fraction of the cost), else at full size. The image is in a
    /// format the view draws without converting. Null image when the file is no readable picture.
    static DecodedPage decode(const QString& path, const PageFit& fit);
    /// Decodes every pixel of the picture file.
    static DecodedPage decodeFullSize(const QString& path);
};
