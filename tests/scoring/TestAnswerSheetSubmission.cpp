/*
 * Checks SubmitAnswerSheet, which turns a running ExamSession into a scored, refused or ignored
 * result and passes a scored record to an optional upload callback. Each test builds its own
 * session with startExam from answer-key lines and a fixed start time, and marks circles with
 * markChoice. It then submits with a map of subjective texts keyed by question number and an end
 * time. The tests check the result's kind, its record fields and its "type|answer|key|mark" result
 * lines, and the session state left behind: whether the exam still runs and when it ended.
 */
#include "exam/ExamSession.h"
#include "scoring/AnswerSheetSubmission.h"

#include <QTest>

#include <stdexcept>

namespace {

const QDateTime kStart(QDate(2024, 3, 1), QTime(9, 0));
// 3600 + 120 + 3 = 3723 seconds, which is 1 h 2 min 3 s, so the score window caption shows
// "01:02:03".
const QDateTime kOneHourTwoMinutesThreeSecondsLater = kStart.addSecs(3600 + 120 + 3);

// Questions: 1 one choice (key 3), 2 select-all (key 1,3), 3 subjective (key 서울).
void startExam(ExamSession& session, const QStringList& keyLines = {"S:3", "A:1,3", "J:서울"})
{
    // Key lines are parsed one by one and questionCount is their number, so an empty list gives an
    // exam with zero questions.
    TestInfoContent content;
    content.info.guid = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
    content.info.pageKind = QStringLiteral("IMG");
    for (const QString& line : keyLines) {
        content.key.append(ParseAnswerKeyLine(line));
    }
    content.questionCount = static_cast<int>(keyLines.size());
    // Load must succeed even though the folder does not exist. A failing QVERIFY here returns only
    // from this helper, but the test is still recorded as failed.
    QVERIFY(session.load(content, QStringLiteral("/nonexistent")).ok());
    QVERIFY(session.start(kStart));
}

// Question 2 is marked 3 and then 1, yet its result line reads "1,3", so the answer text comes out
// in ascending order, not click order.
void markAllRight(ExamSession& session)
{
    session.markChoice(1, 3);
    session.markChoice(2, 3);
    session.markChoice(2, 1);
}

// Only question 3 is subjective under the default key, so this map is the right subjective answer
// set.
const QMap<int, QString> kRightSubjective{{3, QStringLiteral("서울")}};

} // namespace

class TestAnswerSheetSubmission : public QObject
{
    Q_OBJECT

private slots:
    void scoredSubmissionEndsTheExamAndUploadsOnce()
    {
        ExamSession session;
        startExam(session);
        markAllRight(session);
        int uploads = 0;
        ScoreRecord uploaded;
        TestInfoType uploadedExam;
        // The callback keeps what it is handed, so the test can check it ran exactly once and saw
        // the exam's start and end times.
        const ScoreUpload upload = [&](const ScoreRecord& record, const TestInfoType& exam) {
            ++uploads;
            uploaded = record;
            uploadedExam = exam;
        };

        const SubmissionResult result =
            SubmitAnswerSheet(session, kRightSubjective, kOneHourTwoMinutesThreeSecondsLater, upload);

        QCOMPARE(result.kind, SubmissionResult::Kind::Scored);
        QCOMPARE(result.scoreWindowCaption, QStringLiteral("시험시간 : 01:02:03"));
        // With all three right, avrg is "100", ca "3" and na "0". Compare the two-of-three case
        // below, where avrg is "66".
        QCOMPARE(result.record.avrg, QStringLiteral("100"));
        QCOMPARE(result.record.ca, QStringLiteral("3"));
        QCOMPARE(result.record.na, QStringLiteral("0"));
        QCOMPARE(result.record.ResultLines.at(0).text(), QStringLiteral("1|3|3|O"));
        QCOMPARE(result.record.ResultLines.at(1).text(), QStringLiteral("3|1,3|1,3|O"));
        QCOMPARE(result.record.ResultLines.at(2).text(), QStringLiteral("2|서울|서울|O"));
        QCOMPARE(uploads, 1);
        QCOMPARE(uploaded.ResultLines.size(), 3);
        QCOMPARE(uploadedExam.startTime, kStart);
        QCOMPARE(uploadedExam.endTime, kOneHourTwoMinutesThreeSecondsLater);
        // A scored submission ends the exam, clears the submitting flag and sends the control
        // state back to the "HOME" page area.
        QVERIFY(!session.ExamRunning());
        QVERIFY(!session.submitting());
        QCOMPARE(session.controlState(kOneHourTwoMinutesThreeSecondsLater).pageArea, QStringLiteral("HOME"));

        // The same sheet submitted again scores and posts nothing more.
        const SubmissionResult again = SubmitAnswerSheet(session, kRightSubjective, kStart.addSecs(4000), upload);
        // The exam has already ended, so the second call is Ignored, no upload runs and the end
        // time keeps its first value.
        QCOMPARE(again.kind, SubmissionResult::Kind::Ignored);
        QCOMPARE(uploads, 1);
        QCOMPARE(session.endTime(), kOneHourTwoMinutesThreeSecondsLater);
    }

