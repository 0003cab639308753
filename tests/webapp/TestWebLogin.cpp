/*
 * Exercises the login and registration endpoints of a test server over HTTP, once per backend row
 * that AddBackendRows supplies. Before each test, init starts a fresh server and seeds three
 * accounts: an approved student, a teacher and an unapproved newcomer. Logins are form posts, and
 * replies are checked both as decoded text and as raw code page 949 bytes. Registration tests send
 * URL-encoded bodies built by urlEncoded from joinFields, then read the store directly to see
 * whether an account was created.
 */
#include "WebTestKit.h"

#include "server/LoginReply.h"

#include <QRegularExpression>
#include <QTest>

using namespace webapp;
using webtest::Cp;
using webtest::Form;
using webtest::FromCp;
using webtest::TestServer;

namespace {

/// A browser's form post: application/x-www-form-urlencoded, values as code page 949 bytes.
std::string urlEncoded(const QList<std::pair<QString, QString>>& fields)
{
    // Fields are joined with '&' in list order. Names go through toLatin1, and values are
    // converted to code page 949 and then percent-encoded, so a Hangul value reaches the server
    // the way a browser would send it for that page.
    QByteArray body;
    for (const auto& [name, value] : fields) {
        if (!body.isEmpty()) {
            body += '&';
        }
        // Names are not percent-encoded, so they must be plain ASCII like the field names
        // joinFields uses.
        body += name.toLatin1() + '=' + QByteArray::fromStdString(Cp(value)).toPercentEncoding();
    }
    return body.toStdString();
}

// Builds a complete, valid registration form in which only id, name and group vary. password and
// password2 are equal, so a test can break exactly one rule by changing one field.
QList<std::pair<QString, QString>> joinFields(const QString& id, const QString& name, const QString& group)
{
    return {{QStringLiteral("userid"), id},
            {QStringLiteral("password"), QStringLiteral("secret123")},
            {QStringLiteral("password2"), QStringLiteral("secret123")},
            {QStringLiteral("name"), name},
            {QStringLiteral("school"), QStringLiteral("한빛중")},
            {QStringLiteral("class"), QStringLiteral("3-2")},
            {QStringLiteral("academy"), QStringLiteral("한빛학원")},
            {QStringLiteral("group"), group}};
}

} // namespace

// Each slot runs against a fresh server, because init creates one and cleanup destroys it, so no
// test sees rows written by another.
class TestWebLogin : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestServer> server;

    // Posts the login form with cmd, uid and upwd. The tests always send cmd as "-", and
    // missingFieldsAreRefused shows that leaving the form incomplete gets a 400.
    httplib::Result login(const QString& id, const QString& password)
    {
        return server->client()->Post("/webapp/login.php", Form({{QStringLiteral("cmd"), QStringLiteral("-")},
                                                                 {QStringLiteral("uid"), id},
                                                                 {QStringLiteral("upwd"), password}}));
    }

