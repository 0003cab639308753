/*
 * Drives the client's score result window through its real widgets against a local HTTP server
 * whose replies the test chooses. init opens a fresh client pointed at that server. The server
 * answers every post whose target ends in scorewrite.php with scoreReply_, and every other request
 * with a fixed CP949-encoded "<OK>" line. Tests reassign scoreReply_ midway to decide how the next
 * score post goes. signIn and submitExam walk the login and a one-question exam through to the
 * score window. The tests then read the web view's address, the record id, the message boxes
 * shown, the score outbox and the posted forms.
 */
#include "../ClientTestSupport.h"
#include "../PackageTestSupport.h"
#include "../WebEngineTestSupport.h"
#include "../server/LocalHttpServer.h"

#include "app/ClientGlobals.h"
#include "app/Cp949.h"
#include "app/ExamClient.h"
#include "app/LazyWebView.h"
#include "app/TfOstrelTestMain.h"
#include "exam/TFormGuide.h"
#include "scoring/ScoreOutbox.h"
#include "scoring/ScoreUploadMessages.h"
#include "scoring/TFormScoreResult.h"
#include "server/TFrm_LOGIN.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QWebEngineView>

#include <memory>

namespace {

// Upper bound in milliseconds for each wait on a window to appear or hide.
constexpr int kWaitMs = 15000;

QByteArray pngPage()
{
    // A blank white 100×100 image saved as PNG bytes serves as the exam's only page.
    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

/// One single-choice question with the key "1".
QString onePackage(const QString& folder)
{
    // Files go into folder/src and are packed into folder/one.QTZ with the test package password.
    // Any failed write or pack returns an empty string.
    const QString source = folder + QStringLiteral("/src");
    QDir().mkpath(source);
    PackageDraft draft;
    draft.guid = QStringLiteral("GUIDONE");
    draft.title = QStringLiteral("국어");
    draft.pages = {QStringLiteral("p1.png")};
    draft.questions = {{QStringLiteral("S"), QStringLiteral("1")}};
    if (!WriteTestInfoFile(draft, source + QStringLiteral("/TestInfo.Inf")).ok() ||
        !WriteTestFile(source + QStringLiteral("/p1.png"), pngPage())) {
        return {};
    }
    const QString package = folder + QStringLiteral("/one.QTZ");
    return PackageWriter::packFolder(source, package, kTestPackagePassword).ok() ? package : QString();
}

/// Where the web view goes or went: the view's address once it exists, else the one waiting.
QString addressOf(const LazyWebView* place)
{
    // Gives an empty string when no address has been set, which is how tests see that a button
    // sent the view nowhere.
    return place->view() != nullptr ? place->view()->url().toString() : place->pendingUrl().toString();
}

} // namespace

class TestGuiScoreResult : public QObject
{
    Q_OBJECT

private:
    // A member, so one server serves every test in the class. requestsBefore_ keeps each test to
    // its own requests.
    LocalHttpServer server_;
    // The handler reads this on every score post, so assigning it during a test changes the reply
    // to every later post.
    CannedResponse scoreReply_;
    // Number of requests the server had recorded when the current test began.
    qsizetype requestsBefore_ = 0;
    std::unique_ptr<ClientFixture> fixture_;
    std::unique_ptr<QTemporaryDir> packages_;
    std::unique_ptr<ExamClient> client_;

    TfOstrelTestMain* main() const { return client_->mainWindow(); }
    TFormScoreResult* window() const { return client_->scoreResult(); }
    LazyWebView* place() const { return control<LazyWebView>(window(), "WB1"); }
    QString base() const { return server_.url(QStringLiteral("/webapp/")); }

    /// The score posts of the running test; the server outlives each test.
    QList<RecordedRequest> scorePosts() const
    {
        QList<RecordedRequest> posts;
        // Skips requests recorded before this test, then keeps those whose target ends in
        // scorewrite.php, in arrival order.
        for (const RecordedRequest& request : server_.requests().mid(requestsBefore_)) {
            if (request.target.endsWith("scorewrite.php")) {
                posts.append(request);
            }
        }
        return posts;
    }

    /// A posted form as name=value lines, the values as the bytes sent.
    static QList<QByteArray> formOf(const RecordedRequest& request)
    {
        QList<QByteArray> fields;
        for (const FormPart& part : ParseMultipart(request.header("content-type"), request.body)) {
            // Name and body are joined with '=', so two forms compare equal only if every part and
            // its position match.
            fields.append(part.name + '=' + part.body);
        }
        return fields;
    }

