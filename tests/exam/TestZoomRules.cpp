/*
 * Checks the zoom rules of the exam view. ZoomButtonResult turns a toolbar button and the current
 * ZoomView (scale, view size, bitmap size) into an optional ViewZoom of scale, scale mode and
 * scroll offset. It returns nothing for a PDF exam or when no fit can be computed. RightClickZoom
 * steps the scale through a cycle that comes back to the fit-height scale, and FitHeightScale
 * gives that fit scale on its own.
 */
#include "exam/ZoomRules.h"

#include <QTest>

// Registers ZoomButton so it can be a QTest data column.
Q_DECLARE_METATYPE(ZoomButton)

namespace {

// Fills the fields in the order scale, view size, bitmap size used by the rows below.
ZoomView viewOf(double scale, QSize view, QSize bitmap)
{
    return ZoomView{scale, view, bitmap};
}

} // namespace

class TestZoomRules : public QObject
{
    Q_OBJECT

private slots:
    void buttonScales_data()
    {
        QTest::addColumn<ZoomButton>("button");
        QTest::addColumn<double>("before");
        QTest::addColumn<double>("after");
        // Zoom in multiplies by 1.1 and zoom out by 0.9: 0.5 gives 0.55 and 0.45.
        QTest::newRow("in") << ZoomButton::Btn_ZoomIn << 0.5 << 0.55;
        QTest::newRow("out") << ZoomButton::Btn_ZoomOut << 0.5 << 0.45;
        // 0.105 x 0.9 = 0.0945 falls below 0.1, and the scale then jumps to 0.3 rather than
        // clamping; 0.112 x 0.9 = 0.1008 stays just above 0.1 and is kept.
        QTest::newRow("out from 0.105 lands on 0.3") << ZoomButton::Btn_ZoomOut << 0.105 << 0.3;
        QTest::newRow("out from 0.112 stays above 0.1") << ZoomButton::Btn_ZoomOut << 0.112 << 0.1008;
        // Zoom in is capped at 1.5.
        QTest::newRow("in at 1.5 holds") << ZoomButton::Btn_ZoomIn << 1.5 << 1.5;
        QTest::newRow("in from 1.4 is capped") << ZoomButton::Btn_ZoomIn << 1.4 << 1.5;
        QTest::newRow("1:1 from small") << ZoomButton::Btn_Zoom1 << 0.3 << 1.0;
        QTest::newRow("1:1 from large") << ZoomButton::Btn_Zoom1 << 1.5 << 1.0;
    }
    void buttonScales()
    {
        QFETCH(ZoomButton, button);
        QFETCH(double, before);
        QFETCH(double, after);
        const auto zoom = ZoomButtonResult(button, viewOf(before, {600, 830}, {1200, 1600}), QStringLiteral("IMG"));
        QVERIFY(zoom.has_value());
        QCOMPARE(zoom->scale, after);
        // Every button except Page sets smScale.
        QCOMPARE(zoom->scaleMode, PageScaleMode::smScale);
    }

    void oneToOneScrollsToTopLeft()
    {
        const auto zoom =
            ZoomButtonResult(ZoomButton::Btn_Zoom1, viewOf(0.4, {600, 830}, {1200, 1600}), QStringLiteral("IMG"));
        QVERIFY(zoom.has_value());
        // 1:1 scrolls by minus the bitmap size, which moves the view to the top-left corner, while
        // zoom in does not scroll.
        QCOMPARE(zoom->scrollBy, QPoint(-1200, -1600));
        const auto zoomIn =
            ZoomButtonResult(ZoomButton::Btn_ZoomIn, viewOf(0.4, {600, 830}, {1200, 1600}), QStringLiteral("IMG"));
        QCOMPARE(zoomIn->scrollBy, QPoint(0, 0));
    }

    void pageFitsHeight_data()
    {
        QTest::addColumn<int>("viewHeight");
        QTest::addColumn<int>("bitmapHeight");
        QTest::addColumn<double>("scale");
        // The numbers match a 30 px margin: (830 - 30) / 2000 = 0.4; 800 / 400 = 2 is capped at
        // 1.5; 800 / 10000 = 0.08 is below 0.1 and so raised to 0.3.
        QTest::newRow("2000 px page in 830 px view") << 830 << 2000 << 0.4;
        QTest::newRow("small page is capped at 1.5") << 830 << 400 << 1.5;
        QTest::newRow("huge page below 0.1 lands on 0.3") << 830 << 10000 << 0.3;
    }
    void pageFitsHeight()
    {
        QFETCH(int, viewHeight);
        QFETCH(int, bitmapHeight);
        QFETCH(double, scale);
        const auto zoom = ZoomButtonResult(ZoomButton::Btn_ZoomPage,
                                           viewOf(1.0, {600, viewHeight}, {1400, bitmapHeight}), QStringLiteral("IMG"));
        QVERIFY(zoom.has_value());
        QCOMPARE(zoom->scale, scale);
        QCOMPARE(zoom->scaleMode, PageScaleMode::smOptimalScaled);
        QCOMPARE(zoom->scrollBy, QPoint(0, 0));
    }

