// The whole road on one machine: the real client against the real server, as a school uses it.
// A score kept while the server is away is followed in tests/scoring/TestLiveScoreUpload.cpp.

#include "../PackageTestSupport.h"
#include "../WebEngineTestSupport.h"

#include "LiveClient.h"

#include "app/SharedHelpers.h"
#include "authoring/TForm_MakeTest.h"
#include "authoring/UploadForm.h"
#include "exam/PageView.h"
#include "exam/TFormGuide.h"
#include "exam/TForm_Answer.h"
#include "scoring/TFormScoreResult.h"

#include <QApplication>
#include <QAudioDevice>
#include <QComboBox>
#include <QImage>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableWidget>

using live::kWaitMs;
using live::LiveClient;
using live::SaveScreenshot;
using live::WaitForPageText;

namespace {

// The two catalogue titles the tests take; each is used both to find the package link and to query
// the stored score records.
const QString kPictureExam = QStringLiteral("데모 영어 듣기 평가");
const QString kPdfExam = QStringLiteral("데모 수학 평가");

/// A score record as the server stored it.
struct StoredRecord
{
    QString userId;
    // -1 marks a number not yet read; the brace initialiser in StoredRecordsOf fills every field
    // from a row.
    int avrg = -1;
    int qtotal = -1;
    int ca = -1;
    int na = -1;
    QStringList answers; ///< "type|answer|key|mark" per question, in order
};

// Opens the server's SQLite file on its own named connection and reads every score_records row for
// the title. For each row it reads the score_answers in question_no order, each joined as
// type|answer|key|mark. If the database won't open, the list is empty.
QList<StoredRecord> StoredRecordsOf(const QString& databasePath, const QString& title)
{
    QList<StoredRecord> records;
    const QString connection = QStringLiteral("end-to-end-check");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(databasePath);
        if (db.open()) {
            QSqlQuery query(db);
            query.prepare(
                QStringLiteral("SELECT id, user_id, avrg, qtotal, ca, na FROM score_records WHERE title = ?"));
            query.addBindValue(title);
            query.exec();
            while (query.next()) {
                // Column 0 (id) is not stored in the record; it is bound below to fetch that
                // record's answers, and columns 1 to 5 fill the fields in order.
                StoredRecord record{query.value(1).toString(), query.value(2).toInt(), query.value(3).toInt(),
                                    query.value(4).toInt(),    query.value(5).toInt(), {}};
                QSqlQuery answers(db);
                answers.prepare(QStringLiteral("SELECT type_code, answer, answer_key, mark FROM score_answers "
                                               "WHERE record_id = ? ORDER BY question_no"));
                answers.addBindValue(query.value(0));
                answers.exec();
                while (answers.next()) {
                    record.answers.append(QStringList{answers.value(0).toString(), answers.value(1).toString(),
                                                      answers.value(2).toString(), answers.value(3).toString()}
                                              .join(u'|'));
                }
                records.append(record);
            }
        }
    }
    // Removing the named connection lets the next call add it again under the same name.
    QSqlDatabase::removeDatabase(connection);
    return records;
}

/// A question page a teacher scanned: a title and numbered questions.
QString WriteQuestionPage(const QString& folder, const QString& name, int firstQuestion)
{
    QImage page(620, 877, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    QFont font = painter.font();
    font.setPixelSize(22);
    painter.setFont(font);
    painter.drawText(40, 60, QStringLiteral("과학 단원 평가"));
    for (int i = 0; i < 3; ++i) {
        painter.drawText(40, 140 + i * 200, QStringLiteral("%1. 다음 중 옳은 것을 고르시오.").arg(firstQuestion + i));
    }
    painter.end();
    const QString path = folder + u'/' + name;
    // Returns an empty path if the image could not be written.
    return page.save(path) ? path : QString();
}

} // namespace

// All slots share one server process started in initTestCase, so records from earlier slots stay
// in its database. Each slot therefore uses its own exam title, and verifyOneStoredRecord can
// expect exactly one record per title.
class TestLiveEndToEnd : public QObject
{
    Q_OBJECT

private:
    WebAppProcess webapp_;
    QTemporaryDir files_;
    // Paths handed out, first in first out, by the file-dialog seam, one for each Btn_AddTestImage
    // click.
    QStringList fileDialogAnswers_;

    /// Starts the exam in the guide and checks the main window took it over.
    static bool startFromGuide(LiveClient& student)
    {
        // Returns false if the guide does not appear within kWaitMs. Otherwise it clicks Btn_Start
        // and reports whether the main window shows a running exam.
        TFormGuide* guide = student.client().guide();
        if (!QTest::qWaitFor([guide] { return guide->isVisible(); }, kWaitMs)) {
            return false;
        }
        QTest::mouseClick(control<QPushButton>(guide, "Btn_Start"), Qt::LeftButton);
        return student.main()->examRunning();
    }

