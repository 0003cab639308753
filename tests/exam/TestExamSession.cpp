/*
 * Exercises ExamSession as a state machine with no widgets. Loading content enters the guide
 * phase; start runs the exam and its clock; stop, cancelGuide or a submit cycle of beginSubmit,
 * finishSubmittedExam and endSubmit ends it. The tests read the ControlState the window would show
 * in each phase. They also check that transitions out of turn return false, that marks count only
 * while running, that paging is bounded and that file names resolve inside the data folder. A
 * short word script drives the transitions, so each data row names only the path it takes.
 */
#include "exam/ExamSession.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Registering ControlState as a metatype lets it serve as a QTest data column and be read back
// with QFETCH.
Q_DECLARE_METATYPE(ControlState)

namespace {

// Every start and every clock reading here is measured from this fixed instant, which makes the
// clock text deterministic.
const QDateTime kStart(QDate(2024, 3, 1), QTime(9, 0));

// Builds content with one image name per page, using a pdf extension for the PDF kind and jpg
// otherwise. Each key line is parsed into the answer key, and questionCount is the number of key
// lines.
TestInfoContent examOf(const QString& pageKind, int pages, const QStringList& keyLines)
{
    TestInfoContent content;
    content.info.title = QStringLiteral("중간고사");
    content.info.subject = QStringLiteral("수학");
    content.info.pageKind = pageKind;
    content.info.pages = pages;
    for (int page = 1; page <= pages; ++page) {
        // Page 2 of an IMG exam, for example, is named "page2.jpg".
        content.info.image.append(QStringLiteral("page%1.%2").arg(page).arg(pageKind == u"PDF" ? u"pdf" : u"jpg"));
    }
    for (const QString& line : keyLines) {
        content.key.append(ParseAnswerKeyLine(line));
    }
    content.questionCount = static_cast<int>(keyLines.size());
    return content;
}

TestInfoContent pictureExam()
{
    // Three pages and three questions. The tests below treat question 1 as single choice and
    // question 2 as several choices.
    return examOf(QStringLiteral("IMG"), 3, {"S:3", "A:1,3", "J:서울"});
}

// Runs transitions named by words: load, start, cancel, stop, submit.
void run(ExamSession& session, const QString& script)
{
    // Splitting on spaces with empty parts skipped means an empty script runs no steps, which
    // gives the start-up row.
    for (const QString& step : script.split(u' ', Qt::SkipEmptyParts)) {
        if (step == u"load") {
            // The data folder does not exist, yet load still succeeds, so these tests never depend
            // on page files being present.
            QVERIFY(session.load(pictureExam(), QStringLiteral("/nonexistent")).ok());
        } else if (step == u"start") {
            QVERIFY(session.start(kStart));
        } else if (step == u"cancel") {
            QVERIFY(session.cancelGuide());
        } else if (step == u"stop") {
            QVERIFY(session.stop());
        } else if (step == u"submit") {
            // A submit claims the submission, finishes the exam ten minutes after the start and
            // then releases the claim, in that order.
            QVERIFY(session.beginSubmit());
            QVERIFY(session.finishSubmittedExam(kStart.addSecs(600)));
            session.endSubmit();
        } else {
            QFAIL("unknown step");
        }
    }
}

// The state expected once no exam runs. The "1 / 3" page label fits the rows that loaded the
// three-page picture exam first.
ControlState noExam(const QString& caption, const QString& subject)
{
    return {caption,
            8,
            QString(),
            subject,
            QStringLiteral("00:00:00"),
            false,
            true,
            QStringLiteral("HOME"),
            QStringLiteral("1 / 3")};
}

} // namespace

