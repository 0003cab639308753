/*
 * Checks PagePrefetchPlan, which tracks which 0-based pages around the shown one should be decoded
 * ahead. reset(pageCount) starts a new page set with a new generation(), and moveTo(page) returns
 * a Step listing pages to request and pages to drop. finish(page, generation, ok) reports a decode
 * and is accepted only for a still-pending page of the current generation. hold, release and fail
 * record what the view did itself, and a failed page is not requested again until the next reset.
 */
#include "exam/PagePrefetchPlan.h"

#include <QTest>

using Pages = QList<int>;

class TestPagePrefetchPlan : public QObject
{
    Q_OBJECT

private slots:
    void firstVisitRequestsTheNeighbours_data()
    {
        QTest::addColumn<int>("reach");
        QTest::addColumn<int>("pageCount");
        QTest::addColumn<int>("current");
        QTest::addColumn<Pages>("requested");
        // Requests go out nearest first and, at equal distance, next before previous.
        QTest::newRow("middle, next before previous") << 1 << 10 << 4 << Pages{5, 3};
        QTest::newRow("first page has no previous") << 1 << 10 << 0 << Pages{1};
        QTest::newRow("last page has no next") << 1 << 10 << 9 << Pages{8};
        QTest::newRow("one page exam") << 1 << 1 << 0 << Pages{};
        QTest::newRow("two pages") << 1 << 2 << 1 << Pages{0};
        QTest::newRow("reach two, nearest first") << 2 << 10 << 4 << Pages{5, 3, 6, 2};
        QTest::newRow("reach two at the start") << 2 << 10 << 0 << Pages{1, 2};
        // Reach 0 means no neighbours, and the shown page itself is not put in the request.
        QTest::newRow("reach zero keeps only the shown page") << 0 << 10 << 4 << Pages{};
        // -1, or any index at or past pageCount, means no page is shown, so nothing is requested.
        QTest::newRow("no page shown") << 1 << 10 << -1 << Pages{};
        QTest::newRow("beyond the last page is none") << 1 << 10 << 10 << Pages{};
        QTest::newRow("no pages") << 1 << 0 << 0 << Pages{};
    }

    void firstVisitRequestsTheNeighbours()
    {
        QFETCH(int, reach);
        QFETCH(int, pageCount);
        QFETCH(int, current);
        QFETCH(Pages, requested);
        PagePrefetchPlan plan(reach);
        plan.reset(pageCount);
        const PagePrefetchPlan::Step step = plan.moveTo(current);
        QCOMPARE(step.request, requested);
        QCOMPARE(step.drop, Pages{});
        // pending() lists pages in ascending order, not in request order, hence the sort.
        Pages pending = requested;
        std::sort(pending.begin(), pending.end());
        QCOMPARE(plan.pending(), pending);
    }

    void turningKeepsOnlyPagesWithinReach_data()
    {
        QTest::addColumn<int>("reach");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<Pages>("dropped");
        QTest::addColumn<Pages>("requested");
        QTest::addColumn<Pages>("held");
        // Every neighbour of `from` and `from` itself are held before the turn.
        QTest::newRow("next page") << 1 << 4 << 5 << Pages{3} << Pages{6} << Pages{4, 5};
        QTest::newRow("previous page") << 1 << 4 << 3 << Pages{5} << Pages{2} << Pages{3, 4};
        QTest::newRow("onto the last page") << 1 << 8 << 9 << Pages{7} << Pages{} << Pages{8, 9};
        // From 1 to 7 with reach 1, none of 0, 1 and 2 stays within reach, so all are dropped; 7
        // is not held afterwards because moveTo does not hold the shown page, only hold() does.
        QTest::newRow("jump far") << 1 << 1 << 7 << Pages{0, 1, 2} << Pages{8, 6} << Pages{};
        QTest::newRow("reach two, next page") << 2 << 4 << 5 << Pages{2} << Pages{7} << Pages{3, 4, 5, 6};
        QTest::newRow("stay") << 1 << 4 << 4 << Pages{} << Pages{} << Pages{3, 4, 5};
        // Moving to -1 drops every held page.
        QTest::newRow("leave the pages") << 1 << 4 << -1 << Pages{3, 4, 5} << Pages{} << Pages{};
    }

