#include "PageDecoder.h"

#include <QImageReader>

namespace {

// A quarter turn from the picture's orientation tag swaps its width and height.
bool turnsQuarter(const QImageReader& reader)
{
    return reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
}

DecodedPage read(QImageReader& reader, const QSize& natural)
{
    QImage image = reader.read();
    if (image.isNull()) {
        return {};
    }
    // Converted once here rather than on every paint.
    const QImage::Format drawable =
        image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    if (image.format() != drawable) {
        image.convertTo(drawable);
    }
    return {image, natural.isValid() ? natural : image.size()};
}

DecodedPage decodeAt(const QString& path, const PageFit* fit)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    const bool quarter = turnsQuarter(reader);
    const QSize natural = quarter ? stored.transposed() : stored;
    if (fit != nullptr && natural.isValid() && reader.supportsOption(QImageIOHandler::ScaledSize)) {
        const QSize target = PageDecodeSize(natural, *fit);
        if (target != natural) {
            // The reader scales before it turns the picture.
            reader.setScaledSize(quarter ? target.transposed() : target);
        }
    }
    return read(reader, natural);
}

} // namespace

DecodedPage PageDecoder::decode(const QString& path, const PageFit& fit)
{
    return decodeAt(path, &fit);
}

DecodedPage PageDecoder::decodeFullSize(const QString& path)
{
    return decodeAt(path, nullptr);
}
