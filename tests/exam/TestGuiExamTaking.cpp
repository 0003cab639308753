/*
 * Drives the whole exam client through its windows. Each test opens a fresh client against a local
 * HTTP server that answers every request with one canned reply, packs an ExamFixture into a
 * package, loads it to the guide window and usually starts the exam. It then acts as a student
 * would: clicking circles, typing answers, paging, zooming, scrolling the wheel and submitting. It
 * checks labels, the timer, the answers the session recorded and the score record. Message boxes
 * and file dialogs go through seams, so a test sets the next answer or file name and reads back
 * the messages shown.
 */
#include "../ClientTestSupport.h"
#include "../PackageTestSupport.h"
#include "../server/LocalHttpServer.h"

#include "app/Cp949.h"
#include "app/ExamClient.h"
#include "app/FileDialogs.h"
#include "app/MainWindowRules.h"
#include "app/TProgressForm.h"
#include "app/TfOstrelTestMain.h"
#include "exam/ChoiceCircles.h"
#include "exam/PageView.h"
#include "exam/TFormGuide.h"
#include "exam/TForm_Answer.h"
#include "scoring/TFormScoreResult.h"
#include "server/TForm_OpenExam.h"
#include "server/TFrm_LOGIN.h"

#include <QApplication>
#include <QAudioDevice>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfView>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTimer>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

