/*
 * Checks PagePanning, a press / move / release tracker for dragging a page: each move while
 * pressed returns the scroll offset from the last pointer position, and WheelScrollOffset gives a
 * fixed 50 px vertical step for each wheel direction.
 */
#include "exam/PagePanning.h"

#include <QTest>

class TestPagePanning : public QObject
{
    Q_OBJECT

private slots:
    void pageFollowsThePointer()
    {
        PagePanning drag;
        drag.press(QPoint(100, 100));
        QVERIFY(drag.Panning());
        // The offset is the previous point minus the new one, (100 - 90, 100 - 120), so the
        // content follows the pointer.
        QCOMPARE(drag.move(QPoint(90, 120)), std::optional<QPoint>(QPoint(10, -20)));
        // Each step scrolls from where the last one ended, not from the press.
        QCOMPARE(drag.move(QPoint(80, 120)), std::optional<QPoint>(QPoint(10, 0)));
        QCOMPARE(drag.PanStart(), QPoint(80, 120));
    }

    void movesWithoutPressOrAfterReleaseDoNothing()
    {
        PagePanning drag;
        // Before any press, and again after release, move returns an empty optional.
        QVERIFY(!drag.move(QPoint(5, 5)));
        drag.press(QPoint(0, 0));
        drag.release();
        QVERIFY(!drag.Panning());
        QVERIFY(!drag.move(QPoint(5, 5)));
    }

    void wheelScrollsFiftyPixels()
    {
        QCOMPARE(WheelScrollOffset(true), QPoint(0, -50));
        QCOMPARE(WheelScrollOffset(false), QPoint(0, 50));
    }
};

QTEST_APPLESS_MAIN(TestPagePanning)
#include "TestPagePanning.moc"