class TestExamSession : public QObject
{
    Q_OBJECT

private slots:
    void controlStates_data()
    {
        const QString designed = QStringLiteral("시험문제 선택");
        const QString select = QStringLiteral("시험과목 선택");
        const QString prompt = QStringLiteral("* 먼저 시험과목을 선택하세요.");
        QTest::addColumn<QString>("script");
        QTest::addColumn<ControlState>("expected");
        // With nothing loaded, the page area is HOME and the label reads one page of one.
        QTest::newRow("start-up") << QString() << ControlState{designed,
                                                               8,
                                                               {},
                                                               prompt,
                                                               QStringLiteral("00:00:00"),
                                                               false,
                                                               true,
                                                               QStringLiteral("HOME"),
                                                               QStringLiteral("1 / 1")};
        // In the guide phase the loaded exam's pages already show in the IMG area, but captions,
        // subject and clock remain as at start-up.
        QTest::newRow("guide") << "load" << ControlState{designed,
                                                         8,
                                                         {},
                                                         prompt,
                                                         QStringLiteral("00:00:00"),
                                                         false,
                                                         true,
                                                         QStringLiteral("IMG"),
                                                         QStringLiteral("1 / 3")};
        // Running changes the select caption and image, shows the status and the "title -
        // [subject]" line, starts the clock and disables making tests.
        QTest::newRow("running") << "load start"
                                 << ControlState{QStringLiteral("시험 중단"),
                                                 2,
                                                 QStringLiteral("시험중"),
                                                 QStringLiteral("중간고사 - [수학]"),
                                                 QStringLiteral("00:00:00"),
                                                 true,
                                                 false,
                                                 QStringLiteral("IMG"),
                                                 QStringLiteral("1 / 3")};
        // Cancelling the guide before any exam ran keeps the prompt as the subject. After an exam
        // has ended the subject is empty, even when a later guide is cancelled.
        QTest::newRow("guide cancelled first") << "load cancel" << noExam(select, prompt);
        QTest::newRow("stopped") << "load start stop" << noExam(select, QString());
        QTest::newRow("submitted") << "load start submit" << noExam(select, QString());
        QTest::newRow("cancelled after an exam") << "load start stop load cancel" << noExam(select, QString());
    }
    void controlStates()
    {
        QFETCH(QString, script);
        QFETCH(ControlState, expected);
        ExamSession session;
        run(session, script);
        // controlState takes the current moment so it can compute timeText, which reads zero at
        // kStart itself.
        const ControlState state = session.controlState(kStart);
        QCOMPARE(state.selectExamCaption, expected.selectExamCaption);
        QCOMPARE(state.selectExamImage, expected.selectExamImage);
        QCOMPARE(state.statusText, expected.statusText);
        QCOMPARE(state.subjectText, expected.subjectText);
        QCOMPARE(state.timeText, expected.timeText);
        QCOMPARE(state.clockRunning, expected.clockRunning);
        QCOMPARE(state.makeTestEnabled, expected.makeTestEnabled);
        QCOMPARE(state.pageArea, expected.pageArea);
        QCOMPARE(state.pageLabel, expected.pageLabel);
    }

    void clockCountsFromStart()
    {
        ExamSession session;
        run(session, QStringLiteral("load start"));
        QCOMPARE(session.startTime(), kStart);
        // 3723 s is 1 h, 2 min and 3 s, so the clock reads 01:02:03.
        QCOMPARE(session.clockText(kStart.addSecs(3723)), QStringLiteral("01:02:03"));
        QCOMPARE(session.controlState(kStart.addSecs(3723)).timeText, QStringLiteral("01:02:03"));
        QVERIFY(session.stop());
        // Once stopped, the clock reads zero whatever moment is asked for.
        QCOMPARE(session.clockText(kStart.addSecs(3723)), QStringLiteral("00:00:00"));
    }

    void pdfExamHasOnePageOnceStarted()
    {
        ExamSession session;
        QVERIFY(session.load(examOf(QStringLiteral("PDF"), 4, {"S:1"}), QStringLiteral("/nonexistent")).ok());
        // Before the start, the label counts the four listed files.
        QCOMPARE(session.controlState(kStart).pageLabel, QStringLiteral("1 / 4"));
        QVERIFY(session.start(kStart));
        const ControlState state = session.controlState(kStart);
        // After the start a PDF exam counts as a single page, so nextPage is refused and the path
        // stays on the first file.
        QCOMPARE(state.pageLabel, QStringLiteral("1 / 1"));
        QCOMPARE(state.pageArea, QStringLiteral("PDF"));
        QVERIFY(!session.nextPage());
        QVERIFY(session.currentPagePath().endsWith(QStringLiteral("page1.pdf")));
    }