namespace {

constexpr int kWaitMs = 15000;

/// A package folder: "TestInfo.Inf" with the questions, and the files named by the draft.
struct ExamFixture
{
    // Written as TestInfo.Inf into the package folder.
    PackageDraft draft;
    // Each entry becomes a file in the package folder under its key, next to TestInfo.Inf.
    QMap<QString, QByteArray> files;
};

QByteArray pngBytes(const QSize& size, const QColor& colour)
{
    QImage image(size, QImage::Format_RGB32);
    // A solid colour lets a test tell which page is on show by reading one pixel.
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray pdfBytes()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    QPainter painter(&writer);
    // Default writer settings make a single-page PDF.
    painter.drawText(QPointF(100, 100), QStringLiteral("1. question"));
    painter.end();
    return bytes;
}

// Unlike a guid-named package, this one takes its file name from the caller; it returns an empty
// path when any write or the packing fails.
QString packExam(const QString& folder, const QString& name, const ExamFixture& exam)
{
    const QString source = folder + QStringLiteral("/src-") + name;
    QDir().mkpath(source);
    if (!WriteTestInfoFile(exam.draft, source + QStringLiteral("/TestInfo.Inf")).ok()) {
        return {};
    }
    for (auto it = exam.files.cbegin(); it != exam.files.cend(); ++it) {
        if (!WriteTestFile(source + u'/' + it.key(), it.value())) {
            return {};
        }
    }
    const QString package = folder + u'/' + name;
    return PackageWriter::packFolder(source, package, kTestPackagePassword).ok() ? package : QString();
}

/// Three pages of 400 x 1600 pixels; questions: 1 single "2", 2 select-all "1,3", 3 subjective "서울".
ExamFixture pictureExam()
{
    ExamFixture exam;
    exam.draft.guid = QStringLiteral("GUID-IMG");
    exam.draft.title = QStringLiteral("국어");
    exam.draft.subject = QStringLiteral("문법");
    exam.draft.target = QStringLiteral("고1");
    exam.draft.message = QStringLiteral("잘 보세요");
    exam.draft.pages = {QStringLiteral("p1.png"), QStringLiteral("p2.png"), QStringLiteral("p3.png")};
    exam.draft.questions = {{QStringLiteral("S"), QStringLiteral("2")},
                            {QStringLiteral("A"), QStringLiteral("1,3")},
                            {QStringLiteral("J"), QStringLiteral("서울")}};
    // Page 1 is white, page 2 yellow and page 3 cyan, and the paging test reads these back.
    const QColor colours[] = {Qt::white, Qt::yellow, Qt::cyan};
    for (int page = 0; page < 3; ++page) {
        exam.files.insert(exam.draft.pages.at(page), pngBytes(QSize(400, 1600), colours[page]));
    }
    return exam;
}

/// Thirty questions, single choice and subjective by turns, so the answer sheet has to scroll.
ExamFixture longSheetExam()
{
    ExamFixture exam;
    exam.draft.guid = QStringLiteral("GUID-LONG");
    exam.draft.title = QStringLiteral("사회");
    exam.draft.pages = {QStringLiteral("p1.png")};
    exam.files.insert(QStringLiteral("p1.png"), pngBytes(QSize(200, 300), Qt::white));
    for (int q = 1; q <= 30; ++q) {
        // Odd questions are single choice and even ones subjective, so the sheet mixes circle rows
        // and answer boxes.
        exam.draft.questions.append({q % 2 == 1 ? QStringLiteral("S") : QStringLiteral("J"), QStringLiteral("1")});
    }
    return exam;
}

ExamFixture pdfExam()
{
    ExamFixture exam;
    exam.draft.guid = QStringLiteral("GUID-PDF");
    exam.draft.title = QStringLiteral("수학");
    exam.draft.pages = {QStringLiteral("exam.pdf")};
    // One question on one PDF file.
    exam.draft.questions = {{QStringLiteral("S"), QStringLiteral("1")}};
    exam.files.insert(QStringLiteral("exam.pdf"), pdfBytes());
    return exam;
}

ExamFixture typeZeroExam()
{
    ExamFixture exam;
    exam.draft.guid = QStringLiteral("GUID-ZERO");
    exam.draft.title = QStringLiteral("영어");
    exam.draft.pages = {QStringLiteral("p1.png")};
    // The "Q" letter gives a row of type 0 that takes no mark; other tests reuse this fixture and
    // replace its questions.
    exam.draft.questions = {{QStringLiteral("Q"), QStringLiteral("1")}};
    exam.files.insert(QStringLiteral("p1.png"), pngBytes(QSize(200, 300), Qt::white));
    return exam;
}

// Speech made with espeak-ng and lame; empty when either tool is missing or fails.
QByteArray spokenMp3(const QString& folder)
{
    const QString wav = folder + QStringLiteral("/speech.wav");
    const QString mp3 = folder + QStringLiteral("/speech.mp3");
    // Both tools are checked before anything runs, so a missing one gives an empty result quickly.
    if (QStandardPaths::findExecutable(QStringLiteral("espeak-ng")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("lame")).isEmpty()) {
        return {};
    }
    const auto run = [](const QString& program, const QStringList& arguments) {
        QProcess process;
        process.start(program, arguments);
        // A step counts only when it finishes within 60 s, exits normally and returns code 0.
        return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
               process.exitCode() == 0;
    };
    // espeak-ng writes the WAV, and lame turns it into the MP3 in the same folder.
    if (!run(QStringLiteral("espeak-ng"),
             {QStringLiteral("-w"), wav, QStringLiteral("one two three four five six seven eight nine ten")}) ||
        !run(QStringLiteral("lame"), {QStringLiteral("--quiet"), wav, mp3})) {
        return {};
    }
    QFile file(mp3);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestGuiExamTaking : public QObject
{
    Q_OBJECT

private:
    // Members are destroyed in reverse order, so the client goes first and the server last.
    struct Session
    {
        LocalHttpServer server;
        std::unique_ptr<ClientFixture> fixture;
        QTemporaryDir packages;
        std::unique_ptr<ExamClient> client;
    };

    // The client is shown but not signed in; tests that need a sign-in call signIn themselves.
    static std::unique_ptr<Session> openClient()
    {
        auto session = std::make_unique<Session>();
        session->server.answerAlways(
            CannedResponse::text(Cp949::encode(QStringLiteral("<OK>A,서울고,2,김철수,하늘학원, u01 ,G7"))));
        session->fixture = std::make_unique<ClientFixture>(session->server.url(QStringLiteral("/webapp/")));
        session->client = std::make_unique<ExamClient>(QStringList{QStringLiteral("zeltar-exam")});
        session->client->mainWindow()->resize(1191, 861);
        session->client->mainWindow()->show();
        return session;
    }

    static bool signIn(ExamClient& client)
    {
        TFrm_LOGIN* login = client.login();
        if (!QTest::qWaitFor([login] { return login->isVisible(); }, kWaitMs)) {
            return false;
        }
        control<QLineEdit>(login, "Ed_ID")->setText(QStringLiteral("u01"));
        control<QLineEdit>(login, "Ed_PWD")->setText(QStringLiteral("secret"));
        control<QPushButton>(login, "Btn_LOGIN")->click();
        // True only when the login window closed and the globals mark the user as signed in.
        return QTest::qWaitFor([login] { return !login->isVisible(); }, kWaitMs) &&
               client.globals().signedInUser.signedIn;
    }

    // Loads the package and waits for the guide.
    static bool loadToGuide(Session& session, const ExamFixture& exam, const QString& name)
    {
        const QString package = packExam(session.packages.path(), name, exam);
        if (package.isEmpty()) {
            return false;
        }
        // Loading uses the fixture's folder as the data folder.
        session.client->mainWindow()->LoadExamPackage(package, session.fixture->folder());
        TFormGuide* guide = session.client->guide();
        return QTest::qWaitFor([guide] { return guide->isVisible(); }, kWaitMs);
    }

    static bool startExam(Session& session, const ExamFixture& exam, const QString& name = QStringLiteral("t.QTZ"))
    {
        if (!loadToGuide(session, exam, name)) {
            return false;
        }
        control<QPushButton>(session.client->guide(), "Btn_Start")->click();
        // The result is whether the main window now reports a running exam.
        return session.client->mainWindow()->examRunning();
    }

    static QString text(const QWidget* window, const char* name)
    {
        // A label is tried first, then a button; any other widget reads as empty.
        if (auto* label = control<QLabel>(window, name)) {
            return label->text();
        }
        if (auto* button = control<QPushButton>(window, name)) {
            return button->text();
        }
        return {};
    }

    // The circles of question q, in choice order.
    static QList<QLabel*> circles(const TfOstrelTestMain* main, int q)
    {
        QList<QLabel*> row;
        for (QLabel* label : control<QScrollArea>(main, "ScrollBox1")->widget()->findChildren<QLabel*>()) {
            // A label belongs to question q when it has a "hint" property and a tag of ten times
            // q.
            if (label->property("hint").isValid() && label->property("tag").toInt() == 10 * q) {
                row.append(label);
            }
        }
        // Sorting by "hint" puts the row in choice order.
        std::sort(row.begin(), row.end(),
                  [](QLabel* a, QLabel* b) { return a->property("hint").toInt() < b->property("hint").toInt(); });
        return row;
    }

    // Forgets the messages so far; boxes are still answered OK.
    static void forgetMessages()
    {
        MessageBoxSeam::clear();
        // Later boxes are answered OK unless a test sets a next answer.
        MessageBoxSeam::setDefaultAnswer(QMessageBox::Ok);
    }

    static void click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton); }