    bool signIn()
    {
        TFrm_LOGIN* login = client_->login();
        // The client opens the login window on its own. This waits for it before typing.
        if (!QTest::qWaitFor([login] { return login->isVisible(); }, kWaitMs)) {
            return false;
        }
        control<QLineEdit>(login, "Ed_ID")->setText(QStringLiteral("u01"));
        control<QLineEdit>(login, "Ed_PWD")->setText(QStringLiteral("secret"));
        control<QPushButton>(login, "Btn_LOGIN")->click();
        // Succeeds only if the login window closes and the globals report a signed-in user.
        return QTest::qWaitFor([login] { return !login->isVisible(); }, kWaitMs) &&
               client_->globals().signedInUser.signedIn;
    }

    /// Loads, starts, answers and submits the one-question exam.
    bool submitExam()
    {
        const QString package = onePackage(packages_->path());
        main()->LoadExamPackage(package, fixture_->folder());
        TFormGuide* guide = client_->guide();
        if (!QTest::qWaitFor([guide] { return guide->isVisible(); }, kWaitMs)) {
            return false;
        }
        control<QPushButton>(guide, "Btn_Start")->click();
        // Clicks every label in the scroll box whose "hint" property is 1, which marks choice 1,
        // the key of the only question.
        for (QLabel* label : control<QScrollArea>(main(), "ScrollBox1")->widget()->findChildren<QLabel*>()) {
            if (label->property("hint").toInt() == 1) {
                QTest::mouseClick(label, Qt::LeftButton);
            }
        }
        control<QPushButton>(main(), "Btn_CheckScore")->click();
        // True only if, right after the click, the exam has stopped and the score window is
        // showing.
        return !main()->examRunning() && window()->isVisible();
    }

    void forgetMessages()
    {
        // Drops recorded message boxes and makes any new one answer Ok, so later checks see only
        // what followed.
        MessageBoxSeam::clear();
        MessageBoxSeam::setDefaultAnswer(QMessageBox::Ok);
    }

private slots:
    void init()
    {
        // Reset before every test because some tests replace it. "<LID>42</LID>" acknowledges a
        // score with record id 42.
        scoreReply_ = CannedResponse::text("<LID>42</LID>");
        // Taken before the new handler is set, so requests from earlier tests stay out of
        // scorePosts.
        requestsBefore_ = server_.requests().size();
        server_.setHandler([this](const RecordedRequest& request) {
            if (request.target.endsWith("scorewrite.php")) {
                return scoreReply_;
            }
            // Every other request, the sign-in included, gets this line encoded as CP949.
            return CannedResponse::text(Cp949::encode(QStringLiteral("<OK>A,서울고,2,김철수,하늘학원, u01 ,G7")));
        });
        fixture_ = std::make_unique<ClientFixture>(base(), 2);
        packages_ = std::make_unique<QTemporaryDir>();
        client_ = std::make_unique<ExamClient>(QStringList{QStringLiteral("zeltar-exam")});
        main()->resize(1191, 861);
        main()->show();
    }

    void cleanup()
    {
        // The client is destroyed before the package folder and fixture it was given.
        client_.reset();
        packages_.reset();
        fixture_.reset();
    }

    void scoreButtonDoesNothingBeforeAnAcknowledgedScore()
    {
        // Before any score the window shows its default caption and holds no record id.
        QCOMPARE(window()->windowTitle(), QStringLiteral("::: 성적표 확인"));
        QVERIFY(window()->recordId().isEmpty());
        control<QPushButton>(window(), "Btn_Score")->click();
        // Without a record id the score button leaves the web view with no address.
        QCOMPARE(addressOf(place()), QString());
        control<QPushButton>(window(), "Btn_History")->click();
        QVERIFY(control<QWidget>(window(), "Panel_WB")->isVisibleTo(window()));
        // The history button shows the web panel and opens the score list with an empty userid,
        // since nobody has signed in.
        QCOMPARE(addressOf(place()), base() + QStringLiteral("scorelist.php?userid="));
    }

    void reportWithoutSignInOpensTheLogin()
    {
        TFrm_LOGIN* login = client_->login();
        QTRY_VERIFY_WITH_TIMEOUT(login->isVisible(), kWaitMs);
        // Cancelling the login opened at start leaves the user signed out.
        control<QPushButton>(login, "Btn_CANCEL")->click();
        QTRY_VERIFY(!login->isVisible());
        // The report button then asks for sign-in again instead of opening the score window.
        control<QPushButton>(main(), "Btn_Report")->click();
        QTRY_VERIFY_WITH_TIMEOUT(login->isVisible(), kWaitMs);
        QVERIFY(!window()->isVisible());
    }