    /// Types a subjective answer through the answer dialog, as the student does.
    static bool answerInDialog(LiveClient& student, int question, const QString& text)
    {
        // Clicking the question's field opens the answer dialog, the text goes into Ed_Answer, and
        // Return closes it. It succeeds only if the dialog hides and the field then shows exactly
        // that text; a missing field fails at once.
        QLineEdit* edit = student.subjectiveEdit(question);
        TForm_Answer* dialog = student.client().answer();
        if (edit == nullptr) {
            return false;
        }
        QTest::mouseClick(edit, Qt::LeftButton);
        if (!QTest::qWaitFor([dialog] { return dialog->isVisible(); }, kWaitMs)) {
            return false;
        }
        auto* entry = control<QLineEdit>(dialog, "Ed_Answer");
        entry->setText(text);
        QTest::keyClick(entry, Qt::Key_Return);
        return QTest::qWaitFor([dialog] { return !dialog->isVisible(); }, kWaitMs) && edit->text() == text;
    }

    /// Submits and waits for the report card of the stored record; its text.
    static QString submitAndReadCard(LiveClient& student, const QString& title)
    {
        // Clears the recorded messages and answers every message box with Ok so submitting never
        // blocks. It returns empty unless the exam stopped, the score window is visible and it
        // holds a non-empty record id; otherwise it returns WB1's text once that contains the
        // title.
        MessageBoxSeam::clear();
        MessageBoxSeam::setDefaultAnswer(QMessageBox::Ok);
        QTest::mouseClick(control<QPushButton>(student.main(), "Btn_CheckScore"), Qt::LeftButton);
        TFormScoreResult* window = student.client().scoreResult();
        if (student.main()->examRunning() || !window->isVisible() || window->recordId().isEmpty()) {
            return {};
        }
        return WaitForPageText(control<LazyWebView>(window, "WB1"), title);
    }

    // Checks the single server record for the title: student1's, with qtotal equal to ca plus na.
    // For example, 4 right and 1 wrong must give qtotal 5.
    void verifyOneStoredRecord(const QString& title, int avrg, int ca, int na, const QStringList& answers)
    {
        const QList<StoredRecord> records = StoredRecordsOf(webapp_.databasePath(), title);
        QCOMPARE(records.size(), 1);
        const StoredRecord& record = records.first();
        QCOMPARE(record.userId, QStringLiteral("student1"));
        QCOMPARE(record.avrg, avrg);
        QCOMPARE(record.qtotal, ca + na);
        QCOMPARE(record.ca, ca);
        QCOMPARE(record.na, na);
        QCOMPARE(record.answers, answers);
    }

    // Btn_New starts a fresh test. The two queued images are taken in order by the two
    // Btn_AddTestImage clicks, giving questions 1 to 3 and 4 to 6. Each grid row then gets a type
    // in column 1 and a key in column 2, and the loop stops at whichever runs out first, rows or
    // entries.
    void composeInAuthoringWindow(TForm_MakeTest* window, const QString& title)
    {
        QTest::mouseClick(control<QPushButton>(window, "Btn_New"), Qt::LeftButton);
        fileDialogAnswers_ = {WriteQuestionPage(files_.path(), QStringLiteral("science1.png"), 1),
                              WriteQuestionPage(files_.path(), QStringLiteral("science2.png"), 4)};
        QTest::mouseClick(control<QPushButton>(window, "Btn_AddTestImage"), Qt::LeftButton);
        QTest::mouseClick(control<QPushButton>(window, "Btn_AddTestImage"), Qt::LeftButton);
        control<QLineEdit>(window, "Ed_Title")->setText(title);
        control<QPlainTextEdit>(window, "Memo_Message")->setPlainText(QStringLiteral("과학 평가입니다.\n잘 보세요."));
        control<QComboBox>(window, "CB_Grade")->setCurrentText(QStringLiteral("중2"));
        control<QComboBox>(window, "CB_Cat")->setCurrentText(QStringLiteral("과학"));
        control<QComboBox>(window, "CB_QNo")->setCurrentText(QStringLiteral("3"));
        auto* grid = control<QTableWidget>(window, "AdvStringGrid1");
        const QStringList types = {QStringLiteral("객관식,S"), QStringLiteral("주관식,J"),
                                   QStringLiteral("객관식(복수정답),M")};
        const QStringList keys = {QStringLiteral("2"), QStringLiteral("산소"), QStringLiteral("1,3")};
        for (int row = 0; row < grid->rowCount() && row < types.size(); ++row) {
            grid->setItem(row, 1, new QTableWidgetItem(types.at(row)));
            grid->setItem(row, 2, new QTableWidgetItem(keys.at(row)));
        }
    }

private slots:
    // Starts the server once for every slot. The seam returns queued paths one by one, and an
    // empty string once the queue is empty.
    void initTestCase()
    {
        QVERIFY(files_.isValid());
        QVERIFY2(webapp_.start(), qPrintable(webapp_.errorString()));
        TForm_MakeTest::setFileDialogSeam([this](TForm_MakeTest::FileDialog, const QString&) {
            return fileDialogAnswers_.isEmpty() ? QString() : fileDialogAnswers_.takeFirst();
        });
    }

