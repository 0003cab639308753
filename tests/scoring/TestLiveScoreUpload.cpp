/*
 * Runs the client end to end against a real web app process, then reads back what that app stored
 * in its SQLite database. Each test starts with a fresh client signed in as a test student. It
 * takes a newly generated three-question exam, whose guid picks out its records, with question 2
 * answered wrong. One test checks the stored record and answer rows, then the report card and
 * history pages in the score window, and saves screenshots. The other stops the server before
 * submitting and checks the score is kept in the outbox and logged. It then restarts the server
 * and a new client and checks the kept score is stored once.
 */
#include "../ClientTestSupport.h"
#include "../PackageTestSupport.h"
#include "../WebEngineTestSupport.h"

#include "LiveClient.h"

#include "app/ClientGlobals.h"
#include "app/Cp949.h"
#include "app/ExamClient.h"
#include "app/LazyWebView.h"
#include "app/SharedHelpers.h"
#include "app/TfOstrelTestMain.h"
#include "exam/TFormGuide.h"
#include "scoring/ScoreOutbox.h"
#include "scoring/ScoreUploadMessages.h"
#include "scoring/TFormScoreResult.h"
#include "server/TFrm_LOGIN.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <memory>
#include <optional>

namespace {

// Upper bound in milliseconds for each wait on a window, a page or the outbox.
constexpr int kWaitMs = 30000;
const QString kTitle = QStringLiteral("실전 국어 평가");
const QString kSubject = QStringLiteral("문법");
// Stored start and end times are text in this format. They are compared with the session's times
// formatted the same way.
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

QByteArray pngPage()
{
    // A blank white 300×400 PNG serves as the single page.
    QImage image(300, 400, QImage::Format_RGB32);
    image.fill(Qt::white);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

/// Questions: 1 single choice "2", 2 select all "1,3", 3 subjective "서울".
QString writePackage(const QString& folder, const QString& guid)
{
    // Each guid gets its own source folder and package file, so exams in one run share no files.
    const QString source = folder + QStringLiteral("/src-") + guid;
    QDir().mkpath(source);
    PackageDraft draft;
    draft.guid = guid;
    draft.title = kTitle;
    draft.subject = kSubject;
    draft.target = QStringLiteral("고1");
    draft.pages = {QStringLiteral("p1.png")};
    draft.questions = {{QStringLiteral("S"), QStringLiteral("2")},
                       {QStringLiteral("A"), QStringLiteral("1,3")},
                       {QStringLiteral("J"), QStringLiteral("서울")}};
    if (!WriteTestInfoFile(draft, source + QStringLiteral("/TestInfo.Inf")).ok() ||
        !WriteTestFile(source + QStringLiteral("/p1.png"), pngPage())) {
        return {};
    }
    // The package file is named after the guid inside the given folder.
    const QString package = folder + u'/' + guid + QStringLiteral(".QTZ");
    return PackageWriter::packFolder(source, package, kTestPackagePassword).ok() ? package : QString();
}

// One score_records row, with its score_answers rows, as storedRecords reads them back.
struct StoredRecord
{
    QString userId, guid, examGuid, title, subject, academy, startedAt, endedAt;
    int avrg = -1, qtotal = -1, ca = -1, na = -1, choiceCount = -1;
    QStringList answers; ///< "no|type|answer|key|mark" per question
};

} // namespace

class TestLiveScoreUpload : public QObject
{
    Q_OBJECT

private:
    WebAppProcess webapp_;
    std::unique_ptr<ClientFixture> fixture_;
    std::unique_ptr<QTemporaryDir> packages_;
    std::unique_ptr<ExamClient> client_;

    TfOstrelTestMain* main() const { return client_->mainWindow(); }
    TFormScoreResult* scoreWindow() const { return client_->scoreResult(); }
    QString outboxFolder() const { return ScoreOutbox::folderOf(fixture_->folder()); }

    void openClient()
    {
        // After client_.reset() this is called again to begin a second run of the client in the
        // same process.
        client_ = std::make_unique<ExamClient>(QStringList{QStringLiteral("zeltar-exam")});
        main()->resize(1191, 861);
        main()->show();
    }