    static QLineEdit* subjectiveEdit(const TfOstrelTestMain* main, int q)
    {
        for (QLineEdit* edit : control<QScrollArea>(main, "ScrollBox1")->widget()->findChildren<QLineEdit*>()) {
            // Returns the first answer box tagged ten times q, or null when the row has none.
            if (edit->property("tag").toInt() == 10 * q) {
                return edit;
            }
        }
        return nullptr;
    }

private slots:
    void loadShowsGuideFirstPageAndSheet()
    {
        auto session = openClient();
        TfOstrelTestMain* main = session->client->mainWindow();
        QVERIFY(loadToGuide(*session, pictureExam(), QStringLiteral("국어.QTZ")));
        QCOMPARE(control<QPlainTextEdit>(session->client->guide(), "MemoMSG")->toPlainText(),
                 QStringLiteral("잘 보세요"));
        // The progress window has closed by the time the guide shows.
        QVERIFY(!session->client->progress()->isVisible());
        QCOMPARE(text(main, "Lb_Page"), QStringLiteral("1 / 3"));
        QCOMPARE(control<PageView>(main, "ImageShow")->bitmapSize(), QSize(400, 1600));
        QVERIFY(control<QWidget>(main, "Panel_DAPJI")->isVisible());
        // Both the single choice row and the several-choices row draw four circles.
        QCOMPARE(circles(main, 1).size(), 4);
        QCOMPARE(circles(main, 2).size(), 4);
        QVERIFY(subjectiveEdit(main, 3) != nullptr);
        // Loading alone does not start the exam, though the sheet is already visible.
        QVERIFY(!main->examRunning());
        // The package's GUID is kept in the globals as soon as it loads.
        QCOMPARE(session->client->globals().ExamGuid, QStringLiteral("GUID-IMG"));
    }

    void startRunsTheClockAndStopAsks_data()
    {
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::addColumn<bool>("stops");
        // Yes ends the exam and No lets it go on.
        QTest::newRow("yes stops") << QMessageBox::Yes << true;
        QTest::newRow("no goes on") << QMessageBox::No << false;
    }