    // Clears the seam so nothing calls the lambda, which captures this, after the test case ends.
    void cleanupTestCase() { TForm_MakeTest::setFileDialogSeam({}); }

    // Walks the whole student path for the picture exam: sign in, catalogue, guide, paging, zoom,
    // audio, answers, report card, history and the stored record.
    void studentTakesTheDemoExamFromTheCatalogue()
    {
        LiveClient student(webapp_.serverBase());
        student.show();
        // The client starts signed out, which is why the login window must show before anything
        // else.
        QVERIFY(!student.client().globals().signedInUser.signedIn);
        TFrm_LOGIN* login = student.client().login();
        QVERIFY(QTest::qWaitFor([login] { return login->isVisible(); }, kWaitMs));
        QVERIFY(SaveScreenshot(login, QStringLiteral("student-1-sign-in.png")));
        QVERIFY(student.signIn(QStringLiteral("student1"), QStringLiteral("student1234")));

        QWebEnginePage* catalogue = student.openCatalogue();
        QVERIFY(catalogue != nullptr);
        // Waits until the catalogue text contains the PDF exam's title, then requires the picture
        // exam in the same text, so both demos are listed.
        QVERIFY(
            WaitForPageText(control<LazyWebView>(student.client().openExam(), "WB2"), kPdfExam).contains(kPictureExam));
        QVERIFY(SaveScreenshot(student.client().openExam(), QStringLiteral("student-2-catalogue.png")));
        QVERIFY(student.takePackageLink(catalogue, kPictureExam));
        TFormGuide* guide = student.client().guide();
        QVERIFY(QTest::qWaitFor([guide] { return guide->isVisible(); }, kWaitMs));
        QVERIFY(SaveScreenshot(guide, QStringLiteral("student-3-guide.png")));
        QVERIFY(startFromGuide(student));
        TfOstrelTestMain* main = student.main();
        QCOMPARE(main->session().info().title, kPictureExam);

        // Pages and zoom.
        auto* pageLabel = control<QLabel>(main, "Lb_Page");
        // Spaces are removed so the check does not depend on how the label spaces the page
        // counter.
        QCOMPARE(pageLabel->text().remove(u' '), QStringLiteral("1/2"));
        QTest::mouseClick(control<QPushButton>(main, "Btn_PageNext"), Qt::LeftButton);
        QCOMPARE(pageLabel->text().remove(u' '), QStringLiteral("2/2"));
        QTest::mouseClick(control<QPushButton>(main, "Btn_PagePrev"), Qt::LeftButton);
        QCOMPARE(pageLabel->text().remove(u' '), QStringLiteral("1/2"));
        auto* pageView = control<PageView>(main, "ImageShow");
        // Btn_Zoom1 first sets a known scale, so the ZoomIn increase is measured from a fixed
        // start.
        QTest::mouseClick(control<QPushButton>(main, "Btn_Zoom1"), Qt::LeftButton);
        const double before = pageView->scale();
        QTest::mouseClick(control<QPushButton>(main, "Btn_ZoomIn"), Qt::LeftButton);
        QVERIFY(pageView->scale() > before);
        QTest::mouseClick(control<QPushButton>(main, "Btn_ZoomPage"), Qt::LeftButton);

        // The listening part plays once the exam has started (the demo has audio when espeak-ng
        // and lame were there to make it, and a sound server takes it).
        QMediaPlayer* player = main->mediaPlayer();
        // Audio is checked only when there is a player with a source and an output device;
        // otherwise the test only warns instead of failing.
        if (player != nullptr && !player->source().isEmpty() && !QMediaDevices::audioOutputs().isEmpty()) {
            QTRY_VERIFY_WITH_TIMEOUT(player->position() > 0, kWaitMs);
        } else {
            qWarning("the listening audio was not checked: no demo audio or no audio output");
        }

        // Key: 1 S:3, 2 S:1, 3 M:2,4 (either is right), 4 J:apple, 5 A:1,3 (both). Question 2 is
        // answered wrong.
        student.markChoice(1, 3);
        student.markChoice(2, 2);
        student.markChoice(3, 4);
        QVERIFY(answerInDialog(student, 4, QStringLiteral("apple")));
        // Two marks on question 5 select both choices, matching its two-part key 1,3.
        student.markChoice(5, 1);
        student.markChoice(5, 3);
        QVERIFY(SaveScreenshot(main, QStringLiteral("student-4-exam.png")));

        const QString card = submitAndReadCard(student, kPictureExam);
        QVERIFY2(card.contains(kPictureExam), qPrintable(card));
        // 4 of 5 right gives 80; the client holds it as text, and the server row checked below
        // holds it as an int.
        QCOMPARE(main->scoreRecord().avrg, QStringLiteral("80"));
        QVERIFY2(card.contains(QStringLiteral("80")), qPrintable(card));
        // Submitting must leave the listening audio not playing.
        QVERIFY(player == nullptr || player->playbackState() != QMediaPlayer::PlayingState);
        TFormScoreResult* scoreWindow = student.client().scoreResult();
        QVERIFY(scoreWindow->windowTitle().startsWith(QStringLiteral("시험시간 : ")));
        QVERIFY(SaveScreenshot(scoreWindow, QStringLiteral("student-5-report-card.png")));

        QTest::mouseClick(control<QPushButton>(scoreWindow, "Btn_History"), Qt::LeftButton);
        // The history view loads into the same WB1 view, so the wait is for its own header text
        // rather than the title.
        const QString history = WaitForPageText(control<LazyWebView>(scoreWindow, "WB1"), QStringLiteral("응시 일시"));
        QVERIFY2(history.contains(kPictureExam), qPrintable(history));
        QVERIFY(SaveScreenshot(scoreWindow, QStringLiteral("student-6-history.png")));

        // Question 3's answer 4 is marked O against key "2,4", so one listed choice is enough.
        verifyOneStoredRecord(kPictureExam, 80, 4, 1,
                              {QStringLiteral("1|3|3|O"), QStringLiteral("1|2|1|X"), QStringLiteral("1|4|2,4|O"),
                               QStringLiteral("2|apple|apple|O"), QStringLiteral("3|1,3|1,3|O")});
    }

