/*
 * Drives the whole exam client against a locally started web app. Each test signs in through the
 * login form, opens the exam selection window and works with the catalogue page in its embedded
 * web view. The helpers wait on the engine's asynchronous callbacks and signals with one shared
 * limit, so a stalled page fails the test instead of hanging it. The tests check three things:
 * that the catalogue lists the demo exams, that a package link downloads into the fixture's Temp
 * folder and hands over to the loader and guide, and that with the server stopped the download
 * reports one error and leaves an earlier file as it was.
 */
#include "../ClientTestSupport.h"
#include "../WebEngineTestSupport.h"

#include "WebAppProcess.h"

#include "app/ClientGlobals.h"
#include "app/ExamClient.h"
#include "app/LazyWebView.h"
#include "app/TProgressForm.h"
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

#include <memory>

namespace {

// Shared limit for every wait in this file, in milliseconds; the web engine must start and load
// pages within it.
constexpr int kWaitMs = 30000;
// Titles the catalogue is expected to list; the downloaded package file is named after the title
// plus ".QTZ".
const QString kPictureExamTitle = QStringLiteral("데모 영어 듣기 평가");
const QString kPdfExamTitle = QStringLiteral("데모 수학 평가");

/// The page's HTML, waiting for the engine to hand it over; empty when it never does.
QString pageHtml(QWebEnginePage* page)
{
    // The answer goes into a shared optional, so the callback writes into storage that stays alive
    // even if it runs after a timeout has returned. has_value tells "no answer yet" apart from an
    // empty page.
    auto html = std::make_shared<std::optional<QString>>();
    page->toHtml([html](const QString& text) { *html = text; });
    // toHtml answers asynchronously, so qWaitFor spins the event loop until the callback has
    // filled the optional.
    if (!QTest::qWaitFor([&html] { return html->has_value(); }, kWaitMs)) {
        return {};
    }
    return html->value();
}

/// Clicks the catalogue link whose text is the title, as the student would.
void clickLink(QWebEnginePage* page, const QString& title)
{
    // Only anchors whose href carries a filename= parameter count as package links. The first one
    // whose trimmed text equals the title is clicked and the loop stops. The script runs without
    // waiting, so callers wait on the client's signals afterwards.
    page->runJavaScript(QStringLiteral("for (const a of document.querySelectorAll('a[href*=\"filename=\"]'))"
                                       "  if (a.textContent.trim() === '%1') { a.click(); break; }")
                            .arg(title));
}

} // namespace

// The web app process lives for the whole run, while init builds a fresh fixture and client for
// every test and cleanup drops them.
class TestLiveCatalogue : public QObject
{
    Q_OBJECT

private:
    WebAppProcess webapp_;
    std::unique_ptr<ClientFixture> fixture_;
    std::unique_ptr<ExamClient> client_;

    TfOstrelTestMain* main() const { return client_->mainWindow(); }
    TForm_OpenExam* selection() const { return client_->openExam(); }

    // Waits for the login dialog, fills in the demo student's ID and password by widget name, and
    // clicks the button. It succeeds only when the dialog has closed and the globals record a
    // signed-in user, so the dialog closing alone is not taken as success.
    bool signIn()
    {
        TFrm_LOGIN* login = client_->login();
        if (!QTest::qWaitFor([login] { return login->isVisible(); }, kWaitMs)) {
            return false;
        }
        control<QLineEdit>(login, "Ed_ID")->setText(QStringLiteral("student1"));
        control<QLineEdit>(login, "Ed_PWD")->setText(QStringLiteral("student1234"));
        control<QPushButton>(login, "Btn_LOGIN")->click();
        return QTest::qWaitFor([login] { return !login->isVisible(); }, kWaitMs) &&
               client_->globals().signedInUser.signedIn;
    }

    /// Opens the selection window from the main window and waits for the catalogue.
    QWebEnginePage* openCatalogue()
    {
        // The window must be visible as soon as the click returns, because visibility is checked
        // straight away with no wait.
        control<QPushButton>(main(), "Btn_SelectExam")->click();
        if (!selection()->isVisible()) {
            return nullptr;
        }
        // A null view ends the attempt with nullptr, just as a failed load does.
        QWebEngineView* view = control<LazyWebView>(selection(), "WB2")->view();
        if (view == nullptr) {
            return nullptr;
        }
        // The spy starts after the click, so it sees loadFinished only if the load ends after this
        // point; a false argument means the load failed.
        QSignalSpy loaded(view, &QWebEngineView::loadFinished);
        if (!loaded.wait(kWaitMs) || !loaded.first().at(0).toBool()) {
            return nullptr;
        }
        return view->page();
    }

    // folder() is joined directly with "Temp", so it has to end in a separator for this to name a
    // subfolder.
    QString tempFolder() const { return fixture_->folder() + QStringLiteral("Temp"); }

private slots:
    void initTestCase() { QVERIFY2(webapp_.start(), qPrintable(webapp_.errorString())); }