    void startRunsTheClockAndStopAsks()
    {
        QFETCH(QMessageBox::StandardButton, answer);
        QFETCH(bool, stops);
        auto session = openClient();
        ExamClient& client = *session->client;
        // A sign-in is needed for the select button to ask about stopping; without one it offers
        // sign-in.
        QVERIFY(signIn(client));
        TfOstrelTestMain* main = client.mainWindow();
        QVERIFY(startExam(*session, pictureExam()));
        QCOMPARE(text(main, "Lb_Status"), QStringLiteral("시험중"));
        QCOMPARE(text(main, "Lb_Subject"), QStringLiteral("국어 - [문법]"));
        QCOMPARE(text(main, "Btn_SelectExam"), QStringLiteral("시험 중단"));
        QCOMPARE(text(main, "Lb_Time"), QStringLiteral("00:00:00"));
        auto* timer = main->findChild<QTimer*>(QStringLiteral("TimerTEST"));
        QVERIFY(timer->isActive());
        // The timer fires every 1200 ms, yet the label moves to one second within five seconds
        // because it shows time since the start.
        QCOMPARE(timer->interval(), 1200);
        QTRY_COMPARE_WITH_TIMEOUT(text(main, "Lb_Time"), QStringLiteral("00:00:01"), 5000);

        forgetMessages();
        // Only the stop question may appear, and the queued answer decides its outcome.
        MessageBoxSeam::setNextAnswer(answer);
        control<QPushButton>(main, "Btn_SelectExam")->click();
        QCOMPARE(MessageBoxSeam::messages(),
                 QStringList{QStringLiteral("\r\n정말로 시험을 중단하시겠습니까? (Yes/No)\r\n")});
        QCOMPARE(main->examRunning(), !stops);
        QCOMPARE(timer->isActive(), !stops);
        if (stops) {
            // Stopping zeroes the clock, restores the select caption, clears the status and hides
            // the sheet.
            QCOMPARE(text(main, "Lb_Time"), QStringLiteral("00:00:00"));
            QCOMPARE(text(main, "Btn_SelectExam"), QStringLiteral("시험과목 선택"));
            QCOMPARE(text(main, "Lb_Status"), QString());
            QVERIFY(!control<QWidget>(main, "Panel_DAPJI")->isVisible());
        } else {
            QCOMPARE(text(main, "Lb_Status"), QStringLiteral("시험중"));
        }
    }

    void cancelledGuideStartsNothing()
    {
        auto session = openClient();
        TfOstrelTestMain* main = session->client->mainWindow();
        const QString subject = text(main, "Lb_Subject");
        QVERIFY(loadToGuide(*session, pictureExam(), QStringLiteral("a.QTZ")));
        // Closing the guide counts as cancelling it, so the subject label keeps what it showed
        // before the load.
        session->client->guide()->close();
        QVERIFY(!main->examRunning());
        QCOMPARE(text(main, "Lb_Subject"), subject);
        QCOMPARE(text(main, "Btn_SelectExam"), QStringLiteral("시험과목 선택"));
        QVERIFY(!control<QWidget>(main, "Panel_DAPJI")->isVisible());
        QVERIFY(!main->findChild<QTimer*>(QStringLiteral("TimerTEST"))->isActive());
    }

    void pagingStopsAtTheEnds()
    {
        auto session = openClient();
        TfOstrelTestMain* main = session->client->mainWindow();
        QVERIFY(startExam(*session, pictureExam()));
        auto* view = control<PageView>(main, "ImageShow");
        auto* next = control<QPushButton>(main, "Btn_PageNext");
        auto* previous = control<QPushButton>(main, "Btn_PagePrev");
        // Previous on the first page is ignored.
        previous->click();
        QCOMPARE(text(main, "Lb_Page"), QStringLiteral("1 / 3"));
        next->click();
        QCOMPARE(text(main, "Lb_Page"), QStringLiteral("2 / 3"));
        // The yellow pixel confirms that page 2 is really on show, not just its label.
        QCOMPARE(view->image().pixelColor(5, 5), QColor(Qt::yellow));
        next->click();
        // The second next from page 3 is ignored, so the label stays at 3 / 3.
        next->click();
        QCOMPARE(text(main, "Lb_Page"), QStringLiteral("3 / 3"));
        QCOMPARE(view->image().pixelColor(5, 5), QColor(Qt::cyan));
        previous->click();
        QCOMPARE(text(main, "Lb_Page"), QStringLiteral("2 / 3"));
    }

    void zoomButtonsClamp_data()
    {
        QTest::addColumn<double>("from");
        QTest::addColumn<QByteArray>("button");
        QTest::addColumn<double>("expected");
        // The expected results: from 0.105 zoom-out lands on 0.3, zoom-in at 1.5 stays there,
        // zoom-in from 0.5 gives 0.55 and the 1:1 button gives 1.0.
        QTest::newRow("out below 0.1 jumps to 0.3") << 0.105 << QByteArray("Btn_ZoomOut") << 0.3;
        QTest::newRow("in at 1.5 holds") << 1.5 << QByteArray("Btn_ZoomIn") << 1.5;
        QTest::newRow("in by a tenth") << 0.5 << QByteArray("Btn_ZoomIn") << 0.55;
        QTest::newRow("1:1") << 0.5 << QByteArray("Btn_Zoom1") << 1.0;
    }