    bool signIn()
    {
        TFrm_LOGIN* login = client_->login();
        // The login window opens by itself once the client shows.
        if (!QTest::qWaitFor([login] { return login->isVisible(); }, kWaitMs)) {
            return false;
        }
        control<QLineEdit>(login, "Ed_ID")->setText(QStringLiteral("student1"));
        control<QLineEdit>(login, "Ed_PWD")->setText(QStringLiteral("student1234"));
        control<QPushButton>(login, "Btn_LOGIN")->click();
        return QTest::qWaitFor([login] { return !login->isVisible(); }, kWaitMs) &&
               client_->globals().signedInUser.signedIn;
    }

    /// Loads a new exam, starts it and answers: 1 right, 2 wrong, 3 right. The exam's guid.
    QString takeExam()
    {
        // A fresh guid per call, so this exam's records can be picked out by exam_guid alone.
        const QString guid = NewGuidHex();
        const QString package = writePackage(packages_->path(), guid);
        if (package.isEmpty()) {
            return {};
        }
        main()->LoadExamPackage(package, fixture_->folder());
        TFormGuide* guide = client_->guide();
        if (!QTest::qWaitFor([guide] { return guide->isVisible(); }, kWaitMs)) {
            return {};
        }
        control<QPushButton>(guide, "Btn_Start")->click();
        // Start must leave the exam running, or no guid is returned.
        if (!main()->examRunning()) {
            return {};
        }
        // Question 1 gets choice 2, its key. Question 2 gets 1 and 2 against the key 1,3, so it is
        // wrong. Question 3's text box gets the key text below.
        markChoice(1, 2);
        markChoice(2, 1);
        markChoice(2, 2);
        for (QLineEdit* edit : control<QScrollArea>(main(), "ScrollBox1")->widget()->findChildren<QLineEdit*>()) {
            // The text box tagged 30 matches markChoice's ten-times-question tag for question 3
            // and receives the subjective answer.
            if (edit->property("tag").toInt() == 30) {
                edit->setText(QStringLiteral("서울"));
            }
        }
        return guid;
    }

    void markChoice(int question, int choice)
    {
        for (QLabel* label : control<QScrollArea>(main(), "ScrollBox1")->widget()->findChildren<QLabel*>()) {
            // A circle is a label whose tag is ten times the question number and whose hint is the
            // choice. If no label matches, nothing is clicked and nothing reports it.
            if (label->property("tag").toInt() == 10 * question && label->property("hint").toInt() == choice) {
                QTest::mouseClick(label, Qt::LeftButton);
            }
        }
    }

    void submit() { control<QPushButton>(main(), "Btn_CheckScore")->click(); }

    QList<StoredRecord> storedRecords(const QString& examGuid) const
    {
        QList<StoredRecord> records;
        const QString connection = QStringLiteral("score-check");
        {
            // A named connection is opened on the web app's database file. The inner block ends
            // before removeDatabase, so no QSqlDatabase or QSqlQuery for it is still alive then.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            db.setDatabaseName(webapp_.databasePath());
            // A database that will not open gives an empty list.
            if (!db.open()) {
                return records;
            }
            QSqlQuery query(db);
            // Columns are read by index below. id at index 0 is used only to fetch that record's
            // answers.
            query.prepare(
                QStringLiteral("SELECT id, user_id, guid, exam_guid, title, subject, academy, avrg, qtotal, ca, "
                               "na, choice_count, started_at, ended_at FROM score_records WHERE exam_guid = ?"));
            query.addBindValue(examGuid);
            query.exec();
            while (query.next()) {
                StoredRecord r;
                r.userId = query.value(1).toString();
                r.guid = query.value(2).toString();
                r.examGuid = query.value(3).toString();
                r.title = query.value(4).toString();
                r.subject = query.value(5).toString();
                r.academy = query.value(6).toString();
                r.avrg = query.value(7).toInt();
                r.qtotal = query.value(8).toInt();
                r.ca = query.value(9).toInt();
                r.na = query.value(10).toInt();
                r.choiceCount = query.value(11).toInt();
                r.startedAt = query.value(12).toString();
                r.endedAt = query.value(13).toString();
                // A second query on the same connection fetches this record's answer rows in
                // question order and joins their five columns with '|'.
                QSqlQuery answers(db);
                answers.prepare(QStringLiteral("SELECT question_no, type_code, answer, answer_key, mark FROM "
                                               "score_answers WHERE record_id = ? ORDER BY question_no"));
                answers.addBindValue(query.value(0));
                answers.exec();
                while (answers.next()) {
                    QStringList parts;
                    for (int i = 0; i < 5; ++i) {
                        parts.append(answers.value(i).toString());
                    }
                    r.answers.append(parts.join(u'|'));
                }
                records.append(r);
            }
        }
        QSqlDatabase::removeDatabase(connection);
        return records;
    }