    void transitionsOutOfTurnAreRefused()
    {
        ExamSession session;
        // With nothing loaded, every transition is refused.
        QVERIFY(!session.start(kStart));
        QVERIFY(!session.cancelGuide());
        QVERIFY(!session.stop());
        QVERIFY(!session.beginSubmit());
        run(session, QStringLiteral("load start"));
        // A second start is refused and leaves the original start time in place.
        QVERIFY(!session.start(kStart.addSecs(5)));
        QCOMPARE(session.startTime(), kStart);
        QVERIFY(!session.cancelGuide());
        QVERIFY(session.ExamRunning());
    }

    void runningExamCannotBeReplaced()
    {
        ExamSession session;
        run(session, QStringLiteral("load start"));
        session.markChoice(1, 2);
        // Loading while an exam runs is refused with a non-empty message. The running exam and its
        // answers stay as they were.
        const Status refused = session.load(examOf(QStringLiteral("IMG"), 1, {"S:1"}), QStringLiteral("/other"));
        QVERIFY(!refused.ok());
        QVERIFY(!refused.error().isEmpty());
        QVERIFY(session.ExamRunning());
        QCOMPARE(session.answers().questionCount(), 3);
        QCOMPARE(session.answers().studentAnswer(1), QStringLiteral("2"));
    }

    void newLoadStartsFresh()
    {
        ExamSession session;
        run(session, QStringLiteral("load start"));
        session.markChoice(1, 2);
        session.nextPage();
        QVERIFY(session.stop());
        // A load after stop resets the phase to Guide, the page to 1, the answers and the start
        // time. The "X" key line gives question type 0.
        QVERIFY(session.load(examOf(QStringLiteral("IMG"), 2, {"X:1", "S:4"}), QStringLiteral("/nonexistent")).ok());
        QCOMPARE(session.phase(), ExamPhase::Guide);
        QCOMPARE(session.CurrentPage(), 1);
        QCOMPARE(session.answers().questionCount(), 2);
        QCOMPARE(session.answers().questionType(1), 0);
        QVERIFY(session.answers().studentAnswer(1).isEmpty());
        QVERIFY(!session.startTime().isValid());
    }

    void pagingStopsAtBothEnds()
    {
        ExamSession session;
        run(session, QStringLiteral("load start"));
        // On the first page previousPage fails; two nexts reach page 3, where nextPage fails
        // again.
        QVERIFY(!session.previousPage());
        QVERIFY(session.nextPage());
        QVERIFY(session.nextPage());
        QCOMPARE(session.CurrentPage(), 3);
        QVERIFY(!session.nextPage());
        QCOMPARE(session.controlState(kStart).pageLabel, QStringLiteral("3 / 3"));
        QVERIFY(session.previousPage());
        QCOMPARE(session.CurrentPage(), 2);
    }

    void pageAndAudioFilesResolveInTheDataFolder()
    {
        QTemporaryDir data;
        QVERIFY(data.isValid());
        QFile page(data.filePath(QStringLiteral("PAGE2.JPG")));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.close();
        TestInfoContent content = pictureExam();
        // The page name carries parent folders; the expected path is its bare name inside the data
        // folder, and that file was never created.
        content.info.image[0] = QStringLiteral("..\\..\\secret.jpg");
        content.info.audio = QStringLiteral("listen.mp3");
        ExamSession session;
        QVERIFY(session.load(content, data.path()).ok());

        // A name with folders in it is cut to its bare name, inside the data folder.
        QCOMPARE(session.currentPagePath(), data.filePath(QStringLiteral("secret.jpg")));
        session.nextPage();
        // The second page keeps its upper-case name as written.
        QCOMPARE(session.currentPagePath(), data.filePath(QStringLiteral("PAGE2.JPG")));
        QCOMPARE(session.audioPath(), data.filePath(QStringLiteral("listen.mp3")));

        content.info.audio.clear();
        // Empty audio and page names give empty paths rather than the folder itself.
        content.info.image[0].clear();
        QVERIFY(session.load(content, data.path()).ok());
        QVERIFY(session.audioPath().isEmpty());
        QVERIFY(session.currentPagePath().isEmpty());
    }