    void zoomButtonsClamp()
    {
        QFETCH(double, from);
        QFETCH(QByteArray, button);
        QFETCH(double, expected);
        auto session = openClient();
        TfOstrelTestMain* main = session->client->mainWindow();
        QVERIFY(startExam(*session, pictureExam()));
        auto* view = control<PageView>(main, "ImageShow");
        view->setScale(from);
        control<QPushButton>(main, button.constData())->click();
        // Scales are doubles, so they are compared within a small tolerance rather than exactly.
        QVERIFY(qAbs(view->scale() - expected) < 1e-9);
    }

    void rightClicksCycleTheZoom()
    {
        auto session = openClient();
        TfOstrelTestMain* main = session->client->mainWindow();
        QVERIFY(startExam(*session, pictureExam()));
        auto* view = control<PageView>(main, "ImageShow");
        view->setScale(0.5);
        // The last step fits the 1600 px page into the view's height less 30 px.
        const double fit = (view->height() - 30.0) / 1600.0;
        // Right clicks step 0.5 to 0.7 to 0.9, and the next one fits the page.
        QTest::mouseClick(view->viewport(), Qt::RightButton);
        QVERIFY(qAbs(view->scale() - 0.7) < 1e-9);
        QTest::mouseClick(view->viewport(), Qt::RightButton);
        QVERIFY(qAbs(view->scale() - 0.9) < 1e-9);
        QTest::mouseClick(view->viewport(), Qt::RightButton);
        QVERIFY(qAbs(view->scale() - fit) < 1e-9);
    }

    void marksFollowTheQuestionType()
    {
        auto session = openClient();
        TfOstrelTestMain* main = session->client->mainWindow();
        QVERIFY(startExam(*session, pictureExam()));
        const QList<QLabel*> single = circles(main, 1);
        // Choice 4 replaces choice 2 on the single choice row.
        click(single.at(1));
        click(single.at(3));
        QCOMPARE(main->session().answers().studentAnswer(1), QStringLiteral("4"));
        const QList<QLabel*> all = circles(main, 2);
        // Clicking 3, 1, 4, 1 toggles 1 on and off again, leaving "3,4".
        for (int choice : {3, 1, 4, 1}) {
            click(all.at(choice - 1));
        }
        QCOMPARE(main->session().answers().studentAnswer(2), QStringLiteral("3,4"));
        // The circle pixmaps follow the answer: choice 3 is drawn marked, and choice 1, toggled
        // off, is drawn unmarked.
        QCOMPARE(all.at(2)->pixmap().toImage(), ChoiceCircles::marked(3).toImage());
        QCOMPARE(all.at(0)->pixmap().toImage(), ChoiceCircles::unmarked(1).toImage());
    }

    void typeZeroRowTakesNoMarkAndRefusesTheSheet()
    {
        auto session = openClient();
        TfOstrelTestMain* main = session->client->mainWindow();
        QVERIFY(startExam(*session, typeZeroExam()));
        // A click on a type 0 row records nothing.
        click(circles(main, 1).at(0));
        QCOMPARE(main->session().answers().studentAnswer(1), QString());
        forgetMessages();
        control<QPushButton>(main, "Btn_CheckScore")->click();
        // The sheet counts as not fully answered, so submitting shows a single message and the
        // exam keeps running.
        QCOMPARE(MessageBoxSeam::messages(), QStringList{QStringLiteral("  문제를 모두 풀고 답안지를 제출하세요.  ")});
        QVERIFY(main->examRunning());
    }

    void subjectiveDialogNeverClearsAnAnswer()
    {
        auto session = openClient();
        TfOstrelTestMain* main = session->client->mainWindow();
        TForm_Answer* dialog = session->client->answer();
        QVERIFY(startExam(*session, pictureExam()));
        QLineEdit* edit = subjectiveEdit(main, 3);
        // Clicking the answer box opens the answer dialog instead of typing in place.
        click(edit);
        QTRY_VERIFY(dialog->isVisible());
        auto* entry = control<QLineEdit>(dialog, "Ed_Answer");
        entry->setText(QStringLiteral("부산"));
        QTest::keyClick(entry, Qt::Key_Return);
        QTRY_VERIFY(!dialog->isVisible());
        // Return with text writes the text into the box.
        QCOMPARE(edit->text(), QStringLiteral("부산"));

        click(edit);
        QTRY_VERIFY(dialog->isVisible());
        // The dialog opens with the box's current answer in it.
        QCOMPARE(entry->text(), QStringLiteral("부산"));
        entry->clear();
        QTest::keyClick(entry, Qt::Key_Return);
        QTRY_VERIFY(!dialog->isVisible());
        // Return on an empty entry leaves the earlier answer in place.
        QCOMPARE(edit->text(), QStringLiteral("부산"));

        click(edit);
        QTRY_VERIFY(dialog->isVisible());
        entry->setText(QStringLiteral("대구"));
        QTest::keyClick(entry, Qt::Key_Escape);
        QTRY_VERIFY(!dialog->isVisible());
        // Escape throws away the new text.
        QCOMPARE(edit->text(), QStringLiteral("부산"));
    }

