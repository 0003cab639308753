/*
 * Checks the answer-sheet geometry that BuildAnswerSheetLayout derives from an AnswerStore loaded
 * with parsed key lines, and the helpers that map rows to tags and window heights to sheet
 * heights. storeOf builds the store: it parses each key line, sets the question count to the
 * number of lines and sets the choice count as given. The expected numbers show rows 30 pixels
 * apart starting at y 30, circles 30 pixels apart starting at x 30, and every element of a row
 * carrying that row's tag. A trailer label sits one row below the last question.
 */
#include "exam/AnswerSheetLayout.h"
#include "exam/AnswerStore.h"

#include <QTest>

namespace {

AnswerStore storeOf(const QStringList& keyLines, int choiceCount)
{
    TestInfoContent content;
    for (const QString& line : keyLines) {
        // Each line is letter, colon, answer; an unknown letter such as X still parses, and its
        // row is checked below.
        content.key.append(ParseAnswerKeyLine(line));
    }
    content.questionCount = static_cast<int>(keyLines.size());
    content.choiceCount = choiceCount;
    AnswerStore store;
    store.loadKey(content);
    return store;
}

} // namespace

class TestAnswerSheetLayout : public QObject
{
    Q_OBJECT

private slots:
    void rowsByType()
    {
        const AnswerSheetLayout layout = BuildAnswerSheetLayout(storeOf({"S:3", "J:서울", "A:1,3", "X:2"}, 4));
        QCOMPARE(layout.rows.size(), 4);

        const SheetRow& choice = layout.rows.at(0);
        // The third field is the row's tag, RowTag(1) = 10, and the label sits 3 pixels below the
        // row's top at y 30.
        QCOMPARE(choice.number, (SheetLabel{QPoint(7, 33), 10, QStringLiteral("1.")}));
        QVERIFY(!choice.edit);
        QCOMPARE(choice.circles.size(), 4);
        QCOMPARE(choice.circles.at(0), (SheetCircle{QPoint(30, 30), 10, 1, QStringLiteral("1")}));
        // Circle i sits at x 30 + 30·(i − 1), so the fourth one is at 120; the fourth field is the
        // choice number.
        QCOMPARE(choice.circles.at(3), (SheetCircle{QPoint(120, 30), 10, 4, QStringLiteral("4")}));

        const SheetRow& subjective = layout.rows.at(1);
        QCOMPARE(subjective.number, (SheetLabel{QPoint(7, 63), 20, QStringLiteral("2.")}));
        // A "J" row gets a text edit where the circles would start, at y 60 for row 2, and carries
        // the tag 20.
        QCOMPARE(subjective.edit, std::optional<SheetEdit>(SheetEdit{QPoint(30, 60), 139, 20}));
        QVERIFY(subjective.circles.isEmpty());

        // Row 3 is at y 90 and its second circle at x 60, both with tag 30.
        QCOMPARE(layout.rows.at(2).circles.at(1), (SheetCircle{QPoint(60, 90), 30, 2, QStringLiteral("2")}));
        // A row of an unknown letter still shows circles; they just take no mark.
        QCOMPARE(layout.rows.at(3).circles.size(), 4);

        // The trailer is at y 30 + 30·4 = 150 and takes the tag of a fifth row, 50.
        QCOMPARE(layout.trailer, (SheetLabel{QPoint(12, 150), 50, QStringLiteral(" ")}));
    }

    void circlesFollowChoiceCount_data()
    {
        QTest::addColumn<int>("choiceCount");
        QTest::addColumn<int>("circles");
        QTest::newRow("4") << 4 << 4;
        QTest::newRow("5") << 5 << 5;
        // Nine choices are capped at five circles per row.
        QTest::newRow("more than a row holds") << 9 << 5;
    }
    void circlesFollowChoiceCount()
    {
        QFETCH(int, choiceCount);
        QFETCH(int, circles);
        const AnswerSheetLayout layout = BuildAnswerSheetLayout(storeOf({"S:1"}, choiceCount));
        QCOMPARE(layout.rows.at(0).circles.size(), circles);
    }

    void noQuestionsLeavesOnlyTheTrailer()
    {
        const AnswerSheetLayout layout = BuildAnswerSheetLayout(storeOf({}, 4));
        QVERIFY(layout.rows.isEmpty());
        // With no rows, the trailer takes row 1's place: y 30, tag 10.
        QCOMPARE(layout.trailer, (SheetLabel{QPoint(12, 30), 10, QStringLiteral(" ")}));
    }

    void tagsFindTheirRow()
    {
        // A tag is the question number times ten, and QuestionOfTag reverses it, even for 300 →
        // 3000.
        QCOMPARE(RowTag(7), 70);
        QCOMPARE(QuestionOfTag(70), 7);
        QCOMPARE(QuestionOfTag(RowTag(300)), 300);
    }

    void sheetHeights_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("onReset");
        QTest::addColumn<int>("onResize");
        QTest::addColumn<int>("onPaint");
        // For a 900-pixel window the three heights are 900 minus 275, 270 and 195.
        QTest::newRow("normal window") << 900 << 625 << 630 << 705;
        // A window too small for these amounts gives 0 rather than a negative height.
        QTest::newRow("window smaller than the frame") << 100 << 0 << 0 << 0;
    }
    void sheetHeights()
    {
        QFETCH(int, height);
        QFETCH(int, onReset);
        QFETCH(int, onResize);
        QFETCH(int, onPaint);
        QCOMPARE(SheetHeightOnReset(height), onReset);
        QCOMPARE(SheetHeightOnResize(height), onResize);
        QCOMPARE(SheetHeightOnPaint(height), onPaint);
    }

    // 771 is 136 + 630 + 5, where 630 is the on-resize sheet height for a 900-pixel window.
    void submitButtonStandsFiveBelowTheSheet() { QCOMPARE(CheckScoreTop(kSheetTop, 630), 136 + 630 + 5); }
};

// Builds a main that creates no application object, since the layout functions are plain
// calculations.
QTEST_APPLESS_MAIN(TestAnswerSheetLayout)
#include "TestAnswerSheetLayout.moc"
