/*
 * Exercises the exam selection window against a LocalHttpServer that signs the user in and serves
 * a catalogue page with one link of each kind the window must tell apart. init builds a fresh
 * ClientFixture and ExamClient around the shared server for every test. cleanup drops the client,
 * then the fixture, and clears the file dialog seam. The server lives as long as the test object,
 * so its recorded requests accumulate from test to test. The counts that requestsTo returns
 * therefore include earlier tests, and the expected numbers depend on the order the tests run in.
 */
#include "../ClientTestSupport.h"
#include "../PackageTestSupport.h"
#include "../WebEngineTestSupport.h"
#include "LocalHttpServer.h"

#include "app/ClientGlobals.h"
#include "app/Cp949.h"
#include "app/ExamClient.h"
#include "app/FileDialogs.h"
#include "app/LazyWebView.h"
#include "app/SharedHelpers.h"
#include "app/TfOstrelTestMain.h"
#include "exam/TFormGuide.h"
#include "server/TForm_OpenExam.h"
#include "server/TFrm_LOGIN.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace {

// Upper bound for each wait on the login, on page loads and on the outcome of a download.
constexpr int kWaitMs = 20000;

// A catalogue with links of every kind the window must tell apart.
const QByteArray kCatalogue = "<html><head><meta charset=\"euc-kr\"></head><body>"
                              "<a id=\"dots\" href=\"download.php?id=1&amp;n=x.QTZ&amp;filename=..\">dots</a>"
                              "<a id=\"nofilename\" href=\"download.php?id=2&amp;n=x.QTZ\">no name</a>"
                              "<a id=\"reserved\" href=\"download.php?id=3&amp;filename=a%253F.QTZ\">reserved</a>"
                              "<a id=\"missing\" href=\"download.php?id=4&amp;filename=gone.QTZ\">missing</a>"
                              "<a id=\"good\" href=\"download.php?id=5&amp;filename=good.QTZ\">good</a>"
                              "<a id=\"paging\" href=\"splist.php?UIDKEY=u01&amp;page=2\">2</a>"
                              "</body></html>";

// Login answers with level A, and any splist.php target gets the catalogue as euc-kr HTML.
// Download id 4 gets a 404, and everything else, including download id 5, gets a plain HTML page.
CannedResponse catalogueServer(const RecordedRequest& request)
{
    if (request.target == "/webapp/login.php") {
        return CannedResponse::text(Cp949::encode(QStringLiteral("<OK>A,서울고,2,김철수,하늘학원,u01,G7")));
    }
    // Matched by prefix, so the paging link with page=2 gets the same catalogue.
    if (request.target.startsWith("/webapp/splist.php")) {
        CannedResponse page = CannedResponse::text(kCatalogue);
        page.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", "text/html; charset=euc-kr"));
        return page;
    }
    if (request.target.startsWith("/webapp/download.php?id=4")) {
        return CannedResponse::text("<html>no such package</html>", 404);
    }
    CannedResponse page = CannedResponse::text("<html><body>other page</body></html>");
    page.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", "text/html"));
    return page;
}

// Counts recorded targets that start with prefix, across every test run so far in this object.
int requestsTo(const LocalHttpServer& server, const QByteArray& prefix)
{
    int count = 0;
    for (const RecordedRequest& request : server.requests()) {
        count += request.target.startsWith(prefix) ? 1 : 0;
    }
    return count;
}

} // namespace

class TestGuiOpenExam : public QObject
{
    Q_OBJECT

private:
    LocalHttpServer server_;
    std::unique_ptr<ClientFixture> fixture_;
    std::unique_ptr<ExamClient> client_;

    TForm_OpenExam* selection() const { return client_->openExam(); }

    // Waits for the login dialog the client shows, fills it in and reports success only when the
    // dialog closes with the user signed in.
    bool signIn()
    {
        TFrm_LOGIN* login = client_->login();
        if (!QTest::qWaitFor([login] { return login->isVisible(); }, kWaitMs)) {
            return false;
        }
        control<QLineEdit>(login, "Ed_ID")->setText(QStringLiteral("u01"));
        control<QLineEdit>(login, "Ed_PWD")->setText(QStringLiteral("pw"));
        control<QPushButton>(login, "Btn_LOGIN")->click();
        return QTest::qWaitFor([login] { return !login->isVisible(); }, kWaitMs) &&
               client_->globals().signedInUser.signedIn;
    }

    // Returns the catalogue page only when the selection window is visible, its view exists and
    // the first load succeeded; otherwise it returns nullptr.
    QWebEnginePage* openCatalogue()
    {
        control<QPushButton>(client_->mainWindow(), "Btn_SelectExam")->click();
        QWebEngineView* view = control<LazyWebView>(selection(), "WB2")->view();
        if (!selection()->isVisible() || view == nullptr) {
            return nullptr;
        }
        QSignalSpy loaded(view, &QWebEngineView::loadFinished);
        // loaded.first().at(0) is the ok argument of loadFinished.
        return loaded.wait(kWaitMs) && loaded.first().at(0).toBool() ? view->page() : nullptr;
    }