    void correctSubmissionScoresAndEndsTheExam()
    {
        auto session = openClient();
        ExamClient& client = *session->client;
        TfOstrelTestMain* main = client.mainWindow();
        int uploads = 0;
        // A stub replaces the score upload and counts how often it runs.
        main->setScoreUpload([&uploads](const ScoreRecord&, const TestInfoType&) { ++uploads; });
        QVERIFY(startExam(*session, pictureExam()));
        click(circles(main, 1).at(1));
        click(circles(main, 2).at(0));
        click(circles(main, 2).at(2));
        subjectiveEdit(main, 3)->setText(QStringLiteral("대구"));
        auto* submit = control<QPushButton>(main, "Btn_CheckScore");
        submit->click();
        // The second click comes after the exam has ended and must not score or upload again.
        submit->click();

        QCOMPARE(uploads, 1);
        QVERIFY(!main->examRunning());
        const ScoreRecord& record = main->scoreRecord();
        // Questions 1 and 2 match the key and "대구" does not match "서울", so 2 are right, 1 wrong,
        // 66 is the average out of 3, and the exam has ended.
        QCOMPARE(record.ca, QStringLiteral("2"));
        QCOMPARE(record.na, QStringLiteral("1"));
        QCOMPARE(record.avrg, QStringLiteral("66"));
        QCOMPARE(record.qtotal, QStringLiteral("3"));
        QVERIFY(client.scoreResult()->isVisible());
        // The result window's title starts with the elapsed time, which is under ten seconds here.
        QVERIFY(client.scoreResult()->windowTitle().startsWith(QStringLiteral("시험시간 : 00:00:0")));
        QCOMPARE(text(main, "Lb_Time"), QStringLiteral("00:00:00"));
        QCOMPARE(text(main, "Btn_SelectExam"), QStringLiteral("시험과목 선택"));
        QVERIFY(!control<QWidget>(main, "Panel_DAPJI")->isVisible());
    }

    void submitClickedDuringTheUploadIsIgnored()
    {
        auto session = openClient();
        TfOstrelTestMain* main = session->client->mainWindow();
        int uploads = 0;
        auto* submit = control<QPushButton>(main, "Btn_CheckScore");
        // A second click while the upload runs must neither score nor post again.
        main->setScoreUpload([&uploads, submit](const ScoreRecord&, const TestInfoType&) {
            // The click made inside the upload reaches the submit button while the first
            // submission still runs.
            ++uploads;
            submit->click();
        });
        ExamFixture exam = typeZeroExam();
        exam.draft.questions = {{QStringLiteral("S"), QStringLiteral("1")}};
        QVERIFY(startExam(*session, exam));
        click(circles(main, 1).at(0));
        submit->click();
        // Only one upload ran and the one correct answer was scored.
        QCOMPARE(uploads, 1);
        QCOMPARE(main->scoreRecord().ca, QStringLiteral("1"));
        QVERIFY(!main->examRunning());
    }

