/*
 * Checks the page-sizing helpers of the exam view. DrawnPageSize gives the on-screen size of a
 * page for a PageFit of viewport, scale, mode and optional device pixel ratio. PageDecodeSize
 * gives how many pixels to decode for that fit, and DecodeCovers tells whether an earlier decode
 * still serves a new fit. The decode grows with the pixel ratio but never exceeds the picture's
 * natural size. PagePictureFiles is checked as well, mapping an exam's image names into a data
 * folder.
 */
#include "exam/PageFit.h"
#include "exam/PagePictureFiles.h"

#include <QTemporaryDir>
#include <QTest>

// Registers PageScaleMode with the meta-type system so QTest data columns and QFETCH can hold it.
Q_DECLARE_METATYPE(PageScaleMode)

class TestPageFit : public QObject
{
    Q_OBJECT

private slots:
    void drawnAndDecodeSizes_data()
    {
        QTest::addColumn<QSize>("natural");
        QTest::addColumn<QSize>("viewport");
        QTest::addColumn<double>("scale");
        QTest::addColumn<PageScaleMode>("mode");
        QTest::addColumn<QSize>("drawn");
        QTest::addColumn<QSize>("decoded");
        // In the first row 1000 / 3508 of 2480 is about 706.96, and the expected 706 shows the
        // width is truncated, not rounded to 707.
        const QSize a4(2480, 3508);
        QTest::newRow("A4 scan fitted to the view's height")
            << a4 << QSize(1500, 1000) << 1.0 << PageScaleMode::smOptimalScaled << QSize(706, 1000) << QSize(706, 1000);
        // 0.3 gives 744 x 1052.4, which already fits the 1100 px tall view, so the scale is kept
        // and the fraction dropped.
        QTest::newRow("A4 scan at 0.3 fits as it is")
            << a4 << QSize(1500, 1100) << 0.3 << PageScaleMode::smOptimalScaled << QSize(744, 1052) << QSize(744, 1052);
        QTest::newRow("A4 scan at 1:1 needs every pixel")
            << a4 << QSize(1500, 1000) << 1.0 << PageScaleMode::smScale << a4 << a4;
        // The drawn size is 1.5 times natural (3720 x 5262), yet the decode is capped at the
        // natural 2480 x 3508.
        QTest::newRow("zoomed past the natural size decodes it whole")
            << a4 << QSize(1500, 1000) << 1.5 << PageScaleMode::smScale << QSize(3720, 5262) << a4;
        // In smOptimalScaled a page smaller than the view is not enlarged past scale 1.
        QTest::newRow("small page drawn as it is")
            << QSize(400, 300) << QSize(1500, 1000) << 1.0 << PageScaleMode::smOptimalScaled << QSize(400, 300)
            << QSize(400, 300);
        QTest::newRow("no picture") << QSize() << QSize(1500, 1000) << 1.0 << PageScaleMode::smOptimalScaled << QSize()
                                    << QSize();
        // An empty viewport gives nothing to fit, so the size is natural times scale: 2480 x 0.5 =
        // 1240 and 3508 x 0.5 = 1754.
        QTest::newRow("view not laid out yet draws at the scale")
            << a4 << QSize(0, 0) << 0.5 << PageScaleMode::smOptimalScaled << QSize(1240, 1754) << QSize(1240, 1754);
    }

    void drawnAndDecodeSizes()
    {
        QFETCH(QSize, natural);
        QFETCH(QSize, viewport);
        QFETCH(double, scale);
        QFETCH(PageScaleMode, mode);
        QFETCH(QSize, drawn);
        QFETCH(QSize, decoded);
        const PageFit fit{viewport, scale, mode};
        QCOMPARE(DrawnPageSize(natural, fit), drawn);
        QCOMPARE(PageDecodeSize(natural, fit), decoded);
    }