    void marksOnlyWhileRunning()
    {
        ExamSession session;
        run(session, QStringLiteral("load"));
        // markChoice returns the circles to show. Before the start it returns none and records
        // nothing.
        QVERIFY(session.markChoice(1, 2).isEmpty());
        QVERIFY(session.answers().studentAnswer(1).isEmpty());
        QVERIFY(session.start(kStart));
        QCOMPARE(session.markChoice(1, 2), QList<int>{2});
        // Question 1 takes a single choice, so 4 replaces 2.
        QCOMPARE(session.markChoice(1, 4), QList<int>{4});
        QCOMPARE(session.markChoice(2, 3), QList<int>{3});
        // Question 2 takes several choices, so 1 joins 3 and the list stays ascending.
        QCOMPARE(session.markChoice(2, 1), (QList<int>{1, 3}));
        QCOMPARE(session.answers().studentAnswer(1), QStringLiteral("4"));
        QCOMPARE(session.answers().studentAnswer(2), QStringLiteral("1,3"));
        QVERIFY(session.stop());
        // After stop a mark changes nothing; the call returns the circles of the stored answer
        // "4".
        QCOMPARE(session.markChoice(1, 1), QList<int>{4});
        QCOMPARE(session.answers().studentAnswer(1), QStringLiteral("4"));
    }

    void submissionIsClaimedOnce()
    {
        ExamSession session;
        run(session, QStringLiteral("load start"));
        // Only one claim can be held, and while it is held stop and load are refused and the
        // select action reports Busy.
        QVERIFY(session.beginSubmit());
        QVERIFY(!session.beginSubmit());
        QVERIFY(!session.stop());
        QVERIFY(!session.load(pictureExam(), QStringLiteral("/nonexistent")).ok());
        QCOMPARE(session.selectExamAction(true), SelectExamAction::Busy);
        // endSubmit without a finish gives the claim back.
        session.endSubmit();
        // A refused sheet leaves the exam running and open to the next try.
        QVERIFY(session.ExamRunning());
        QVERIFY(session.beginSubmit());
        QVERIFY(session.finishSubmittedExam(kStart.addSecs(60)));
        // Finishing works once; a second finish is refused and the end time stays at the first.
        QVERIFY(!session.finishSubmittedExam(kStart.addSecs(120)));
        QCOMPARE(session.endTime(), kStart.addSecs(60));
        QVERIFY(!session.beginSubmit());
        session.endSubmit();
        // After a finished submission no new claim is possible, even once the claim is released.
        QVERIFY(!session.beginSubmit());
    }

    void selectExamAction()
    {
        ExamSession session;
        // Without a sign-in the action is SignIn, even while an exam runs.
        QCOMPARE(session.selectExamAction(false), SelectExamAction::SignIn);
        QCOMPARE(session.selectExamAction(true), SelectExamAction::ChooseExam);
        run(session, QStringLiteral("load start"));
        QCOMPARE(session.selectExamAction(true), SelectExamAction::AskToStop);
        QCOMPARE(session.selectExamAction(false), SelectExamAction::SignIn);
        QCOMPARE(kStopExamQuestion, QStringLiteral("\r\n정말로 시험을 중단하시겠습니까? (Yes/No)\r\n"));
    }
};

QTEST_APPLESS_MAIN(TestExamSession)
#include "TestExamSession.moc"