    // Starting again here brings back the web app when an earlier test stopped it. The window gets
    // a fixed size, and sign-in must succeed before any test body runs.
    void init()
    {
        QVERIFY2(webapp_.start(), qPrintable(webapp_.errorString()));
        fixture_ = std::make_unique<ClientFixture>(webapp_.serverBase());
        client_ = std::make_unique<ExamClient>(QStringList{QStringLiteral("zeltar-exam")});
        main()->resize(1191, 861);
        main()->show();
        QVERIFY(signIn());
    }

    void cleanup()
    {
        // Released in the reverse order of their creation in init.
        client_.reset();
        fixture_.reset();
    }

    void catalogueShowsTheDemoExams()
    {
        QWebEnginePage* page = openCatalogue();
        QVERIFY(page != nullptr);
        // The catalogue address carries the signed-in user's ID as UIDKEY.
        QVERIFY(page->url().toString().contains(QLatin1String("splist.php?UIDKEY=student1")));
        const QString html = pageHtml(page);
        // On failure, the first 2000 characters of the page are printed to show what came instead.
        QVERIFY2(html.contains(kPictureExamTitle), qPrintable(html.left(2000)));
        QVERIFY(html.contains(kPdfExamTitle));

        // A screenshot is taken only when this variable names a folder; mkpath creates the folder
        // if it is missing.
        const QString screenshots = qEnvironmentVariable("ZELTAR_SCREENSHOTS");
        if (!screenshots.isEmpty()) {
            QDir().mkpath(screenshots);
            // The engine paints a moment after the load has finished.
            QTest::qWait(1500);
            QVERIFY(selection()->grab().save(screenshots + QStringLiteral("/catalogue-window.png")));
        }
        // This button must hide the selection window at once.
        control<QPushButton>(selection(), "sBitBtn2")->click();
        QVERIFY(!selection()->isVisible());
    }

    void packageLinkDownloadsAndLeadsToTheGuide()
    {
        QWebEnginePage* page = openCatalogue();
        QVERIFY(page != nullptr);
        // Both spies are attached before the click, so no signal sent during the download is
        // missed.
        QSignalSpy loaded(main(), &TfOstrelTestMain::examPackageLoaded);
        QSignalSpy done(selection(), &TForm_OpenExam::packageLinkDone);
        // Kept so the test can show that the page stayed on the catalogue.
        const QUrl catalogue = page->url();

        clickLink(page, kPictureExamTitle);

        QVERIFY(done.wait(kWaitMs));
        // The first argument of packageLinkDone is true when the download succeeded.
        QCOMPARE(done.first().at(0).toBool(), true);
        QVERIFY(!selection()->isVisible());
        // The browser never went to the package address.
        QCOMPARE(page->url(), catalogue);
        // Temp holds exactly one file, named after the title, so no partial or extra file is left.
        QCOMPARE(QDir(tempFolder()).entryList(QDir::Files), QStringList{kPictureExamTitle + QStringLiteral(".QTZ")});
        // Loading follows the download, so these later effects are awaited with retries.
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(client_->guide()->isVisible(), kWaitMs);
        QCOMPARE(main()->session().info().title, kPictureExamTitle);
        // The loader took the progress window over from the download and closed it too.
        QVERIFY(!client_->progress()->isVisible());
        // The successful path shows no message box.
        QVERIFY(MessageBoxSeam::messages().isEmpty());
    }

    void downloadWithTheServerGoneTellsAndLoadsNothing()
    {
        QWebEnginePage* page = openCatalogue();
        QVERIFY(page != nullptr);
        // A package of that name from an earlier download stays as it was.
        QDir().mkpath(tempFolder());
        // A stale file with the name that the PDF exam's link would write.
        const QString earlier = tempFolder() + u'/' + kPdfExamTitle + QStringLiteral(".QTZ");
        {
            QFile file(earlier);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("earlier package");
        }
        QSignalSpy loaded(main(), &TfOstrelTestMain::examPackageLoaded);
        QSignalSpy done(selection(), &TForm_OpenExam::packageLinkDone);
        // The server stops after the catalogue has loaded, so the page is still shown but the
        // download request finds no server.
        webapp_.stop();

        clickLink(page, kPdfExamTitle);

        QVERIFY(done.wait(kWaitMs));
        QCOMPARE(done.first().at(0).toBool(), false);
        QVERIFY(!selection()->isVisible());
        QVERIFY(!client_->progress()->isVisible());
        const QStringList messages = MessageBoxSeam::messages();
        QCOMPARE(messages.size(), 1);
        // The single message starts with the error prefix and names the failed local address and
        // the download script.
        QVERIFY2(messages.first().startsWith(QLatin1String("WEBDOWN ERR1: ")), qPrintable(messages.first()));
        QVERIFY2(messages.first().contains(QLatin1String("/URL=http://127.0.0.1:")), qPrintable(messages.first()));
        QVERIFY(messages.first().contains(QLatin1String("download.php?")));
        QFile file(earlier);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("earlier package"));
        // A short pause gives any wrongly started loader time to emit; none may.
        QTest::qWait(500);
        QCOMPARE(loaded.size(), 0);
        QVERIFY(!client_->guide()->isVisible());
    }
};

ZELTAR_WEBENGINE_TEST_MAIN(TestLiveCatalogue)

#include "TestLiveCatalogue.moc"