    void aDecodeCoversUntilTheZoomNeedsMore_data()
    {
        QTest::addColumn<QSize>("decoded");
        QTest::addColumn<double>("scale");
        QTest::addColumn<bool>("covers");
        // An A4 scan in a view 1500 x 1000, shown at 1:1 scale with smScale.
        QTest::newRow("full decode covers any zoom") << QSize(2480, 3508) << 1.5 << true;
        // At 0.3 the drawn size is 744 x 1052, equal to the decode, so it covers.
        QTest::newRow("decode at the drawn size") << QSize(744, 1052) << 0.3 << true;
        QTest::newRow("a smaller zoom") << QSize(744, 1052) << 0.25 << true;
        // One pixel short on each side still counts as covering, so truncation alone does not
        // force a new decode.
        QTest::newRow("a pixel of rounding") << QSize(743, 1051) << 0.3 << true;
        // At 0.33 the page is drawn at about 818 x 1157, beyond the 744 x 1052 decode.
        QTest::newRow("zoomed in by a tenth") << QSize(744, 1052) << 0.33 << false;
        QTest::newRow("nothing decoded") << QSize() << 0.3 << false;
    }

    void aDecodeCoversUntilTheZoomNeedsMore()
    {
        QFETCH(QSize, decoded);
        QFETCH(double, scale);
        QFETCH(bool, covers);
        QCOMPARE(DecodeCovers(decoded, QSize(2480, 3508), PageFit{QSize(1500, 1000), scale, PageScaleMode::smScale}),
                 covers);
    }

    void aScaledScreenDecodesItsDevicePixels_data()
    {
        QTest::addColumn<double>("pixelRatio");
        QTest::addColumn<QSize>("decoded");
        // The drawn size stays 706 x 1000 in every row and only the decode is multiplied by the
        // ratio, e.g. 706 x 1.5 = 1059 and 1000 x 1.5 = 1500.
        QTest::newRow("unscaled") << 1.0 << QSize(706, 1000);
        QTest::newRow("150 %") << 1.5 << QSize(1059, 1500);
        QTest::newRow("200 %") << 2.0 << QSize(1412, 2000);
        // 4.0 would ask for 2824 x 4000, more than the natural size, so the decode stops at 2480 x
        // 3508.
        QTest::newRow("never past the natural size") << 4.0 << QSize(2480, 3508);
        QTest::newRow("below 1 counts as 1") << 0.5 << QSize(706, 1000);
    }

    void aScaledScreenDecodesItsDevicePixels()
    {
        QFETCH(double, pixelRatio);
        QFETCH(QSize, decoded);
        const PageFit fit{QSize(1500, 1000), 1.0, PageScaleMode::smOptimalScaled, pixelRatio};
        QCOMPARE(DrawnPageSize(QSize(2480, 3508), fit), QSize(706, 1000));
        const QSize decode = PageDecodeSize(QSize(2480, 3508), fit);
        // Allows one pixel of difference per side for rounding of the scaled sizes; the message
        // prints the actual decode.
        QVERIFY2(qAbs(decode.width() - decoded.width()) <= 1 && qAbs(decode.height() - decoded.height()) <= 1,
                 qPrintable(QStringLiteral("%1x%2").arg(decode.width()).arg(decode.height())));
        QVERIFY(DecodeCovers(decode, QSize(2480, 3508), fit));
        // With a ratio above 1, a decode at the drawn size no longer covers, so the view would
        // have to decode again at device pixels.
        QVERIFY(pixelRatio <= 1.0 || !DecodeCovers(QSize(706, 1000), QSize(2480, 3508), fit));
    }

    void pictureFilesOfAnExam()
    {
        QTemporaryDir data;
        TestInfoType info;
        info.pageKind = QStringLiteral("IMG");
        info.pages = 3;
        // An empty name keeps its slot as an empty path, and the folder part of sub/p3.png is
        // dropped, so the picture resolves directly inside the data folder.
        info.image = {QStringLiteral("p1.jpg"), QString(), QStringLiteral("sub/p3.png")};
        const QStringList files = PagePictureFiles(info, data.path());
        QCOMPARE(files, (QStringList{data.filePath(QStringLiteral("p1.jpg")), QString(),
                                     data.filePath(QStringLiteral("p3.png"))}));

        // The list length is the smaller of pages and the image list: 99 pages still give 3
        // entries and 1 page gives 1.
        info.pages = 99;
        QCOMPARE(PagePictureFiles(info, data.path()).size(), 3);
        info.pages = 1;
        QCOMPARE(PagePictureFiles(info, data.path()).size(), 1);
        info.pageKind = QStringLiteral("PDF");
        QVERIFY(PagePictureFiles(info, data.path()).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestPageFit)
#include "TestPageFit.moc"