    void pageWithoutFitLeavesViewUnchanged_data()
    {
        QTest::addColumn<QSize>("viewSize");
        QTest::addColumn<QSize>("bitmapSize");
        QTest::newRow("no picture") << QSize(600, 830) << QSize();
        // A 30 px tall view leaves no height after the margin, so there is no fit and the view is
        // left unchanged.
        QTest::newRow("view not taller than the margin") << QSize(600, 30) << QSize(1200, 1600);
    }
    void pageWithoutFitLeavesViewUnchanged()
    {
        QFETCH(QSize, viewSize);
        QFETCH(QSize, bitmapSize);
        QVERIFY(!ZoomButtonResult(ZoomButton::Btn_ZoomPage, viewOf(0.7, viewSize, bitmapSize), QStringLiteral("IMG")));
        QVERIFY(!FitHeightScale(viewSize.height(), bitmapSize.height()));
    }

    void pdfExamIgnoresEveryButton_data()
    {
        QTest::addColumn<ZoomButton>("button");
        QTest::newRow("1:1") << ZoomButton::Btn_Zoom1;
        QTest::newRow("Page") << ZoomButton::Btn_ZoomPage;
        QTest::newRow("in") << ZoomButton::Btn_ZoomIn;
        QTest::newRow("out") << ZoomButton::Btn_ZoomOut;
    }
    void pdfExamIgnoresEveryButton()
    {
        QFETCH(ZoomButton, button);
        // For a PDF exam none of the four buttons changes the view.
        QVERIFY(!ZoomButtonResult(button, viewOf(0.5, {600, 830}, {1200, 1600}), QStringLiteral("PDF")));
    }

    void rightClicksCycleBackToFitHeight()
    {
        ZoomView view = viewOf(0.5, {600, 830}, {1200, 1600});
        QList<double> scales;
        for (int click = 0; click < 4; ++click) {
            const ViewZoom zoom = RightClickZoom(view);
            QCOMPARE(zoom.scaleMode, PageScaleMode::smScale);
            // Each right click scrolls by minus the view size, 600 x 830.
            QCOMPARE(zoom.scrollBy, QPoint(-600, -830));
            scales.append(zoom.scale);
            view.scale = zoom.scale;
        }
        QCOMPARE(scales.size(), 4);
        // From 0.5 the clicks go 0.7, 0.9 and back to 0.5, the fit-height scale of a 1600 px
        // bitmap in an 830 px view.
        QCOMPARE(scales.at(0), 0.7);
        QCOMPARE(scales.at(1), 0.9);
        QCOMPARE(scales.at(2), 0.5);
        QCOMPARE(scales.at(3), 0.7);
    }

    void rightClicksFromASmallScaleEndOnFitHeight()
    {
        ZoomView view = viewOf(0.2, {600, 830}, {1200, 1600});
        for (int click = 0; click < 4; ++click) {
            view.scale = RightClickZoom(view).scale;
        }
        // Starting from 0.2, four clicks still end on the fit-height 0.5.
        QCOMPARE(view.scale, 0.5);
    }

    void rightClickOnPageThatFitsAboveOneStaysFitted()
    {
        const ViewZoom zoom = RightClickZoom(viewOf(2.0, {600, 830}, {300, 400}));
        // The fit height of a 400 px bitmap is 2.0, above the 1.5 button cap, yet a right click
        // keeps it.
        QCOMPARE(zoom.scale, 2.0);
    }

    void rightClickWithoutPictureStopsAtOne()
    {
        // Without a bitmap there is no fit height: 0.9 goes to 1.0 and 0.3 goes to 0.5.
        QCOMPARE(RightClickZoom(viewOf(0.9, {600, 830}, QSize())).scale, 1.0);
        QCOMPARE(RightClickZoom(viewOf(0.3, {600, 830}, QSize())).scale, 0.5);
    }
};

QTEST_APPLESS_MAIN(TestZoomRules)
#include "TestZoomRules.moc"
