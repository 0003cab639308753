/*
 * Checks that the web views and the client's own HTTP requests share one session with the server.
 * schoolServer sets a PHPSESSID cookie on login and another cookie from a page. requestFor finds a
 * recorded request by exact target, so a test can read the Cookie header sent with it. The tests
 * cover three cases: the registration page loading on first show with the login cookie, a cookie
 * set by a page reaching later ServerClient requests, and the select-exam button opening a modal
 * selection window once the user is signed in.
 */
#include "../ClientTestSupport.h"
#include "../WebEngineTestSupport.h"
#include "LocalHttpServer.h"

#include "app/ClientGlobals.h"
#include "app/ExamClient.h"
#include "app/LazyWebView.h"
#include "app/TfOstrelTestMain.h"
#include "server/ServerClient.h"
#include "server/ServerRequest.h"
#include "server/SharedCookieJar.h"
#include "server/TForm_OpenExam.h"
#include "server/TFrm_LOGIN.h"
#include "server/TJoin_Form.h"
#include "server/UserAgents.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QWebEngineView>

namespace {

// Upper bound for waits on page loads and on cookies arriving.
constexpr int kPageTimeoutMs = 20000;

// Wraps body in minimal HTML with an explicit UTF-8 content type.
CannedResponse htmlPage(const QByteArray& body)
{
    CannedResponse response = CannedResponse::text("<html><body>" + body + "</body></html>");
    response.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", "text/html; charset=utf-8"));
    return response;
}

// Serves the login, the registration page and a page that sets its own cookie.
CannedResponse schoolServer(const RecordedRequest& request)
{
    if (request.target == "/webapp/login.php") {
        CannedResponse response = CannedResponse::text("<OK>S,School,1,Kim,Academy,u01,G7");
        response.headers.append(std::pair<QByteArray, QByteArray>("Set-Cookie", "PHPSESSID=s1; path=/"));
        return response;
    }
    if (request.target == "/page-with-cookie") {
        CannedResponse response = htmlPage("cookie page");
        response.headers.append(std::pair<QByteArray, QByteArray>("Set-Cookie", "fromPage=yes; path=/"));
        return response;
    }
    // Other targets echo their path in the page, e.g. /after gives "page /after".
    return htmlPage("page " + request.target);
}

// Fills the login dialog once it shows and succeeds only if it closes with the user signed in,
// waiting up to 8 s at each step.
bool signIn(ExamClient& client)
{
    TFrm_LOGIN* login = client.login();
    if (!QTest::qWaitFor([login] { return login->isVisible(); }, 8000)) {
        return false;
    }
    control<QLineEdit>(login, "Ed_ID")->setText(QStringLiteral("u01"));
    control<QLineEdit>(login, "Ed_PWD")->setText(QStringLiteral("pw"));
    control<QPushButton>(login, "Btn_LOGIN")->click();
    return QTest::qWaitFor([login] { return !login->isVisible(); }, 8000) && client.globals().signedInUser.signedIn;
}

// The pointer refers into requests(), so it should be used before the server records any more
// requests.
const RecordedRequest* requestFor(const LocalHttpServer& server, const QByteArray& target)
{
    for (const RecordedRequest& request : server.requests()) {
        if (request.target == target) {
            return &request;
        }
    }
    return nullptr;
}

} // namespace

class TestGuiWebSession : public QObject
{
    Q_OBJECT

private slots:
    // The third fixture argument is the join page URL. The view and the web profile are only
    // created when the form is first opened, and that first load must carry the PHPSESSID set at
    // login.
    void registrationPageLoadsOnFirstShowWithTheSession()
    {
        LocalHttpServer server;
        server.setHandler(schoolServer);
        ClientFixture fixture(server.url(QStringLiteral("/webapp/")), 0,
                              server.url(QStringLiteral("/Join/join2-2.php")));
        ExamClient client({QStringLiteral("zeltar-exam")});
        TJoin_Form* join = client.join();
        auto* page = control<LazyWebView>(join, "WB2");
        QVERIFY(page->view() == nullptr);
        QCOMPARE(page->pendingUrl(), QUrl(server.url(QStringLiteral("/Join/join2-2.php"))));
        // Neither building the client nor signing in creates the web profile.
        QVERIFY(!client.web().hasProfile());

        client.start();
        QVERIFY(signIn(client));
        QVERIFY(!client.web().hasProfile());
        QVERIFY(requestFor(server, "/Join/join2-2.php") == nullptr);

        join->open();
        QVERIFY(page->view() != nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(requestFor(server, "/Join/join2-2.php") != nullptr, kPageTimeoutMs);
        const RecordedRequest* request = requestFor(server, "/Join/join2-2.php");
        QVERIFY2(request->header("cookie").contains("PHPSESSID=s1"), request->header("cookie").constData());

        // sBitBtn2 must close the form.
        control<QPushButton>(join, "sBitBtn2")->click();
        QVERIFY(!join->isVisible());
    }

    // A cookie set by a page in a LazyWebView must reach the client's SharedCookieJar and be sent
    // with a later ServerClient get.
    void cookiesSetByPagesReachTheClient()
    {
        LocalHttpServer server;
        server.setHandler(schoolServer);
        ClientFixture fixture(server.url(QStringLiteral("/webapp/")));
        ExamClient client({QStringLiteral("zeltar-exam")});
        LazyWebView place(client.web());
        QSignalSpy created(&place, &LazyWebView::viewCreated);
        place.navigate(QUrl(server.url(QStringLiteral("/page-with-cookie"))));
        place.resize(400, 300);
        place.show();
        // Showing the widget creates its view exactly once.
        QCOMPARE(created.size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(requestFor(server, "/page-with-cookie") != nullptr, kPageTimeoutMs);
        SharedCookieJar* jar = client.server().cookieJar();
        QTRY_VERIFY_WITH_TIMEOUT(!jar->cookies().isEmpty(), kPageTimeoutMs);

        ServerRequest* request =
            client.server().get(server.url(QStringLiteral("/after")), QLatin1String(UserAgents::kDefault));
        QSignalSpy finished(request, &ServerRequest::finished);
        QVERIFY(finished.wait(kPageTimeoutMs));
        // Only fromPage=yes is expected, since no login happened here and so no PHPSESSID was set.
        QCOMPARE(requestFor(server, "/after")->header("cookie"), QByteArray("fromPage=yes"));
    }

    // Once signed in, the select-exam button shows the selection window modally with its view
    // already created, and sBitBtn2 closes it.
    void selectExamOpensTheSelectionWindowOnceSignedIn()
    {
        LocalHttpServer server;
        server.setHandler(schoolServer);
        ClientFixture fixture(server.url(QStringLiteral("/webapp/")));
        ExamClient client({QStringLiteral("zeltar-exam")});
        client.start();
        QVERIFY(signIn(client));
        control<QPushButton>(client.mainWindow(), "Btn_SelectExam")->click();
        TForm_OpenExam* selection = client.openExam();
        QVERIFY(selection->isVisible());
        QVERIFY(selection->windowModality() != Qt::NonModal);
        QVERIFY(control<LazyWebView>(selection, "WB2")->view() != nullptr);
        control<QPushButton>(selection, "sBitBtn2")->click();
        QVERIFY(!selection->isVisible());
    }
};

ZELTAR_WEBENGINE_TEST_MAIN(TestGuiWebSession)

#include "TestGuiWebSession.moc"