    void verifyStored(const QString& examGuid)
    {
        const QList<StoredRecord> records = storedRecords(examGuid);
        // The submission must be stored exactly once.
        QCOMPARE(records.size(), 1);
        const StoredRecord& r = records.at(0);
        const TestInfoType& info = main()->session().info();
        QCOMPARE(r.userId, QStringLiteral("student1"));
        // The record's own guid is 47 characters long and starts with the exam guid and an
        // underscore.
        QCOMPARE(r.guid.size(), 47);
        QVERIFY(r.guid.startsWith(examGuid + u'_'));
        QCOMPARE(r.title, kTitle);
        QCOMPARE(r.subject, kSubject);
        QCOMPARE(r.academy, client_->globals().signedInUser.academy);
        // Two of three right gives avrg 66, with ca 2 and na 1 out of qtotal 3.
        QCOMPARE(r.avrg, 66);
        QCOMPARE(r.qtotal, 3);
        QCOMPARE(r.ca, 2);
        QCOMPARE(r.na, 1);
        QCOMPARE(r.choiceCount, 4);
        // Both times must equal the client session's times formatted with kTimeFormat.
        QCOMPARE(r.startedAt, info.startTime.toString(kTimeFormat));
        QCOMPARE(r.endedAt, info.endTime.toString(kTimeFormat));
        // Type codes are 1 for single choice, 3 for select all and 2 for subjective. Question 2's
        // "1,2" against "1,3" is marked X.
        QCOMPARE(r.answers, (QStringList{QStringLiteral("1|1|2|2|O"), QStringLiteral("2|3|1,2|1,3|X"),
                                         QStringLiteral("3|2|서울|서울|O")}));
    }

private slots:
    // Started once for the class, and again in init before every test so each test begins with the
    // server up. The outbox test stops it midway.
    void initTestCase() { QVERIFY2(webapp_.start(), qPrintable(webapp_.errorString())); }

    void init()
    {
        QVERIFY2(webapp_.start(), qPrintable(webapp_.errorString()));
        // The fixture points the client at the live server's base address.
        fixture_ = std::make_unique<ClientFixture>(webapp_.serverBase());
        packages_ = std::make_unique<QTemporaryDir>();
        openClient();
        // Every test begins signed in.
        QVERIFY(signIn());
    }

    void cleanup()
    {
        // The client is destroyed before the package folder and fixture it was given.
        client_.reset();
        packages_.reset();
        fixture_.reset();
    }

    void submittedExamIsStoredOnceAndShown()
    {
        const QString guid = takeExam();
        QVERIFY(!guid.isEmpty());
        MessageBoxSeam::clear();
        MessageBoxSeam::setDefaultAnswer(QMessageBox::Ok);
        submit();
        QVERIFY(!main()->examRunning());
        // With the server up, submitting stops the exam and shows no message box.
        QCOMPARE(MessageBoxSeam::messages(), QStringList());
        verifyStored(guid);
        // No file is left in the outbox folder.
        QVERIFY(QDir(outboxFolder()).entryList(QDir::Files).isEmpty());

        TFormScoreResult* window = scoreWindow();
        QVERIFY(window->isVisible());
        QVERIFY(!window->recordId().isEmpty());
        auto* place = control<LazyWebView>(window, "WB1");
        // The card's page text is printed with the failure message if it lacks the title.
        const QString card = live::WaitForPageText(place, kTitle);
        QVERIFY2(card.contains(kTitle), qPrintable(card));
        QVERIFY(card.contains(QStringLiteral("성적표")));
        QVERIFY(card.contains(QStringLiteral("66")));
        // The card address carries the signed-in user and the record id the window holds.
        QVERIFY(place->view()->url().toString().contains(QStringLiteral("scoreview.php?uid=student1&id=") +
                                                         window->recordId()));
        QVERIFY(live::SaveScreenshot(window, QStringLiteral("report-card.png")));

        QTest::mouseClick(control<QPushButton>(window, "Btn_History"), Qt::LeftButton);
        // The history page shows "응시 일시" and must list this exam's title.
        const QString history = live::WaitForPageText(place, QStringLiteral("응시 일시"));
        QVERIFY2(history.contains(kTitle), qPrintable(history));
        QVERIFY(place->view()->url().toString().contains(QStringLiteral("scorelist.php?userid=student1")));
        QVERIFY(live::SaveScreenshot(window, QStringLiteral("score-history.png")));

        // Back to the card of the record just stored.
        QTest::mouseClick(control<QPushButton>(window, "Btn_Score"), Qt::LeftButton);
        // The score button goes back to the card page, which shows "문항별 결과" and the title.
        QVERIFY(live::WaitForPageText(place, QStringLiteral("문항별 결과")).contains(kTitle));
        QTest::mouseClick(control<QPushButton>(window, "Btn_Close"), Qt::LeftButton);
        QVERIFY(!window->isVisible());

        // The main window's report button shows the history.
        QTest::mouseClick(control<QPushButton>(main(), "Btn_Report"), Qt::LeftButton);
        QVERIFY(window->isVisible());
        QVERIFY(live::WaitForPageText(place, QStringLiteral("응시 일시")).contains(kTitle));
    }