    static void clickLink(QWebEnginePage* page, const QString& id)
    {
        // runJavaScript is asynchronous, so callers wait on signals to see what the click led to.
        page->runJavaScript(QStringLiteral("document.getElementById('%1').click()").arg(id));
    }

private slots:
    // Each test gets a new fixture pointing at /webapp/ on the shared server and a new client
    // whose main window is shown.
    void init()
    {
        server_.setHandler(catalogueServer);
        fixture_ = std::make_unique<ClientFixture>(server_.url(QStringLiteral("/webapp/")));
        client_ = std::make_unique<ExamClient>(QStringList{QStringLiteral("zeltar-exam")});
        client_->mainWindow()->resize(1191, 861);
        client_->mainWindow()->show();
    }

    void cleanup()
    {
        // The client goes before the fixture it was built after.
        client_.reset();
        fixture_.reset();
        FileDialogSeam::clear();
    }

    // Without a signed-in user, opening the selection window closes it again and brings back the
    // login, and no catalogue request is made.
    void withoutUserTheWindowAsksForSignInAndCloses()
    {
        QVERIFY(!client_->globals().signedInUser.signedIn);
        QTRY_VERIFY_WITH_TIMEOUT(client_->login()->isVisible(), kWaitMs);
        control<QPushButton>(client_->login(), "Btn_CANCEL")->click();
        QTRY_VERIFY(!client_->login()->isVisible());

        selection()->open();
        QTRY_VERIFY_WITH_TIMEOUT(!selection()->isVisible(), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(client_->login()->isVisible(), kWaitMs);
        QCOMPARE(requestsTo(server_, "/webapp/splist.php"), 0);
    }

    void catalogueIsAskedForTheSignedInUser()
    {
        QVERIFY(signIn());
        QVERIFY(openCatalogue() != nullptr);
        // Exactly one catalogue request carries the signed-in user id as UIDKEY.
        QCOMPARE(requestsTo(server_, "/webapp/splist.php?UIDKEY=u01"), 1);
    }

    // With the next file dialog answer set to an empty name, pressing sBitBtn1 must still close
    // the selection window.
    void fileButtonHandsOverToTheMainWindow()
    {
        QVERIFY(signIn());
        QVERIFY(openCatalogue() != nullptr);
        FileDialogSeam::setNextFileName(QString());
        control<QPushButton>(selection(), "sBitBtn1")->click();
        QVERIFY(!selection()->isVisible());
    }

    // link is the element id clicked in kCatalogue; error is text expected inside the message,
    // left empty for the 404 row, where only the prefix and the URL are checked.
    void refusedLinksAreToldAndLoadNothing_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("error");
        QTest::newRow("name \"..\"") << "dots"
                                     << "not a usable file name";
        QTest::newRow("no filename=") << "nofilename"
                                      << "no \"filename=\"";
        QTest::newRow("character Windows refuses") << "reserved"
                                                   << "not a usable file name";
        QTest::newRow("HTTP 404") << "missing"
                                  << "";
    }
    void refusedLinksAreToldAndLoadNothing()
    {
        QFETCH(QString, link);
        QFETCH(QString, error);
        QVERIFY(signIn());
        QWebEnginePage* page = openCatalogue();
        QVERIFY(page != nullptr);
        const QUrl catalogue = page->url();
        // Both spies exist before the click, so neither signal can be missed.
        QSignalSpy loaded(client_->mainWindow(), &TfOstrelTestMain::examPackageLoaded);
        QSignalSpy done(selection(), &TForm_OpenExam::packageLinkDone);

        clickLink(page, link);

        QVERIFY(done.wait(kWaitMs));
        // packageLinkDone carries false for every refused link.
        QCOMPARE(done.first().at(0).toBool(), false);
        QVERIFY(!selection()->isVisible());
        // A refused link must not navigate, so the page stays on the catalogue.
        QCOMPARE(page->url(), catalogue);
        const QStringList messages = MessageBoxSeam::messages();
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.first().startsWith(QLatin1String("WEBDOWN ERR1: ")), qPrintable(messages.first()));
        QVERIFY2(messages.first().contains(error), qPrintable(messages.first()));
        QVERIFY(messages.first().contains(QLatin1String("/URL=") +
                                          server_.url(QStringLiteral("/webapp/download.php?id="))));
        // Only the missing package was asked for; refused names never reach the server.
        QCOMPARE(requestsTo(server_, "/webapp/download.php"), link == QLatin1String("missing") ? 1 : 0);
        // The Temp folder under the fixture folder must hold no files, so nothing was saved.
        QVERIFY(QDir(fixture_->folder() + QStringLiteral("Temp")).entryList(QDir::Files).isEmpty());
        QCOMPARE(loaded.size(), 0);
    }

    void unwritableTempFolderIsToldAndLoadsNothing()
    {
        QVERIFY(signIn());
        // A file named "Temp" leaves no room for the download folder.
        QVERIFY(QDir(fixture_->folder() + QStringLiteral("Temp")).removeRecursively());
        QFile blocker(fixture_->folder() + QStringLiteral("Temp"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QWebEnginePage* page = openCatalogue();
        QVERIFY(page != nullptr);
        QSignalSpy loaded(client_->mainWindow(), &TfOstrelTestMain::examPackageLoaded);
        QSignalSpy done(selection(), &TForm_OpenExam::packageLinkDone);

        clickLink(page, QStringLiteral("good"));

        QVERIFY(done.wait(kWaitMs));
        QCOMPARE(done.first().at(0).toBool(), false);
        const QStringList messages = MessageBoxSeam::messages();
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.first().startsWith(QLatin1String("WEBDOWN ERR1: cannot write")),
                 qPrintable(messages.first()));
        // The message ends with the full download URL, where the &amp; of the HTML link has become
        // &.
        QVERIFY(messages.first().endsWith(QLatin1String("/URL=") +
                                          server_.url(QStringLiteral("/webapp/download.php?id=5&filename=good.QTZ"))));
        // A short wait gives a late examPackageLoaded time to arrive before asserting that none
        // did.
        QTest::qWait(300);
        QCOMPARE(loaded.size(), 0);
        QVERIFY(!selection()->isVisible());
    }

    // Starts an exam from a generated package, then clicks a download in the selection window; the
    // package must be refused with one message, and the exam must keep running.
    void packageArrivingDuringAnExamIsToldAndNotLoaded()
    {
        QVERIFY(signIn());
        QTemporaryDir packages;
        const QString exam = MakeTestPackage(packages.path(), QStringLiteral("running"), NewGuidHex(), 2);
        QVERIFY(!exam.isEmpty());
        TfOstrelTestMain* main = client_->mainWindow();
        QVERIFY(main->LoadExamPackage(exam, fixture_->folder()));
        TFormGuide* guide = client_->guide();
        QTRY_VERIFY_WITH_TIMEOUT(guide->isVisible(), kWaitMs);
        control<QPushButton>(guide, "Btn_Start")->click();
        QVERIFY(main->examRunning());
        // The window was opened before the exam started; its download ends during the exam.
        selection()->open();
        QWebEngineView* view = control<LazyWebView>(selection(), "WB2")->view();
        QVERIFY(view != nullptr);
        QSignalSpy shown(view, &QWebEngineView::loadFinished);
        QVERIFY(shown.wait(kWaitMs));
        QSignalSpy loaded(main, &TfOstrelTestMain::examPackageLoaded);
        QSignalSpy done(selection(), &TForm_OpenExam::packageLinkDone);
        MessageBoxSeam::clear();
        // Clearing first means only messages from the download are counted, and the seam answers
        // Ok to any box.
        MessageBoxSeam::setDefaultAnswer(QMessageBox::Ok);

        clickLink(view->page(), QStringLiteral("good"));

        QVERIFY(done.wait(kWaitMs));
        QCOMPARE(done.first().at(0).toBool(), false);
        QCOMPARE(MessageBoxSeam::messages().size(), 1);
        QVERIFY(MessageBoxSeam::messages().first().contains(QStringLiteral("내려받은 시험지를 열지 않았습니다")));
        QVERIFY(main->examRunning());
        QCOMPARE(loaded.size(), 0);
    }

    // A link that is not a download is followed inside the view: the server sees page=2, the
    // window stays open, and packageLinkDone is never emitted.
    void otherLinksAreBrowsed()
    {
        QVERIFY(signIn());
        QWebEnginePage* page = openCatalogue();
        QVERIFY(page != nullptr);
        QSignalSpy done(selection(), &TForm_OpenExam::packageLinkDone);
        clickLink(page, QStringLiteral("paging"));
        QTRY_COMPARE_WITH_TIMEOUT(requestsTo(server_, "/webapp/splist.php?UIDKEY=u01&page=2"), 1, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(page->url().query().endsWith(QLatin1String("page=2")), kWaitMs);
        QVERIFY(selection()->isVisible());
        QCOMPARE(done.size(), 0);
        QVERIFY(MessageBoxSeam::messages().isEmpty());
    }
};

ZELTAR_WEBENGINE_TEST_MAIN(TestGuiOpenExam)

#include "TestGuiOpenExam.moc"