    void wheelScrollsWhatIsUnderThePointer()
    {
        auto session = openClient();
        TfOstrelTestMain* main = session->client->mainWindow();
        QVERIFY(startExam(*session, pictureExam()));
        auto* view = control<PageView>(main, "ImageShow");
        // At 1:1 the 1600 px page is taller than the view, so it can scroll.
        control<QPushButton>(main, "Btn_Zoom1")->click();
        const int before = view->verticalScrollBar()->value();
        // One notch down is an angle delta of -120.
        QWheelEvent down(QPointF(10, 10), view->viewport()->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120),
                         Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->viewport(), &down);
        // One notch scrolls the page view by 50 px and never turns the page.
        QCOMPARE(view->verticalScrollBar()->value(), before + 50);
        QCOMPARE(main->session().CurrentPage(), 1);
    }

    void wheelOverTheSheetScrollsItExceptOverAnAnswerBox_data()
    {
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<int>("steps");
        // Over an answer box the wheel does nothing; over a circle or the bare sheet it scrolls
        // the sheet one step.
        QTest::newRow("answer box does nothing") << QByteArray("edit") << 0;
        QTest::newRow("choice circle scrolls the sheet") << QByteArray("circle") << 1;
        QTest::newRow("sheet between rows scrolls the sheet") << QByteArray("sheet") << 1;
    }

    void wheelOverTheSheetScrollsItExceptOverAnAnswerBox()
    {
        QFETCH(QByteArray, target);
        QFETCH(int, steps);
        auto session = openClient();
        TfOstrelTestMain* main = session->client->mainWindow();
        QVERIFY(startExam(*session, longSheetExam()));
        auto* sheet = control<QScrollArea>(main, "ScrollBox1");
        QScrollBar* bar = sheet->verticalScrollBar();
        // Thirty rows must overflow the sheet, or there would be no scrolling to measure.
        QVERIFY(bar->maximum() > 0);
        auto* view = control<PageView>(main, "ImageShow");
        const int pageBefore = view->verticalScrollBar()->value();
        // The focus sits in an answer box: the wheel must follow the pointer, not the focus.
        QLineEdit* edit = subjectiveEdit(main, 2);
        edit->setFocus();
        QWidget* under = target == "edit"     ? static_cast<QWidget*>(edit)
                         : target == "circle" ? static_cast<QWidget*>(circles(main, 1).at(0))
                                              : sheet->widget();
        const QPointF at(2, 2);
        QWheelEvent down(at, under->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                         Qt::NoScrollPhase, false);
        // As from the window system: only such wheel events travel up to the parents.
        QSpontaneKeyEvent::setSpontaneous(&down);
        const int before = bar->value();
        // Delivery through notify passes the event along the usual path, so an event the target
        // ignores travels up to its parents.
        qApp->notify(under, &down);
        // The sheet moves by steps times its single step: one step for a circle or the sheet, none
        // for an answer box.
        QCOMPARE(bar->value(), before + steps * bar->singleStep());
        // The page view never scrolls from a wheel over the sheet.
        QCOMPARE(view->verticalScrollBar()->value(), pageBefore);
        // The wheel must not change the focused box's text.
        QCOMPARE(edit->text(), QString());
    }

    void enterWalksThroughTheIdentityBoxes()
    {
        auto session = openClient();
        TfOstrelTestMain* main = session->client->mainWindow();
        QVERIFY(startExam(*session, pictureExam()));
        // The window must be active for a key press to move the focus.
        main->activateWindow();
        auto* school = control<QLineEdit>(main, "Ed_School");
        school->setFocus();
        QTest::keyClick(school, Qt::Key_Return);
        QTRY_VERIFY(control<QLineEdit>(main, "Ed_Class")->hasFocus());
        QTest::keyClick(control<QLineEdit>(main, "Ed_Class"), Qt::Key_Return);
        QTest::keyClick(control<QLineEdit>(main, "Ed_Name"), Qt::Key_Return);
        // Enter on the name box returns the focus to the school box, closing the cycle.
        QTRY_VERIFY(school->hasFocus());
    }

    void reportIsRefusedDuringAnExam()
    {
        auto session = openClient();
        ExamClient& client = *session->client;
        QVERIFY(signIn(client));
        QVERIFY(startExam(*session, pictureExam()));
        forgetMessages();
        control<QPushButton>(client.mainWindow(), "Btn_Report")->click();
        // A report during an exam is refused with one message, and no score window opens.
        QCOMPARE(MessageBoxSeam::messages(), QStringList{QStringLiteral(" * 시험중에는 사용할 수 없습니다. ")});
        QVERIFY(!client.scoreResult()->isVisible());
    }

    void pdfExamShowsOnePage()
    {
        auto session = openClient();
        TfOstrelTestMain* main = session->client->mainWindow();
        QVERIFY(loadToGuide(*session, pdfExam(), QStringLiteral("pdf.QTZ")));
        control<QPushButton>(session->client->guide(), "Btn_Start")->click();
        // A PDF exam counts as a single page once started, and the PDF panel takes the place of
        // the paper panel.
        QCOMPARE(text(main, "Lb_Page"), QStringLiteral("1 / 1"));
        QVERIFY(control<QWidget>(main, "Panel_PDF")->isVisible());
        QVERIFY(!control<QWidget>(main, "Panel_PAPER")->isVisible());
        auto* view = control<QPdfView>(main, "PdfView");
        QVERIFY(view != nullptr);
        QCOMPARE(view->document()->pageCount(), 1);
        const double scale = control<PageView>(main, "ImageShow")->scale();
        control<QPushButton>(main, "Btn_ZoomIn")->click();
        // The zoom buttons change only the image view, so its scale is unchanged while the PDF
        // shows.
        QCOMPARE(control<PageView>(main, "ImageShow")->scale(), scale);

        MessageBoxSeam::setNextAnswer(QMessageBox::Yes);
        // The stop question appears only after a sign-in, and Yes is queued for it.
        QVERIFY(signIn(*session->client));
        control<QPushButton>(main, "Btn_SelectExam")->click();
        // Stopping unloads the document, leaving zero pages, and hides the PDF panel.
        QCOMPARE(view->document()->pageCount(), 0);
        QVERIFY(!control<QWidget>(main, "Panel_PDF")->isVisible());
    }

    void audioPlaysOnlyAfterStartAndStopsOnSubmit()
    {
        // Without an output device the player still runs its clock, which would prove nothing.
        if (QMediaDevices::audioOutputs().isEmpty()) {
            QSKIP("no audio output device: start a sound server with a null sink first "
                  "(pulseaudio -D --exit-idle-time=-1 -n -L \"module-null-sink sink_name=nullsink\" "
                  "-L module-native-protocol-unix)");
        }
        auto session = openClient();
        TfOstrelTestMain* main = session->client->mainWindow();
        const QByteArray mp3 = spokenMp3(session->packages.path());
        if (mp3.isEmpty()) {
            QSKIP("espeak-ng and lame are needed to make the test's audio");
        }
        ExamFixture exam = typeZeroExam();
        exam.draft.questions = {{QStringLiteral("S"), QStringLiteral("1")}};
        exam.draft.audio = QStringLiteral("listen.mp3");
        exam.files.insert(QStringLiteral("listen.mp3"), mp3);
        QVERIFY(loadToGuide(*session, exam, QStringLiteral("audio.QTZ")));
        // Before the start there is either no player yet or one that is not playing.
        QVERIFY(main->mediaPlayer() == nullptr || main->mediaPlayer()->playbackState() != QMediaPlayer::PlayingState);

        control<QPushButton>(session->client->guide(), "Btn_Start")->click();
        QMediaPlayer* player = main->mediaPlayer();
        QVERIFY(player != nullptr);
        // The wait ends on the first movement of the position or on any error, and then the error
        // must be none.
        QTRY_VERIFY_WITH_TIMEOUT(player->position() > 0 || player->error() != QMediaPlayer::NoError, kWaitMs);
        QVERIFY2(player->error() == QMediaPlayer::NoError, qPrintable(player->errorString()));
        QCOMPARE(player->playbackState(), QMediaPlayer::PlayingState);
        // Playing means the position keeps moving, not just that it left zero once.
        const qint64 heard = player->position();
        QTRY_VERIFY_WITH_TIMEOUT(player->position() > heard, kWaitMs);

        click(circles(main, 1).at(0));
        control<QPushButton>(main, "Btn_CheckScore")->click();
        // Submitting stops playback, and the position then goes back to zero.
        QCOMPARE(player->playbackState(), QMediaPlayer::StoppedState);
        QTRY_COMPARE_WITH_TIMEOUT(player->position(), 0, kWaitMs);
    }

    void damagedPackageGivesAMessageAndNoExam()
    {
        auto session = openClient();
        TfOstrelTestMain* main = session->client->mainWindow();
        const QString package = session->packages.filePath(QStringLiteral("broken.QTZ"));
        // A short file of bytes that is not a valid package.
        QVERIFY(WriteTestFile(package, "PK\x03\x04 damaged beyond repair"));
        forgetMessages();
        main->LoadExamPackage(package, session->fixture->folder());
        // The test waits for the load to finish before counting messages.
        QTRY_VERIFY_WITH_TIMEOUT(!main->isLoading(), kWaitMs);
        // Exactly one message names the failure, and nothing else opens.
        QCOMPARE(MessageBoxSeam::messages().size(), 1);
        QVERIFY(MessageBoxSeam::messages().first().contains(QStringLiteral("시험지 파일을 열 수 없습니다.")));
        QVERIFY(!session->client->progress()->isVisible());
        QVERIFY(!session->client->guide()->isVisible());
        QVERIFY(!control<QWidget>(main, "Panel_DAPJI")->isVisible());
    }

    void fileButtonLoadsTheChosenPackage()
    {
        auto session = openClient();
        ExamClient& client = *session->client;
        QVERIFY(signIn(client));
        const QString package = packExam(session->packages.path(), QStringLiteral("f.QTZ"), pictureExam());
        // The file dialog seam hands back this path instead of asking the user.
        FileDialogSeam::setNextFileName(package);
        client.mainWindow()->SelectExamClick();
        TFormGuide* guide = client.guide();
        QTRY_VERIFY_WITH_TIMEOUT(guide->isVisible(), kWaitMs);
        // The status bar panel shows the loaded package's GUID.
        QCOMPARE(control<QLabel>(client.mainWindow(), "SB1Panel2")->text(), QStringLiteral("GUID-IMG"));
    }
};

QTEST_MAIN(TestGuiExamTaking)
#include "TestGuiExamTaking.moc"