    void clickDuringUploadIsIgnored()
    {
        ExamSession session;
        startExam(session);
        markAllRight(session);
        int uploads = 0;
        SubmissionResult inner;
        // upload is declared before it is assigned, so the lambda can capture itself by reference
        // and submit again from inside the upload.
        ScoreUpload upload;
        upload = [&](const ScoreRecord&, const TestInfoType&) {
            ++uploads;
            // The upload may let the window handle a second click while it waits.
            inner = SubmitAnswerSheet(session, kRightSubjective, kStart.addSecs(70), upload);
            // While the upload runs, the session is submitting, so stopping fails and the nested
            // submission is Ignored.
            QVERIFY(!session.stop());
        };
        const SubmissionResult outer = SubmitAnswerSheet(session, kRightSubjective, kStart.addSecs(60), upload);
        QCOMPARE(outer.kind, SubmissionResult::Kind::Scored);
        QCOMPARE(inner.kind, SubmissionResult::Kind::Ignored);
        QCOMPARE(uploads, 1);
    }

    void failingUploadStillShowsTheScore()
    {
        ExamSession session;
        startExam(session);
        markAllRight(session);
        const SubmissionResult result =
            SubmitAnswerSheet(session, kRightSubjective, kStart.addSecs(60),
                              [](const ScoreRecord&, const TestInfoType&) { throw std::runtime_error("offline"); });
        QCOMPARE(result.kind, SubmissionResult::Kind::Scored);
        QCOMPARE(result.record.avrg, QStringLiteral("100"));
        QVERIFY(!session.submitting());
        // After the failed upload, selectExamAction(true) offers ChooseExam.
        QCOMPARE(session.selectExamAction(true), SelectExamAction::ChooseExam);
    }

    void blankSheetIsRefusedAndTheExamGoesOn_data()
    {
        // marks are circle clicks on question 1. firstBlank is the question number the refusal
        // reports first.
        QTest::addColumn<QList<int>>("marks"); // circles clicked on question 1
        QTest::addColumn<QString>("subjective");
        QTest::addColumn<int>("firstBlank");
        QTest::newRow("objective unmarked") << QList<int>{} << QStringLiteral("서울") << 1;
        QTest::newRow("subjective empty") << QList<int>{3} << QString() << 3;
        // Text made only of blanks counts as unanswered here, although scoring compares subjective
        // text untrimmed.
        QTest::newRow("subjective only blanks") << QList<int>{3} << QStringLiteral("  \t") << 3;
    }
    void blankSheetIsRefusedAndTheExamGoesOn()
    {
        QFETCH(QList<int>, marks);
        QFETCH(QString, subjective);
        QFETCH(int, firstBlank);
        ExamSession session;
        startExam(session);
        for (const int choice : marks) {
            session.markChoice(1, choice);
        }
        // Question 2 gets one circle, a wrong but present answer, so only each row's blank causes
        // the refusal.
        session.markChoice(2, 1);
        int uploads = 0;
        const SubmissionResult result = SubmitAnswerSheet(session, {{3, subjective}}, kStart.addSecs(60),
                                                          [&](const ScoreRecord&, const TestInfoType&) { ++uploads; });
        QCOMPARE(result.kind, SubmissionResult::Kind::Refused);
        // The message carries two spaces on each side and is compared exactly.
        QCOMPARE(result.message, QStringLiteral("  문제를 모두 풀고 답안지를 제출하세요.  "));
        QCOMPARE(result.firstUnanswered, firstBlank);
        QCOMPARE(uploads, 0);
        QVERIFY(session.ExamRunning());
        // A refusal leaves the exam running with no end time, and the clock still reads 60 seconds
        // after start.
        QVERIFY(!session.endTime().isValid());
        QCOMPARE(session.controlState(kStart.addSecs(60)).timeText, QStringLiteral("00:01:00"));

        // Once the blank is filled the same exam can be submitted.
        session.markChoice(1, 3);
        // No upload callback is passed, so that argument is optional. Question 2 still holds only
        // choice 1, which is wrong but answered.
        const SubmissionResult retry = SubmitAnswerSheet(session, kRightSubjective, kStart.addSecs(90));
        QCOMPARE(retry.kind, SubmissionResult::Kind::Scored);
    }