private slots:
    // Because this is initTestCase_data, Qt runs every test function once for each backend row
    // added here.
    void initTestCase_data() { webtest::AddBackendRows(); }

    void init()
    {
        QString why;
        // If the server cannot start on the current backend, the test is skipped with the reason
        // in why rather than failed.
        server = webtest::StartOnCurrentBackend(&why);
        if (!server) {
            QSKIP(qPrintable(why));
        }
        // kim is an approved student. The school, class, name and academy that the accepted-login
        // reply carries for kim are not passed here, so they come from addUser's own filling.
        server->addUser(QStringLiteral("kim"), QStringLiteral("pass1234"), QStringLiteral("M"), QStringLiteral("g1"));
        server->addUser(QStringLiteral("teach"), QStringLiteral("pass1234"), QStringLiteral("T"), QStringLiteral("g1"),
                        QStringLiteral("박선생"));
        // Level X marks an account that still waits for approval.
        // unapprovedAccountGetsOkXWithoutSession depends on this account.
        server->addUser(QStringLiteral("newbie"), QStringLiteral("pass1234"), QStringLiteral("X"), QStringLiteral("g1"),
                        QStringLiteral("신입"));
    }

    // Resetting the server here ends its sessions and database state, so the next init starts
    // clean.
    void cleanup() { server.reset(); }

    void acceptedLoginRepliesFieldsInOrderWithSessionCookie()
    {
        // Expects the reply body to be exactly the level followed by school, class, name, academy,
        // user id and group, comma-separated after an <OK> marker.
        const httplib::Result reply = login(QStringLiteral("kim"), QStringLiteral("pass1234"));
        QVERIFY(reply);
        QCOMPARE(reply->status, 200);
        const QString expected = QStringLiteral("<OK>M,제타고,2-1,홍길동,제타학원,kim,g1");
        QCOMPARE(FromCp(reply->body), expected);
        // The decoded text alone would also pass if the server sent UTF-8 that FromCp happened to
        // decode, so the raw bytes are compared with Cp of the same string.
        QCOMPARE(reply->body, Cp(expected)); // code page 949 bytes, not UTF-8
        const QString cookie = QString::fromStdString(reply->get_header_value("Set-Cookie"));
        // The session token must be exactly 64 lowercase hex characters followed by the next
        // attribute, so a shorter or uppercase token fails.
        QVERIFY2(QRegularExpression(QStringLiteral("^ZELTAR_SESSION=[0-9a-f]{64}; ")).match(cookie).hasMatch(),
                 qPrintable(cookie));
        QVERIFY(cookie.contains(QLatin1String("; HttpOnly")));
        QVERIFY(cookie.contains(QLatin1String("; SameSite=Lax")));
        // Two logins give two different sessions.
        QVERIFY(server->login(QStringLiteral("kim"), QStringLiteral("pass1234")) !=
                server->login(QStringLiteral("kim"), QStringLiteral("pass1234")));
    }

    void clientReadsTheReplies()
    {
        // The client's own reader, fed the server's bytes as the client decodes them.
        const ::LoginOutcome accepted =
            ParseLoginReply(FromCp(login(QStringLiteral("kim"), QStringLiteral("pass1234"))->body));
        // ParseLoginReply is the client's own parser, so these checks tie the server's field order
        // to the client's UserRecord fields one by one.
        QCOMPARE(accepted.kind, ::LoginOutcome::Kind::SignedIn);
        QCOMPARE(accepted.user.level, QStringLiteral("M"));
        QCOMPARE(accepted.user.school, QStringLiteral("제타고"));
        QCOMPARE(accepted.user.className, QStringLiteral("2-1"));
        QCOMPARE(accepted.user.name, QStringLiteral("홍길동"));
        QCOMPARE(accepted.user.academy, QStringLiteral("제타학원"));
        QCOMPARE(accepted.user.userId, QStringLiteral("kim"));
        QCOMPARE(accepted.user.groupId, QStringLiteral("g1"));
        // An account with level X parses as NotApproved rather than SignedIn, even though its
        // reply also begins with <OK>.
        QCOMPARE(ParseLoginReply(FromCp(login(QStringLiteral("newbie"), QStringLiteral("pass1234"))->body)).kind,
                 ::LoginOutcome::Kind::NotApproved);
        QCOMPARE(ParseLoginReply(FromCp(login(QStringLiteral("kim"), QStringLiteral("wrong"))->body)).kind,
                 ::LoginOutcome::Kind::Failed);
    }

    // Each row must be refused. The rows cover near-miss passwords, an unknown id, an empty
    // password and quote-laden text in either field, which must not match any account.
    void refusedLoginsCarryNoOkMarker_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("password");
        QTest::newRow("wrong password") << "kim"
                                        << "pass12345";
        QTest::newRow("password case") << "kim"
                                       << "PASS1234";
        QTest::newRow("unknown id") << "nobody"
                                    << "pass1234";
        QTest::newRow("empty password") << "kim"
                                        << "";
        QTest::newRow("injection in id") << "kim' OR '1'='1"
                                         << "x";
        QTest::newRow("injection in password") << "kim"
                                               << "' OR '1'='1";
    }
    void refusedLoginsCarryNoOkMarker()
    {
        QFETCH(QString, id);
        QFETCH(QString, password);
        const httplib::Result reply = login(id, password);
        QVERIFY(reply);
        // Searching the raw bytes works because the marker is ASCII and so has the same bytes in
        // code page 949.
        QVERIFY(reply->body.find("<OK>") == std::string::npos);
        // A refused login must not start a session, so no cookie header may be present at all.
        QVERIFY(!reply->has_header("Set-Cookie"));
    }

    void idIsTrimmedButPasswordIsNot()
    {
        // Blanks around the id are stripped before lookup, but a leading blank in the password
        // makes it a different password and the login is refused.
        QCOMPARE(login(QStringLiteral(" kim "), QStringLiteral("pass1234"))->status, 200);
        QVERIFY(login(QStringLiteral("kim"), QStringLiteral(" pass1234"))->body.find("<OK>") == std::string::npos);
    }

    void missingFieldsAreRefused()
    {
        // This form has only uid, with no cmd and no upwd, and must be rejected as malformed with
        // 400 rather than treated as a wrong password.
        const httplib::Result reply =
            server->client()->Post("/webapp/login.php", Form({{QStringLiteral("uid"), QStringLiteral("kim")}}));
        QCOMPARE(reply->status, 400);
        QVERIFY(reply->body.find("<OK>") == std::string::npos);
    }

    void unapprovedAccountGetsOkXWithoutSession()
    {
        const httplib::Result reply = login(QStringLiteral("newbie"), QStringLiteral("pass1234"));
        QCOMPARE(reply->status, 200);
        // An unapproved account still gets an <OK> reply, but with level X first and no session
        // cookie, so it cannot reach pages that need a session.
        QVERIFY(FromCp(reply->body).startsWith(QStringLiteral("<OK>X,")));
        QVERIFY(!reply->has_header("Set-Cookie"));
    }

    void requestLogHasMethodPathStatusAndTimeButNoSecrets()
    {
        // Two requests are logged here: the login POST made inside server->login, and the GET
        // below, whose query carries a password-like value that must not be logged.
        const std::string cookie = server->login(QStringLiteral("kim"), QStringLiteral("pass1234"));
        QVERIFY(!cookie.empty());
        server->client()->Get("/webapp/scorelist.php?userid=kim&upwd=leaked", webtest::WithCookie(cookie));
        // The cookie has the form name=token, so the text after the first '=' is the bare token
        // that must not appear in the log.
        const QString token = QString::fromStdString(cookie).section(u'=', 1);
        // The line is written once the reply is out, so it may trail the reply by a moment.
        QTRY_VERIFY_WITH_TIMEOUT(server->logLines().size() >= 2, 10000);
        const QStringList lines = server->logLines();
        // Each line must be one non-blank token, then the method, path, three-digit status and a
        // duration in milliseconds with one decimal, such as 12.3ms, ending there.
        static const QRegularExpression shape(QStringLiteral("^\\S+ (GET|POST) /\\S* \\d{3} \\d+\\.\\dms$"));
        for (const QString& line : lines) {
            QVERIFY2(shape.match(line).hasMatch(), qPrintable(line));
            QVERIFY(!line.contains(QLatin1String("pass1234")));
            QVERIFY(!line.contains(QLatin1String("leaked")));
            QVERIFY(!line.contains(token));
        }
        // Exactly one line per request: a duplicate or missing log line for either request changes
        // these counts.
        QVERIFY(lines.filter(QStringLiteral("POST /webapp/login.php 200")).size() == 1);
        QVERIFY(lines.filter(QStringLiteral("GET /webapp/scorelist.php 200")).size() == 1);
    }

    void registrationPageShowsAForm()
    {
        const httplib::Result page = server->client()->Get("/Join/join2-2.php");
        QCOMPARE(page->status, 200);
        // The header must name EUC-KR, which is the charset label a browser uses for this code
        // page, while the body is decoded with FromCp.
        QVERIFY(page->get_header_value("Content-Type").find("EUC-KR") != std::string::npos);
        const QString html = FromCp(page->body);
        QVERIFY(html.contains(QLatin1String("<form")));
        QVERIFY(html.contains(QStringLiteral("회원 가입")));
        // Every field that joinFields posts, apart from those the page may lay out differently,
        // must appear as a named input so a browser form can submit it.
        for (const char* field : {"userid", "password", "password2", "name", "group"}) {
            QVERIFY(html.contains(QStringLiteral("name=\"%1\"").arg(QLatin1String(field))));
        }
    }

    void registrationCreatesAnAccountThatWaitsForApproval()
    {
        // A browser posts the page's form URL-encoded, in the page's code page.
        const httplib::Result reply = server->client()->Post(
            "/Join/join2-2.php",
            urlEncoded(joinFields(QStringLiteral("park"), QStringLiteral("박<b>지성</b>"), QStringLiteral("g1"))),
            "application/x-www-form-urlencoded");
        QCOMPARE(reply->status, 200);
        const QString html = FromCp(reply->body);
        // The name is echoed back HTML-escaped, so the markup in it shows as text and the raw <b>
        // tag never reaches the page.
        QVERIFY(html.contains(QStringLiteral("박&lt;b&gt;지성&lt;/b&gt;")));
        QVERIFY(!html.contains(QLatin1String("<b>지성")));
        // findUser gives a Result holding an optional. value() unwraps the Result, and the QVERIFY
        // below checks that the account exists.
        const std::optional<UserRecord> park = server->app().store().findUser(QStringLiteral("park")).value();
        QVERIFY(park);
        // A new account starts at level X, which means it is waiting for approval, and the form's
        // school is stored as posted.
        QCOMPARE(park->level, QStringLiteral("X"));
        QCOMPARE(park->school, QStringLiteral("한빛중"));
        // The stored password is an argon2id hash string and must not contain the plain password
        // anywhere.
        QVERIFY(park->passwordHash.startsWith(QLatin1String("$argon2id$")));
        QVERIFY(!park->passwordHash.contains(QLatin1String("secret123")));
        // The new account can log in at once, but only as unapproved, with level X and no session.
        QVERIFY(FromCp(login(QStringLiteral("park"), QStringLiteral("secret123"))->body)
                    .startsWith(QStringLiteral("<OK>X,")));
    }

    // Each row changes one field of an otherwise valid form and gives the expected status. A taken
    // id gives 409 Conflict, and every other rule breach gives 400.
    void registrationRefusals_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("status");
        QTest::newRow("taken id") << "userid"
                                  << "kim" << 409;
        QTest::newRow("id with a blank") << "userid"
                                         << "a b" << 400;
        // A 17-character id is one of the rows, and it must be refused as too long.
        QTest::newRow("id too long") << "userid" << QString(17, u'a') << 400;
        QTest::newRow("unknown group") << "group"
                                       << "nogroup" << 400;
        QTest::newRow("group of nobody's teacher") << "group"
                                                   << "g2" << 400;
        QTest::newRow("comma in name") << "name"
                                       << "Kim, Jr" << 400;
        QTest::newRow("empty name") << "name"
                                    << "" << 400;
        QTest::newRow("short password") << "password"
                                        << "short" << 400;
        QTest::newRow("confirmation differs") << "password2"
                                              << "secret124" << 400;
    }
    void registrationRefusals()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(int, status);
        QList<std::pair<QString, QString>> fields =
            joinFields(QStringLiteral("fresh"), QStringLiteral("이름"), QStringLiteral("g1"));
        // Every form entry whose name equals the row's field takes the row's value.
        for (auto& [name, current] : fields) {
            if (name == field) {
                current = value;
            }
        }
        if (field == QLatin1String("password")) {
            // Index 2 is password2 in joinFields, so the confirmation is changed along with the
            // password. For the short password row, both become "short" and only the length rule
            // can cause the refusal.
            fields[2].second = value;
        }
        const httplib::Result reply =
            server->client()->Post("/Join/join2-2.php", urlEncoded(fields), "application/x-www-form-urlencoded");
        QCOMPARE(reply->status, status);
        // A refusal comes back as a page with an error element, not as a bare status.
        QVERIFY(FromCp(reply->body).contains(QLatin1String("class=\"error\"")));
        // No account named fresh may exist after a refused registration, whatever the status was.
        QCOMPARE(server->app().store().findUser(QStringLiteral("fresh")).value().has_value(), false);
    }
};

// Builds a main() that needs no GUI application, so the tests run headless.
QTEST_GUILESS_MAIN(TestWebLogin)
#include "TestWebLogin.moc"