    void turningKeepsOnlyPagesWithinReach()
    {
        QFETCH(int, reach);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(Pages, dropped);
        QFETCH(Pages, requested);
        QFETCH(Pages, held);
        PagePrefetchPlan plan(reach);
        plan.reset(10);
        // hold(from) records the shown page as decoded by the view; finishing each request with
        // the current generation moves it from pending to held.
        plan.hold(from);
        for (const int page : plan.moveTo(from).request) {
            QVERIFY(plan.finish(page, plan.generation(), true));
        }
        const PagePrefetchPlan::Step step = plan.moveTo(to);
        QCOMPARE(step.drop, dropped);
        QCOMPARE(step.request, requested);
        QCOMPARE(plan.held(), held);
        QCOMPARE(plan.current(), to);
    }

    void aDecodeOfAnEarlierPageSetIsDiscarded()
    {
        PagePrefetchPlan plan;
        plan.reset(5);
        plan.moveTo(0);
        const quint64 earlier = plan.generation();
        // reset returns a Step too: page 1, still pending from the old set, is dropped, and the
        // generation changes.
        const PagePrefetchPlan::Step step = plan.reset(5);
        QCOMPARE(step.drop, Pages{1});
        plan.moveTo(0);
        QVERIFY(plan.isPending(1));
        // A result tagged with the earlier generation is refused and leaves the new request
        // pending.
        QVERIFY(!plan.finish(1, earlier, true));
        QVERIFY(plan.isPending(1));
        QVERIFY(!plan.isHeld(1));
        QVERIFY(plan.finish(1, plan.generation(), true));
        QVERIFY(plan.isHeld(1));
    }

    void aDecodeOfAPageDroppedMeanwhileIsDiscarded()
    {
        PagePrefetchPlan plan;
        plan.reset(10);
        plan.moveTo(4);
        plan.moveTo(8);
        // After moving from 4 to 8, page 5 is no longer wanted, so its late decode is refused and
        // not held.
        QVERIFY(!plan.finish(5, plan.generation(), true));
        QVERIFY(!plan.isHeld(5));
        QCOMPARE(plan.pending(), (Pages{7, 9}));
    }

    void aFailedPageIsNotAskedForAgain()
    {
        PagePrefetchPlan plan;
        plan.reset(10);
        plan.moveTo(4);
        // A failed decode returns false and marks the page failed.
        QVERIFY(!plan.finish(5, plan.generation(), false));
        QVERIFY(plan.isFailed(5));
        plan.moveTo(3);
        // Coming back to 4 does not request the failed page 5 again.
        QCOMPARE(plan.moveTo(4).request, Pages{});
        QVERIFY(!plan.isPending(5));
        // reset clears the failures, so both neighbours are requested again.
        plan.reset(10);
        QVERIFY(!plan.isFailed(5));
        QCOMPARE(plan.moveTo(4).request, (Pages{5, 3}));
    }

    void aReleasedPageIsAskedForAgain()
    {
        PagePrefetchPlan plan;
        plan.reset(10);
        plan.moveTo(4);
        QVERIFY(plan.finish(5, plan.generation(), true));
        // release forgets a held page, so moving to the same page requests it anew.
        plan.release(5);
        QVERIFY(!plan.isHeld(5));
        QCOMPARE(plan.moveTo(4).request, Pages{5});
    }

    void aPageTheViewDecodedIsHeld()
    {
        PagePrefetchPlan plan;
        plan.reset(10);
        plan.moveTo(4);
        // hold on a pending page makes it held and no longer pending, so the decode already in
        // flight is refused.
        plan.hold(5);
        QVERIFY(plan.isHeld(5));
        QVERIFY(!plan.isPending(5));
        QVERIFY(!plan.finish(5, plan.generation(), true));
        plan.fail(6);
        QVERIFY(plan.isFailed(6));
        // 10 is past the last page of a 10-page set, so hold ignores it.
        plan.hold(10);
        QVERIFY(!plan.isHeld(10));
    }
};

QTEST_GUILESS_MAIN(TestPagePrefetchPlan)
#include "TestPagePrefetchPlan.moc"