    void unknownLetterRowBlocksSubmission()
    {
        ExamSession session;
        // "Q" is not among the S, A and J letters used elsewhere. Such a row refuses submission
        // even though every question is marked.
        startExam(session, {"S:1", "Q:2"});
        session.markChoice(1, 1);
        session.markChoice(2, 2);
        QCOMPARE(SubmitAnswerSheet(session, {}, kStart.addSecs(60)).kind, SubmissionResult::Kind::Refused);
        QVERIFY(session.ExamRunning());
    }

    void subjectiveTextIsComparedUntrimmedAndOnlyForSubjectiveRows()
    {
        ExamSession session;
        startExam(session);
        markAllRight(session);
        // Question 1 is not subjective, so its text "4" is ignored and circle 3 still scores.
        // Question 3's trailing blank makes it wrong.
        const QMap<int, QString> texts{{1, QStringLiteral("4")}, {3, QStringLiteral("서울 ")}};
        const SubmissionResult result = SubmitAnswerSheet(session, texts, kStart.addSecs(60));
        QCOMPARE(result.kind, SubmissionResult::Kind::Scored);
        QCOMPARE(result.record.ResultLines.at(0).text(), QStringLiteral("1|3|3|O"));
        QCOMPARE(result.record.ResultLines.at(2).text(), QStringLiteral("2|서울 |서울|X"));
        // Two of three right is 66.67 percent, reported as "66", so the value is cut off rather
        // than rounded to 67.
        QCOMPARE(result.record.avrg, QStringLiteral("66"));
        QCOMPARE(result.record.ca, QStringLiteral("2"));
        QCOMPARE(result.record.na, QStringLiteral("1"));
    }

    void nothingToSubmitWithoutARunningExam()
    {
        ExamSession session;
        // A session that was never loaded or started has nothing to submit, and neither does one
        // that was stopped.
        QCOMPARE(SubmitAnswerSheet(session, {}, kStart).kind, SubmissionResult::Kind::Ignored);
        startExam(session);
        QVERIFY(session.stop());
        QCOMPARE(SubmitAnswerSheet(session, kRightSubjective, kStart).kind, SubmissionResult::Kind::Ignored);
    }

    void examWithoutQuestionsIsRefused()
    {
        ExamSession session;
        // With no key lines the exam starts with zero questions. It is refused with a non-blank
        // message and keeps running.
        startExam(session, {});
        const SubmissionResult result = SubmitAnswerSheet(session, {}, kStart.addSecs(60));
        QCOMPARE(result.kind, SubmissionResult::Kind::Refused);
        QVERIFY(!result.message.trimmed().isEmpty());
        QVERIFY(session.ExamRunning());
    }
};

// QTEST_APPLESS_MAIN runs the tests without creating any application object.
QTEST_APPLESS_MAIN(TestAnswerSheetSubmission)
#include "TestAnswerSheetSubmission.moc"