    void pdfExamFromTheCatalogue()
    {
        LiveClient student(webapp_.serverBase());
        student.show();
        QVERIFY(student.signIn(QStringLiteral("student1"), QStringLiteral("student1234")));
        QWebEnginePage* catalogue = student.openCatalogue();
        QVERIFY(catalogue != nullptr);
        QVERIFY(WaitForPageText(control<LazyWebView>(student.client().openExam(), "WB2"), kPdfExam).contains(kPdfExam));
        QVERIFY(student.takePackageLink(catalogue, kPdfExam));
        QVERIFY(startFromGuide(student));
        TfOstrelTestMain* main = student.main();
        // The PDF panel shows only while the exam runs; the check after submitting expects it
        // hidden.
        QVERIFY(control<QWidget>(main, "Panel_PDF")->isVisible());
        QCOMPARE(control<QLabel>(main, "Lb_Page")->text().remove(u' '), QStringLiteral("1/1"));

        // Key: 1 S:2, 2 S:2, 3 J:6, 4 A:1,3, 5 S:3. Every answer is right.
        student.markChoice(1, 2);
        student.markChoice(2, 2);
        QVERIFY(answerInDialog(student, 3, QStringLiteral("6")));
        student.markChoice(4, 1);
        student.markChoice(4, 3);
        student.markChoice(5, 3);
        QVERIFY(SaveScreenshot(main, QStringLiteral("student-pdf-exam.png")));

        const QString card = submitAndReadCard(student, kPdfExam);
        QVERIFY2(card.contains(QStringLiteral("100")), qPrintable(card));
        QCOMPARE(main->scoreRecord().avrg, QStringLiteral("100"));
        QVERIFY(!control<QWidget>(main, "Panel_PDF")->isVisible());
        // All 5 right and 0 wrong give avrg 100 and qtotal 5.
        verifyOneStoredRecord(kPdfExam, 100, 5, 0,
                              {QStringLiteral("1|2|2|O"), QStringLiteral("1|2|2|O"), QStringLiteral("2|6|6|O"),
                               QStringLiteral("3|1,3|1,3|O"), QStringLiteral("1|3|3|O")});
    }

