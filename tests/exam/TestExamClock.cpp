/*
 * Checks that ElapsedClockText shows the span from a start to a later moment as HH:MM:SS. It cuts
 * fractions, drops whole days, reads a negative span as zero, and reads zero when no valid start
 * is given.
 */
#include "exam/ExamClock.h"

#include <QTest>

class TestExamClock : public QObject
{
    Q_OBJECT

private slots:
    void elapsedText_data()
    {
        QTest::addColumn<qint64>("elapsedMs");
        QTest::addColumn<QString>("text");
        QTest::newRow("start") << qint64(0) << QStringLiteral("00:00:00");
        QTest::newRow("1h2m3s") << qint64((3600 + 120 + 3) * 1000) << QStringLiteral("01:02:03");
        // 59,999 ms is 59.999 s, and it shows as 59 because the fraction is truncated.
        QTest::newRow("fraction is cut, not rounded") << qint64(59'999) << QStringLiteral("00:00:59");
        QTest::newRow("just under a day") << qint64(86'399'000) << QStringLiteral("23:59:59");
        // Two days, 5 h and 7 s: the days fall away, leaving 05:00:07.
        QTest::newRow("days dropped") << qint64((2 * 86400 + 5 * 3600 + 7) * 1000LL) << QStringLiteral("05:00:07");
        QTest::newRow("clock set back") << qint64(-90'000) << QStringLiteral("00:00:00");
    }
    void elapsedText()
    {
        QFETCH(qint64, elapsedMs);
        QFETCH(QString, text);
        const QDateTime start(QDate(2024, 3, 1), QTime(9, 0));
        QCOMPARE(ElapsedClockText(start, start.addMSecs(elapsedMs)), text);
    }

    void noStartReadsZero()
    {
        QCOMPARE(ElapsedClockText(QDateTime(), QDateTime(QDate(2024, 3, 1), QTime(9, 0))), kClockZero);
    }
};

QTEST_APPLESS_MAIN(TestExamClock)
#include "TestExamClock.moc"
