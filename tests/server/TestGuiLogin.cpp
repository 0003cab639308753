/*
 * Drives the login dialog of a fresh ExamClient against a LocalHttpServer and checks both sides.
 * On the client side it checks the widgets, the focus and the user fields the dialog leaves
 * behind; on the server side, the exact request that was recorded. Each test builds a Session,
 * which sets up a ClientFixture pointing at the server, constructs the client and opens its login
 * window. The server answers as each test scripts it: a full <OK> line, a shorter one, refusals,
 * an HTTP error, a refused port or silence. Messages are read back through MessageBoxSeam.
 */
#include "../ClientTestSupport.h"
#include "LocalHttpServer.h"

#include "app/ClientGlobals.h"
#include "app/Cp949.h"
#include "app/ExamClient.h"
#include "server/LoginReply.h"
#include "server/TFrm_LOGIN.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

class TestGuiLogin : public QObject
{
    Q_OBJECT

private:
    // Opens the login window of a fresh client talking to the server.
    struct Session
    {
        // Takes the server base and a timeout for the fixture, then opens the login dialog before
        // any test step runs.
        explicit Session(const QString& serverBase, int timeoutSeconds = 0)
            : fixture(serverBase, timeoutSeconds), client({QStringLiteral("zeltar-exam")}), login(client.login())
        {
            login->open();
            // Makes the dialog the active window so the focus and key checks see it as active.
            QApplication::setActiveWindow(login);
        }
        QLineEdit* edit(const char* name) const { return control<QLineEdit>(login, name); }
        QPushButton* button(const char* name) const { return control<QPushButton>(login, name); }
        // A reference into the client's globals, so it shows the sign-in state at the time of each
        // call.
        const SignedInUser& user() { return client.globals().signedInUser; }
        void type(const QString& id, const QString& password) const
        {
            edit("Ed_ID")->setText(id);
            edit("Ed_PWD")->setText(password);
        }

        // Members are built in declaration order: the client comes after the fixture, and login is
        // read from the client, so these three must keep this order.
        ClientFixture fixture;
        ExamClient client;
        TFrm_LOGIN* login;
    };