    void teacherUploadsAndAStudentTakesIt()
    {
        // The teacher's client lives in its own scope, so it is destroyed before the student's
        // client starts.
        const QString title = QStringLiteral("종단 과학 평가");
        {
            LiveClient teacher(webapp_.serverBase());
            teacher.show();
            QVERIFY(teacher.signIn(QStringLiteral("teacher1"), QStringLiteral("teacher1234")));
            auto* makeTestButton = control<QPushButton>(teacher.main(), "Btn_MakeTest");
            // QTRY_VERIFY polls, because the button is checked right after sign-in and may not be
            // visible yet.
            QTRY_VERIFY(makeTestButton->isVisible());
            QTest::mouseClick(makeTestButton, Qt::LeftButton);
            TForm_MakeTest* window = teacher.client().makeTest();
            QVERIFY(QTest::qWaitFor([window] { return window->isVisible(); }, kWaitMs));
            composeInAuthoringWindow(window, title);
            QVERIFY(SaveScreenshot(window, QStringLiteral("teacher-authoring.png")));

            MessageBoxSeam::clear();
            MessageBoxSeam::setDefaultAnswer(QMessageBox::Ok);
            // The next message box, the upload question, gets Yes and every later box gets Ok;
            // exactly those two messages are then expected, in order.
            MessageBoxSeam::setNextAnswer(QMessageBox::Yes);
            QSignalSpy finished(window, &TForm_MakeTest::workFinished);
            QTest::mouseClick(control<QPushButton>(window, "Btn_Upload"), Qt::LeftButton);
            // The upload gets 60000 ms, a fixed wait separate from kWaitMs, for workFinished to
            // fire once.
            QVERIFY(QTest::qWaitFor([&finished] { return finished.count() == 1; }, 60000));
            QCOMPARE(MessageBoxSeam::messages(), QStringList({kUploadQuestion, kUploadedMessage}));
        }

        LiveClient student(webapp_.serverBase());
        student.show();
        QVERIFY(student.signIn(QStringLiteral("student1"), QStringLiteral("student1234")));
        QWebEnginePage* catalogue = student.openCatalogue();
        QVERIFY(catalogue != nullptr);
        QVERIFY(WaitForPageText(control<LazyWebView>(student.client().openExam(), "WB2"), title).contains(title));
        QVERIFY(student.takePackageLink(catalogue, title));
        QVERIFY(startFromGuide(student));
        // The two question images uploaded by the teacher make two pages.
        QCOMPARE(control<QLabel>(student.main(), "Lb_Page")->text().remove(u' '), QStringLiteral("1/2"));
        student.markChoice(1, 2);
        QVERIFY(answerInDialog(student, 2, QStringLiteral("산소")));
        // Question 3's key is 1,3, so choice 2 is wrong: 2 of 3 right, and 200/3 is stored as 66.
        student.markChoice(3, 2);
        const QString card = submitAndReadCard(student, title);
        QVERIFY2(card.contains(title), qPrintable(card));
        // Question 3 is right with 1 or 3; 2 was marked.
        verifyOneStoredRecord(
            title, 66, 2, 1, {QStringLiteral("1|2|2|O"), QStringLiteral("2|산소|산소|O"), QStringLiteral("1|2|1,3|X")});
    }

    void packageOnTheCommandLineLoadsAfterSignIn()
    {
        // Builds a package file in the temporary folder with a fresh GUID and the test password.
        const QString package =
            MakeTestPackage(files_.path(), QStringLiteral("double-clicked"), NewGuidHex(), 3, kTestPackagePassword);
        QVERIFY(!package.isEmpty());
        // The package path follows the program name as the second argument, as when a file is
        // opened with the client.
        LiveClient student(webapp_.serverBase(), {QStringLiteral("zeltar-exam"), package});
        student.show();
        TFormGuide* guide = student.client().guide();
        // Gives the client 300 ms in which it might show the guide; the guide must stay hidden
        // until sign-in, then load the package.
        QTest::qWait(300);
        QVERIFY(!guide->isVisible());
        QVERIFY(student.signIn(QStringLiteral("student1"), QStringLiteral("student1234")));
        QVERIFY(QTest::qWaitFor([guide] { return guide->isVisible(); }, kWaitMs));
        QCOMPARE(student.main()->session().info().title, QStringLiteral("국어 double-clicked"));
        QVERIFY(startFromGuide(student));
        QVERIFY(student.main()->examRunning());
    }
};

ZELTAR_WEBENGINE_TEST_MAIN(TestLiveEndToEnd)

#include "TestLiveEndToEnd.moc"
