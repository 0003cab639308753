/*
 * Tests the authoring draft rules: hints that clear when a field is entered and come back when it
 * is left empty, the defaults of a fresh draft, what a reset for a new exam keeps, how the typed
 * question count sizes the answer grid, and how type cells are reset or filled before the grid is
 * shown. placeholderRules reads a rule column to choose TextOnEnter, TextOnExit or MessageOnEnter,
 * so a single table covers all three.
 */
#include "authoring/AuthoringDraft.h"

#include <QTest>

class TestAuthoringDraft : public QObject
{
    Q_OBJECT

private slots:
    void placeholderRules_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("expected");
        const QString title = AuthoringHints::kTitle;
        const QString message = AuthoringHints::kMessage;
        // Entering clears the text only when it equals the hint exactly; the hint with one extra
        // blank is kept as typed.
        QTest::newRow("enter untouched title") << "enter" << title << title << "";
        QTest::newRow("enter typed title") << "enter"
                                           << "기말고사" << title << "기말고사";
        QTest::newRow("enter hint with a blank") << "enter" << (title + u' ') << title << (title + u' ');
        // Leaving restores the hint only for an empty field; blanks count as content and stay.
        QTest::newRow("leave empty title") << "exit"
                                           << "" << title << title;
        QTest::newRow("leave blanks as typed") << "exit"
                                               << "  " << title << "  ";
        QTest::newRow("leave typed title") << "exit"
                                           << "기말고사" << title << "기말고사";
        // For the memo, blanks and line breaks around the hint are ignored in the comparison, but
        // any extra text keeps the whole memo.
        QTest::newRow("enter memo with line breaks around the hint")
            << "memo" << ("\r\n  " + message + " \r\n") << message << "";
        QTest::newRow("enter memo holding more than the hint")
            << "memo" << (message + "\r\n추가") << message << (message + "\r\n추가");
        QTest::newRow("leave empty memo") << "exit"
                                          << "" << message << message;
        QTest::newRow("enter untouched audio") << "enter" << AuthoringHints::kAudio << AuthoringHints::kAudio << "";
        QTest::newRow("leave empty study") << "exit"
                                           << "" << AuthoringHints::kStudy << AuthoringHints::kStudy;
    }
    void placeholderRules()
    {
        QFETCH(QString, rule);
        QFETCH(QString, text);
        QFETCH(QString, hint);
        QFETCH(QString, expected);
        if (rule == u"enter") {
            QCOMPARE(TextOnEnter(text, hint), expected);
        } else if (rule == u"exit") {
            QCOMPARE(TextOnExit(text, hint), expected);
        } else {
            QCOMPARE(MessageOnEnter(text, hint), expected);
        }
    }

    void freshDraftShowsHintsAndFiftyRows()
    {
        // A fresh draft uses the hint texts as its values, with a count of 50 and 50 grid rows, 60
        // minutes and the first choice.
        const AuthoringDraft draft;
        QCOMPARE(draft.title, QStringLiteral("시험지 제목을 입력하세요."));
        QCOMPARE(draft.audioPath, QStringLiteral("오디오 파일 입력 (필요시)"));
        QCOMPARE(draft.studyPath, QStringLiteral("문제 해설지 파일 입력"));
        QCOMPARE(draft.message, QStringLiteral("학생 전달 사항을 입력해주세요."));
        QCOMPARE(draft.grade, QStringLiteral("대상 학년"));
        QCOMPARE(draft.category, QStringLiteral("시험 분류"));
        QCOMPARE(draft.questionCountText, QStringLiteral("50"));
        QCOMPARE(draft.testTimeText, QStringLiteral("60분"));
        QCOMPARE(draft.choiceIndex, 0);
        QCOMPARE(draft.rows.size(), 50);
    }

    void newExamEmptiesOnlyItsFields()
    {
        AuthoringDraft draft;
        draft.title = QStringLiteral("기말");
        draft.message = QStringLiteral("안내");
        draft.audioPath = QStringLiteral("/a/b.mp3");
        draft.pageFiles = {QStringLiteral("/a/1.jpg")};
        draft.studyPath = QStringLiteral("/a/s.pdf");
        draft.category = QStringLiteral("수학");
        draft.grade = QStringLiteral("중1");
        draft.rows = {{QStringLiteral("주관식,J"), QStringLiteral("답")}};

        // The reset empties the title, message, audio and pages, but keeps the explanation file,
        // category, grade and the grid with its answers.
        ResetForNewExam(draft);
        QCOMPARE(draft.title, QString());
        QCOMPARE(draft.message, QString());
        QCOMPARE(draft.audioPath, QString());
        QVERIFY(draft.pageFiles.isEmpty());
        QCOMPARE(draft.studyPath, QStringLiteral("/a/s.pdf"));
        QCOMPARE(draft.category, QStringLiteral("수학"));
        QCOMPARE(draft.grade, QStringLiteral("중1"));
        QCOMPARE(draft.rows.size(), 1);
        QCOMPARE(draft.rows.first().answer, QStringLiteral("답"));
        // The hint comes back only when the field is entered and left.
        QCOMPARE(TextOnExit(TextOnEnter(draft.title, AuthoringHints::kTitle), AuthoringHints::kTitle),
                 AuthoringHints::kTitle);
    }

    void questionRowsFor_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("rows"); // -1: the grid stays unchanged
        QTest::newRow("list item") << "30" << 30;
        QTest::newRow("blanks around") << " 7 " << 7;
        // Zero is accepted and leaves a grid with no question rows.
        QTest::newRow("zero keeps only the header") << "0" << 0;
        // Anything that is not a whole non-negative number after trimming gives no value, so the
        // grid is left as it is, including an empty box while the user retypes.
        QTest::newRow("negative") << "-3" << -1;
        QTest::newRow("letters") << "abc" << -1;
        QTest::newRow("digit then letter") << "2a" << -1;
        QTest::newRow("empty while retyping") << "" << -1;
        // Counts above 1000 are capped at 1000, but a number too large for an int is rejected just
        // like bad text.
        QTest::newRow("capped") << "1500" << 1000;
        QTest::newRow("beyond an int") << "99999999999" << -1;
    }
    void questionRowsFor()
    {
        QFETCH(QString, text);
        QFETCH(int, rows);
        const std::optional<int> result = QuestionRowsFor(text);
        // value_or(-1) maps the empty result onto the column's -1 marker.
        QCOMPARE(result.value_or(-1), rows);
    }

    void gridFollowsKeystrokesAndKeepsAnswers()
    {
        QList<AnswerGridRow> rows(3);
        rows[0].answer = QStringLiteral("1");
        rows[2].answer = QStringLiteral("3");
        // Simulates typing 2 and then 5: the grid first shrinks to 2 rows, dropping row 2's
        // answer, and then grows to 25.
        for (const QString& typed : {QStringLiteral("2"), QStringLiteral("25")}) {
            if (const std::optional<int> count = QuestionRowsFor(typed)) {
                ResizeQuestionRows(rows, *count);
            }
            if (typed == u"2") {
                QCOMPARE(rows.size(), 2); // after the first keystroke
            }
        }
        QCOMPARE(rows.size(), 25);
        QCOMPARE(rows.at(0).answer, QStringLiteral("1"));
        // A shrink discards the rows past the new size, so growing again adds empty rows and does
        // not bring the old answers back.
        QCOMPARE(rows.at(2), AnswerGridRow{}); // dropped by the shrink, added back empty
        QCOMPARE(rows.at(24).typeCell, QString());
    }

    void showingResetsTypeCellsOnly()
    {
        QList<AnswerGridRow> rows = {{QStringLiteral("주관식,J"), QStringLiteral("서울")},
                                     {QString(), QStringLiteral("2")}};
        // The reset sets every type cell to the plain 객관식 cell, overwriting types already set, and
        // leaves the answers alone.
        ResetTypeCellsForShowing(rows);
        QCOMPARE(rows.at(0), (AnswerGridRow{QStringLiteral("객관식"), QStringLiteral("서울")}));
        QCOMPARE(rows.at(1), (AnswerGridRow{QStringLiteral("객관식"), QStringLiteral("2")}));
    }

    void showingFillsOnlyEmptyTypeCells()
    {
        QList<AnswerGridRow> rows = {{QStringLiteral("주관식,J"), QStringLiteral("서울")},
                                     {QStringLiteral("객관식(모두선택),A"), QStringLiteral("1,2")},
                                     {QStringLiteral(" "), QStringLiteral("3")},
                                     {QString(), QString()}};
        // Only empty or blank cells are filled, so the one-space cell is replaced while the cells
        // that already name a type stay.
        FillTypeCellsForShowing(rows);
        QCOMPARE(rows.at(0), (AnswerGridRow{QStringLiteral("주관식,J"), QStringLiteral("서울")}));
        QCOMPARE(rows.at(1), (AnswerGridRow{QStringLiteral("객관식(모두선택),A"), QStringLiteral("1,2")}));
        QCOMPARE(rows.at(2), (AnswerGridRow{QStringLiteral("객관식"), QStringLiteral("3")}));
        QCOMPARE(rows.at(3), (AnswerGridRow{QStringLiteral("객관식"), QString()}));
    }
};

QTEST_GUILESS_MAIN(TestAuthoringDraft)
#include "TestAuthoringDraft.moc"