    void scoreKeptWhileTheServerIsAwayArrivesOnce()
    {
        const QString guid = takeExam();
        QVERIFY(!guid.isEmpty());
        // The server is stopped after the exam starts but before submitting, so the score post
        // cannot reach it.
        webapp_.stop();
        MessageBoxSeam::clear();
        MessageBoxSeam::setDefaultAnswer(QMessageBox::Ok);
        submit();
        QVERIFY(!main()->examRunning());
        // The kept message is the only message box. The score waits as one outbox entry, the
        // window opens without a record id, and the database holds no record.
        QCOMPARE(MessageBoxSeam::messages(), QStringList{ScoreUploadMessages::kKept});
        QCOMPARE(ScoreOutbox(outboxFolder()).pending().size(), 1);
        QVERIFY(scoreWindow()->isVisible());
        QVERIFY(scoreWindow()->recordId().isEmpty());
        QVERIFY(storedRecords(guid).isEmpty());
        // The client's log file is decoded from CP949 and must contain the score error line.
        const QString log = [] {
            QFile file(LogFilePath());
            return file.open(QIODevice::ReadOnly) ? Cp949::decode(file.readAll()) : QString();
        }();
        QVERIFY(log.contains(QStringLiteral(" * 성적 기록중 에러 발생 : ")));
        // Saved now, so the kept score can later be shown to arrive with the original start time.
        const QString startTime = main()->session().info().startTime.toString(kTimeFormat);

        // The server is back; the next run's first sign-in sends the kept score.
        QVERIFY2(webapp_.start(), qPrintable(webapp_.errorString()));
        // The old client is destroyed and a new one opened, so the kept score can only come from
        // the outbox on disk.
        client_.reset();
        openClient();
        QVERIFY(signIn());
        // Polled until the outbox drains after sign-in.
        QTRY_VERIFY_WITH_TIMEOUT(ScoreOutbox(outboxFolder()).pending().isEmpty(), kWaitMs);
        const QList<StoredRecord> records = storedRecords(guid);
        // Exactly one record is stored, with the first run's start time and two right answers.
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.at(0).startedAt, startTime);
        QCOMPARE(records.at(0).ca, 2);
        QVERIFY(QDir(outboxFolder()).entryList(QDir::Files).isEmpty());

        // Asking again finds nothing to send and stores nothing twice.
        MessageBoxSeam::clear();
        MessageBoxSeam::setDefaultAnswer(QMessageBox::Ok);
        QTest::mouseClick(control<QPushButton>(scoreWindow(), "Btn_SendKept"), Qt::LeftButton);
        // The outbox is empty, so the button shows kNothingKept and no second record appears.
        QCOMPARE(MessageBoxSeam::messages(), QStringList{ScoreUploadMessages::kNothingKept});
        QCOMPARE(storedRecords(guid).size(), 1);
    }
};

ZELTAR_WEBENGINE_TEST_MAIN(TestLiveScoreUpload)
#include "TestLiveScoreUpload.moc"