    // Base URL the client is given; its login request then targets /webapp/login.php under it.
    static QString webapp(const LocalHttpServer& server) { return server.url(QStringLiteral("/webapp/")); }

private slots:
    // Checks a fixed-size, always-on-top dialog with no title-bar buttons, limited ID and password
    // fields and a hidden join button; a request to maximize must leave it unmaximized.
    void windowShape()
    {
        LocalHttpServer server;
        Session session(webapp(server));
        TFrm_LOGIN* login = session.login;
        QCOMPARE(login->windowTitle(), QStringLiteral("::: 로그인"));
        QCOMPARE(login->size(), QSize(472, 251));
        QCOMPARE(login->minimumSize(), login->maximumSize());
        QVERIFY(login->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(!(login->windowFlags() &
                  (Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QVERIFY(login->isModal() || login->windowModality() != Qt::NonModal);
        QCOMPARE(control<QLabel>(login, "Label_ID")->text(), QStringLiteral("사용자 ID :"));
        QCOMPARE(control<QLabel>(login, "Label_PWD")->text(), QStringLiteral("비밀번호 : "));
        QCOMPARE(session.edit("Ed_ID")->maxLength(), 16);
        QCOMPARE(session.edit("Ed_PWD")->maxLength(), 16);
        QCOMPARE(session.edit("Ed_PWD")->echoMode(), QLineEdit::Password);
        QCOMPARE(session.button("Btn_LOGIN")->text(), QStringLiteral("로그인"));
        QCOMPARE(session.button("Btn_CANCEL")->text(), QStringLiteral("취 소"));
        QCOMPARE(session.button("Btn_Join")->text(), QStringLiteral("회원가입"));
        QVERIFY(!session.button("Btn_Join")->isVisible());

        login->showMaximized();
        // QTRY_ lets the window state settle before the check.
        QTRY_VERIFY(!(login->windowState() & Qt::WindowMaximized));
    }

    // The reply holds seven comma-separated fields with a trailing CRLF; the academy and user id
    // are padded with spaces and must come back trimmed, while the academy keeps its inner space.
    void signsInWithAllSevenFields()
    {
        LocalHttpServer server;
        // The body is Cp949-encoded, so the client must decode it to match the strings compared
        // below.
        server.answerAlways(
            CannedResponse::text(Cp949::encode(QStringLiteral("<OK>S,서울고,3,김철수,하늘 학원 , u01 ,G7\r\n"))));
        Session session(webapp(server));
        // The id has surrounding spaces and a non-ASCII character, and the password an ampersand,
        // to check that both are sent unaltered in the multipart body.
        session.type(QStringLiteral(" 김 id "), QStringLiteral("pw&1"));
        QTest::mouseClick(session.button("Btn_LOGIN"), Qt::LeftButton);
        QTRY_VERIFY(!session.login->isVisible());

        QCOMPARE(session.login->result(), int(QDialog::Accepted));
        const SignedInUser& user = session.user();
        QVERIFY(user.signedIn);
        QCOMPARE(user.level, QStringLiteral("S"));
        QCOMPARE(user.school, QStringLiteral("서울고"));
        QCOMPARE(user.className, QStringLiteral("3"));
        QCOMPARE(user.name, QStringLiteral("김철수"));
        QCOMPARE(user.academy, QStringLiteral("하늘 학원"));
        QCOMPARE(user.userId, QStringLiteral("u01"));
        QCOMPARE(user.groupId, QStringLiteral("G7"));
        QVERIFY(MessageBoxSeam::messages().isEmpty());

        // Exactly one recorded request shows the click sent the login once.
        QCOMPARE(server.requests().size(), 1);
        const RecordedRequest& request = server.requests().first();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.target, QByteArray("/webapp/login.php"));
        QCOMPARE(request.header("user-agent"), QByteArray("Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.0; SLCC1"));
        QCOMPARE(request.header("referer"), server.url(QStringLiteral("/webapp/login.php")).toLatin1());
        // The parts must be cmd, uid and upwd in that order, and uid keeps the spaces that were
        // typed.
        const QList<FormPart> parts = ParseMultipart(request.header("content-type"), request.body);
        QCOMPARE(parts.size(), 3);
        QCOMPARE(parts.at(0).name + '=' + parts.at(0).body, QByteArray("cmd=-"));
        QCOMPARE(parts.at(1).name + '=' + parts.at(1).body, QByteArray("uid= \xB1\xE8 id "));
        QCOMPARE(parts.at(2).name + '=' + parts.at(2).body, QByteArray("upwd=pw&1"));
    }

    // A reply with only two fields still signs in, and the fields it lacks stay empty.
    void signsInWithFewerFields()
    {
        LocalHttpServer server;
        server.answerAlways(CannedResponse::text("<OK>T,School"));
        Session session(webapp(server));
        session.type(QStringLiteral("u"), QStringLiteral("p"));
        session.button("Btn_LOGIN")->click();
        QTRY_VERIFY(!session.login->isVisible());
        QVERIFY(session.user().signedIn);
        QCOMPARE(session.user().level, QStringLiteral("T"));
        QCOMPARE(session.user().school, QStringLiteral("School"));
        QVERIFY(session.user().name.isEmpty());
        QVERIFY(session.user().userId.isEmpty());
        QVERIFY(session.user().groupId.isEmpty());
    }

    // how selects the server behaviour in refusals; message is the text expected in the single
    // message box.
    void refusals_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("message");
        QTest::newRow("level X") << "X" << kNotApprovedMessage;
        QTest::newRow("garbage") << "garbage" << kLoginFailedMessage;
        // The body starts with <OK>, yet the 500 status alone must make the attempt fail.
        QTest::newRow("HTTP error with <OK> in the page") << "500" << kLoginFailedMessage;
        // Points the client at a port where nothing listens instead of at the local server.
        QTest::newRow("refused connection") << "refused" << kLoginFailedMessage;
    }

    void refusals()
    {
        QFETCH(QString, how);
        QFETCH(QString, message);
        LocalHttpServer server;
        if (how == QLatin1String("X")) {
            server.answerAlways(CannedResponse::text("<OK>X,School,1,Kim,Academy,u01,G7"));
        } else if (how == QLatin1String("garbage")) {
            server.answerAlways(CannedResponse::text("\x01\xFF<html>nothing to see</html>"));
        } else {
            // The 500 row and the refused row both reach this branch; for refused, the base points
            // elsewhere, so this reply is never asked for.
            server.answerAlways(CannedResponse::text("<OK>S,a,b,c,d,e,f", 500));
        }
        const QString base = how == QLatin1String("refused")
                                 ? QStringLiteral("http://127.0.0.1:%1/webapp/").arg(LocalHttpServer::closedPort())
                                 : webapp(server);
        Session session(base);
        session.type(QStringLiteral("u01"), QStringLiteral("secret"));
        session.button("Btn_LOGIN")->click();
        // Waiting for the single message also shows that the attempt has finished.
        QTRY_COMPARE(MessageBoxSeam::messages().size(), 1);

        QCOMPARE(MessageBoxSeam::messages().first(), message);
        QVERIFY(session.login->isVisible());
        QVERIFY(!session.user().signedIn);
        QVERIFY(session.user().userId.isEmpty());
        QVERIFY(session.user().academy.isEmpty());
        QVERIFY(session.button("Btn_LOGIN")->isEnabled());
        // A failure clears the password and gives focus back to the id, while the not-approved
        // case keeps the password; every row keeps the id.
        const bool failed = message == kLoginFailedMessage;
        QCOMPARE(session.edit("Ed_PWD")->text().isEmpty(), failed);
        QCOMPARE(session.edit("Ed_ID")->text(), QStringLiteral("u01"));
        if (failed) {
            QTRY_VERIFY(session.edit("Ed_ID")->hasFocus());
        }
    }

    // The fixture gets a one-second timeout and the server never replies, so only the client's
    // timeout ends the attempt; the test allows up to 10 s for it.
    void silentServerTimesOutWithoutBlocking()
    {
        LocalHttpServer server;
        server.answerAlways(CannedResponse::never());
        Session session(webapp(server), 1);
        session.type(QStringLiteral("u01"), QStringLiteral("secret"));
        QPushButton* loginButton = session.button("Btn_LOGIN");
        loginButton->click();

        // The request is running and the window is still handling events.
        QVERIFY(session.login->isSigningIn());
        QVERIFY(!loginButton->isEnabled());
        QTRY_COMPARE(server.requests().size(), 1);
        bool painted = false;
        // A zero-delay timer that fires proves the event loop keeps running while the request is
        // pending.
        QTimer::singleShot(0, session.login, [&painted] { painted = true; });
        QTRY_VERIFY(painted);
        // A second press while it runs sends nothing.
        QMetaObject::invokeMethod(loginButton, "click");
        QCOMPARE(MessageBoxSeam::messages().size(), 0);

        QTRY_COMPARE_WITH_TIMEOUT(MessageBoxSeam::messages().size(), 1, 10000);
        QCOMPARE(MessageBoxSeam::messages().first(), kLoginFailedMessage);
        QCOMPARE(server.requests().size(), 1);
        QVERIFY(loginButton->isEnabled());
        QVERIFY(!session.login->isSigningIn());
        QVERIFY(session.login->isVisible());
    }

    // Cancel during a pending request rejects the dialog at once, leaves the user signed out and
    // shows no message, even though the request was already sent.
    void cancelWhileSigningInKeepsUserOut()
    {
        LocalHttpServer server;
        server.answerAlways(CannedResponse::never());
        Session session(webapp(server));
        session.type(QStringLiteral("u01"), QStringLiteral("secret"));
        session.button("Btn_LOGIN")->click();
        QTRY_COMPARE(server.requests().size(), 1);
        session.button("Btn_CANCEL")->click();
        QVERIFY(!session.login->isVisible());
        QCOMPARE(session.login->result(), int(QDialog::Rejected));
        QVERIFY(!session.login->isSigningIn());
        QVERIFY(!session.user().signedIn);
        QVERIFY(MessageBoxSeam::messages().isEmpty());
    }

    // Return in the id field and Enter in the password field only move focus; no request goes out
    // until Return is pressed on the focused login button.
    void enterMovesFocusThenPressesLogin()
    {
        LocalHttpServer server;
        server.answerAlways(CannedResponse::text("<OK>S,a,b,c,d,u,g"));
        Session session(webapp(server));
        QVERIFY(QTest::qWaitForWindowActive(session.login));
        QLineEdit* id = session.edit("Ed_ID");
        QLineEdit* password = session.edit("Ed_PWD");
        QTRY_VERIFY(id->hasFocus());
        QTest::keyClicks(id, QStringLiteral("u01"));
        QTest::keyClick(id, Qt::Key_Return);
        QVERIFY(password->hasFocus());
        QCOMPARE(id->text(), QStringLiteral("u01"));
        QTest::keyClicks(password, QStringLiteral("pw"));
        QTest::keyClick(password, Qt::Key_Enter);
        QVERIFY(session.button("Btn_LOGIN")->hasFocus());
        QCOMPARE(password->text(), QStringLiteral("pw"));
        QCOMPARE(server.requests().size(), 0);

        QTest::keyClick(session.button("Btn_LOGIN"), Qt::Key_Return);
        QTRY_VERIFY(!session.login->isVisible());
        QVERIFY(session.user().signedIn);
        QCOMPARE(server.requests().size(), 1);
    }

    // Each reopen after reject focuses the id while it is blank or only whitespace, and the
    // password once the id holds text, even text with a leading space.
    void showingFocusesPasswordWhenIdIsGiven()
    {
        LocalHttpServer server;
        Session session(webapp(server));
        QVERIFY(QTest::qWaitForWindowActive(session.login));
        QTRY_VERIFY(session.edit("Ed_ID")->hasFocus());
        session.login->reject();
        session.edit("Ed_ID")->setText(QStringLiteral("  "));
        session.login->open();
        QTRY_VERIFY(session.edit("Ed_ID")->hasFocus());
        session.login->reject();
        session.edit("Ed_ID")->setText(QStringLiteral(" u01"));
        session.login->open();
        QTRY_VERIFY(session.edit("Ed_PWD")->hasFocus());
    }
};

QTEST_MAIN(TestGuiLogin)
#include "TestGuiLogin.moc"