    void acknowledgedScoreShowsItsCardAndHistoryKeepsTheExamTime()
    {
        QVERIFY(signIn());
        forgetMessages();
        QVERIFY(submitExam());
        // An acknowledged score shows no message box and makes exactly one post.
        QCOMPARE(MessageBoxSeam::messages(), QStringList());
        QCOMPARE(scorePosts().size(), 1);
        QCOMPARE(window()->recordId(), QStringLiteral("42"));
        // The card address takes the signed-in user and the record id from the reply.
        QTRY_COMPARE(addressOf(place()), base() + QStringLiteral("scoreview.php?uid=u01&id=42"));
        // The score was acknowledged, so nothing waits in the outbox.
        QVERIFY(ScoreOutbox(ScoreOutbox::folderOf(fixture_->folder())).pending().isEmpty());
        const QString caption = window()->windowTitle();
        // The exam takes under ten seconds, so only the caption's last digit is left open.
        QVERIFY(caption.startsWith(QStringLiteral("시험시간 : 00:00:0")));

        control<QPushButton>(window(), "Btn_Close")->click();
        QVERIFY(!window()->isVisible());
        control<QPushButton>(main(), "Btn_Report")->click();
        QVERIFY(window()->isVisible());
        // Reopening from the report button keeps the last exam's caption and opens the history
        // list. The score button can still go back to card 42.
        QCOMPARE(window()->windowTitle(), caption);
        QTRY_COMPARE(addressOf(place()), base() + QStringLiteral("scorelist.php?userid=u01"));
        control<QPushButton>(window(), "Btn_Score")->click();
        QTRY_COMPARE(addressOf(place()), base() + QStringLiteral("scoreview.php?uid=u01&id=42"));
    }

    void refusedScoreAfterAnAcknowledgedOneNeverShowsTheEarlierCard()
    {
        QVERIFY(signIn());
        QVERIFY(submitExam());
        QCOMPARE(window()->recordId(), QStringLiteral("42"));
        control<QPushButton>(window(), "Btn_Close")->click();

        // From here on every score post gets HTTP 500.
        scoreReply_ = CannedResponse::text("oops", 500);
        forgetMessages();
        QVERIFY(submitExam());
        QCOMPARE(MessageBoxSeam::messages(), QStringList{ScoreUploadMessages::kKept});
        // Not the card of record 42 under this exam's caption; the score button still has it.
        QTRY_COMPARE(addressOf(place()), base() + QStringLiteral("scoreview.php?uid=u01&id="));
        QCOMPARE(window()->recordId(), QStringLiteral("42"));
        control<QPushButton>(window(), "Btn_Score")->click();
        QTRY_COMPARE(addressOf(place()), base() + QStringLiteral("scoreview.php?uid=u01&id=42"));
    }

    void refusedScoreIsKeptAndSentFromTheButton_data()
    {
        // Three ways a score post goes unacknowledged: an HTTP error, an "<OK>" reply without a
        // record id, and no reply at all.
        QTest::addColumn<CannedResponse>("refusal");
        QTest::newRow("http 500") << CannedResponse::text("oops", 500);
        QTest::newRow("no record id") << CannedResponse::text("<OK>");
        QTest::newRow("no answer") << CannedResponse::never();
    }

    void refusedScoreIsKeptAndSentFromTheButton()
    {
        QFETCH(CannedResponse, refusal);
        scoreReply_ = refusal;
        QVERIFY(signIn());
        forgetMessages();
        QVERIFY(submitExam());
        // Each refusal shows only the kept message and leaves the record id empty. The view still
        // goes to the card address with an empty id.
        QCOMPARE(MessageBoxSeam::messages(), QStringList{ScoreUploadMessages::kKept});
        QVERIFY(window()->recordId().isEmpty());
        QTRY_COMPARE(addressOf(place()), base() + QStringLiteral("scoreview.php?uid=u01&id="));
        const ScoreOutbox outbox(ScoreOutbox::folderOf(fixture_->folder()));
        // The unacknowledged score waits as one entry in the outbox under the fixture folder.
        QCOMPARE(outbox.pending().size(), 1);
        const QList<QByteArray> firstForm = formOf(scorePosts().at(0));
        // The first part of the first score form is cmd=run.
        QCOMPARE(firstForm.first(), QByteArray("cmd=run"));

        // Now the server acknowledges, so the kept score can go through.
        scoreReply_ = CannedResponse::text("<LID>43</LID>");
        forgetMessages();
        control<QPushButton>(window(), "Btn_SendKept")->click();
        // Pressing Btn_SendKept shows the sentKept(1, 0) message, empties the outbox and makes a
        // second post.
        QTRY_COMPARE_WITH_TIMEOUT(MessageBoxSeam::messages(), QStringList{ScoreUploadMessages::sentKept(1, 0)},
                                  kWaitMs);
        QVERIFY(outbox.pending().isEmpty());
        QCOMPARE(scorePosts().size(), 2);
        // The resent form matches the first one byte for byte, part by part.
        QCOMPARE(formOf(scorePosts().at(1)), firstForm);
    }
};

ZELTAR_WEBENGINE_TEST_MAIN(TestGuiScoreResult)
#include "TestGuiScoreResult.moc"
