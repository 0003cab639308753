/*
 * Drives a running test web server with broken, oversized, wrongly encoded, repeated and hostile
 * form input, and checks both the HTTP refusal and that the server keeps serving afterwards. Each
 * row of initTestCase_data picks a storage backend. For each test, init starts a fresh server on
 * that backend, adds user kim, logs in and stores one baseline score, and cleanup destroys the
 * server. After each request, verifyStillServing confirms that ping answers, kim still exists and
 * the score count is unchanged. hasSuccessMarker stops a reply that carries a success token from
 * passing as a refusal.
 */
#include "WebTestKit.h"

#include "pages/Html.h"

#include <QTest>

using namespace webapp;
using webtest::Cp;
using webtest::Form;
using webtest::FromCp;
using webtest::ScoreFields;
using webtest::TestServer;
using webtest::WithCookie;

namespace {

// Reply tokens the client reads as success. As injectionTextIsStoredAsText shows, <LID> wraps the
// id of a newly stored score.
const char* const kMarkers[] = {"<OK>", "<LID>"};

// Does a substring search, not a prefix check, so a marker anywhere in the body counts. An empty
// body returns false.
bool hasSuccessMarker(const std::string& body)
{
    for (const char* marker : kMarkers) {
        if (body.find(marker) != std::string::npos) {
            return true;
        }
    }
    return false;
}

} // namespace

class TestWebBadInput : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestServer> server;
    // Session cookie from init. Every request sends it, so a refusal comes from the input checks
    // and not from a missing session.
    std::string kimCookie;

    /// The server still answers, and what it stored before is still there.
    void verifyStillServing()
    {
        // If the server had crashed or stopped accepting connections after the bad request, this
        // call would return no result.
        const httplib::Result pong = server->client()->Get("/webapp/ping");
        QVERIFY(pong);
        QCOMPARE(pong->body, std::string("pong"));
        // value() unwraps the lookup result and has_value() then checks that the user row itself
        // is still present.
        QVERIFY(server->app().store().findUser(QStringLiteral("kim")).value().has_value());
        // init stored exactly one score (KEEP_1), so a refused request that still wrote a row, or
        // a statement that deleted rows, makes this count differ from 1.
        QCOMPARE(server->app().store().countScores()->first, 1);
    }

private slots:
    // AddBackendRows adds one global row per backend, so every test below runs once for each
    // backend.
    void initTestCase_data() { webtest::AddBackendRows(); }

    void init()
    {
        QString why;
        // Returns null and fills why when the backend cannot be started, so the test is skipped
        // instead of failed.
        server = webtest::StartOnCurrentBackend(&why);
        if (!server) {
            QSKIP(qPrintable(why));
        }
        server->addUser(QStringLiteral("kim"), QStringLiteral("pass1234"), QStringLiteral("T"), QStringLiteral("g1"));
        kimCookie = server->login(QStringLiteral("kim"), QStringLiteral("pass1234"));
        // The baseline score that verifyStillServing counts. Checking for 200 here makes sure the
        // count really starts at 1.
        const httplib::Result first = server->client()->Post(
            "/webapp/scorewrite.php", WithCookie(kimCookie),
            Form(ScoreFields(QStringLiteral("kim"), QStringLiteral("KEEP_1"), {QStringLiteral("O")})));
        QCOMPARE(first->status, 200);
    }

    void cleanup() { server.reset(); }

    void brokenMultipartIsRefused_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        // All rows except "no boundary" declare the boundary XyZ.
        const QByteArray type = "multipart/form-data; boundary=XyZ";
        // Lacks the closing --XyZ-- line, so the multipart body never ends.
        const QByteArray unterminated = "--XyZ\r\nContent-Disposition: form-data; name=\"uid\"\r\n\r\nkim";
        // The part has no Content-Disposition header, so it carries no field name.
        const QByteArray noDisposition = "--XyZ\r\nContent-Type: text/plain\r\n\r\nkim\r\n--XyZ--\r\n";
        // The part header runs straight into the content, without the blank line that ends a
        // part's headers.
        const QByteArray noHeaderEnd = "--XyZ\r\nContent-Disposition: form-data; name=\"uid\"kim\r\n--XyZ--\r\n";
        // Each of the five broken bodies goes to the login, score and upload endpoints, giving 15
        // rows.
        for (const char* path : {"/webapp/login.php", "/webapp/scorewrite.php", "/webapp/up.php"}) {
            const QString p = QString::fromLatin1(path);
            // The content type has no boundary parameter, so the body cannot be split into parts.
            QTest::addRow("%s no boundary", path) << p << QByteArray("multipart/form-data") << unterminated;
            QTest::addRow("%s unterminated", path) << p << type << unterminated;
            QTest::addRow("%s part without name", path) << p << type << noDisposition;
            QTest::addRow("%s header never ends", path) << p << type << noHeaderEnd;
            QTest::addRow("%s random bytes", path) << p << type << QByteArray("\x00\xff\xfe garbage \x01", 14);
        }
    }
    void brokenMultipartIsRefused()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        // Passing a raw string with an explicit content type sends the bytes exactly as written,
        // instead of letting httplib build a well-formed multipart body.
        const httplib::Result reply = server->client()->Post(path.toStdString(), WithCookie(kimCookie),
                                                             body.toStdString(), contentType.constData());
        QVERIFY(reply);
        // Any 4xx status passes. On failure, the actual status is printed.
        QVERIFY2(reply->status >= 400 && reply->status < 500, qPrintable(QString::number(reply->status)));
        QVERIFY(!hasSuccessMarker(reply->body));
        verifyStillServing();
    }

    void oversizedBodiesAreRefusedWithAReply_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("login") << "/webapp/login.php";
        QTest::newRow("score record") << "/webapp/scorewrite.php";
        QTest::newRow("registration") << "/Join/join2-2.php";
    }
    void oversizedBodiesAreRefusedWithAReply()
    {
        QFETCH(QString, path);
        httplib::MultipartFormDataItems items =
            Form(ScoreFields(QStringLiteral("kim"), QStringLiteral("BIG_1"), {QStringLiteral("O")}));
        // Appends 2 × 1024 × 1024 = 2,097,152 bytes as an extra field, which is expected to make
        // the server answer 413.
        items.push_back({"padding", std::string(2 * 1024 * 1024, 'a'), {}, {}});
        auto client = server->client();
        const httplib::Result reply = client->Post(path.toStdString(), WithCookie(kimCookie), items);
        QVERIFY(reply);
        QCOMPARE(reply->status, 413);
        QVERIFY(!hasSuccessMarker(reply->body));
        // The same client goes on with a fresh connection.
        QCOMPARE(client->Get("/webapp/ping")->body, std::string("pong"));
        verifyStillServing();
    }

    // A content provider with no declared length makes httplib send the body in chunked transfer
    // encoding, so the server has to read the form without a Content-Length.
    void chunkedFormIsReadLikeAnyOther()
    {
        const httplib::Result reply = server->client()->Post(
            "/webapp/login.php",
            [](size_t offset, httplib::DataSink& sink) {
                if (offset == 0) {
                    // 21 is the exact length of "uid=kim&upwd=pass1234" (7 + 1 + 13). The provider
                    // writes only on the first call and then ends the stream.
                    sink.write("uid=kim&upwd=pass1234", 21);
                }
                sink.done();
                return true;
            },
            "application/x-www-form-urlencoded");
        QVERIFY(reply);
        QCOMPARE(reply->status, 200);
        // find() == 0 means the body starts with "<OK>T,". T is the level given to kim in init.
        QVERIFY(reply->body.find("<OK>T,") == 0);
        verifyStillServing();
    }

    void textOutsideCodePage949IsRefused_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QByteArray>("bytes");
        // Each row puts bytes that cannot be decoded as code page 949 into one field.
        const QByteArray loneLead("\x81", 1);
        const QByteArray badTrail("\xb0\x20", 2);
        const QByteArray utf8 = QStringLiteral("한국어").toUtf8(); // UTF-8 Hangul is not code page 949
        QTest::newRow("login id, lone lead byte") << "/webapp/login.php"
                                                  << "uid" << loneLead;
        QTest::newRow("login password, bad trail byte") << "/webapp/login.php"
                                                        << "upwd" << badTrail;
        QTest::newRow("score title in UTF-8") << "/webapp/scorewrite.php"
                                              << "title" << utf8;
        QTest::newRow("score answer, lone lead byte") << "/webapp/scorewrite.php"
                                                      << "A1" << loneLead;
    }
    void textOutsideCodePage949IsRefused()
    {
        QFETCH(QString, path);
        QFETCH(QString, field);
        QFETCH(QByteArray, bytes);
        // One form carries both the score fields and uid/upwd, so the same items suit either path.
        // The loop then overwrites only the field named by the row.
        httplib::MultipartFormDataItems items =
            Form(ScoreFields(QStringLiteral("kim"), QStringLiteral("CP_1"), {QStringLiteral("O")}));
        items.push_back({"uid", "kim", {}, {}});
        items.push_back({"upwd", "pass1234", {}, {}});
        for (auto& item : items) {
            if (item.name == field.toStdString()) {
                item.content = bytes.toStdString();
            }
        }
        const httplib::Result reply = server->client()->Post(path.toStdString(), WithCookie(kimCookie), items);
        QCOMPARE(reply->status, 400);
        QVERIFY(!hasSuccessMarker(reply->body));
        verifyStillServing();
    }

    void fieldGivenTwiceIsRefused()
    {
        httplib::MultipartFormDataItems items =
            Form(ScoreFields(QStringLiteral("kim"), QStringLiteral("TWICE_1"), {QStringLiteral("O")}));
        // Adds a second userid after the one ScoreFields supplies. The server must refuse the
        // request rather than choose either value.
        items.push_back({"userid", "someoneelse", {}, {}});
        const httplib::Result reply = server->client()->Post("/webapp/scorewrite.php", WithCookie(kimCookie), items);
        QCOMPARE(reply->status, 400);
        verifyStillServing();
    }

    void injectionTextIsStoredAsText_data()
    {
        QTest::addColumn<QString>("text");
        // Each text goes into several stored fields. It must come back unchanged and must not
        // alter other rows or the page markup.
        QTest::newRow("sql quote") << "x'); DELETE FROM users; --";
        QTest::newRow("sql comment") << "1 OR 1=1 /*";
        QTest::newRow("html") << "<script>document.write('x')</script>";
        QTest::newRow("attribute") << "\" onmouseover=\"alert(1)";
        QTest::newRow("percent and underscore") << "100%_\\";
        QTest::newRow("marker forgery") << "<LID>1</LID><OK>T";
    }
    void injectionTextIsStoredAsText()
    {
        QFETCH(QString, text);
        QList<std::pair<QString, QString>> fields =
            ScoreFields(QStringLiteral("kim"), QStringLiteral("INJ_1"), {QStringLiteral("O"), QStringLiteral("X")});
        for (auto& [name, value] : fields) {
            if (name == QLatin1String("title") || name == QLatin1String("subject") ||
                name == QLatin1String("academy") || name == QLatin1String("A1") || name == QLatin1String("SA1") ||
                name == QLatin1String("A2")) {
                value = text;
            }
        }
        const httplib::Result reply =
            server->client()->Post("/webapp/scorewrite.php", WithCookie(kimCookie), Form(fields));
        QCOMPARE(reply->status, 200);
        // The reply body is <LID>id</LID>. Stripping both tags leaves the number, and toLongLong
        // yields 0 for anything non-numeric, which findScore would not find.
        const qint64 id =
            FromCp(reply->body).remove(QStringLiteral("<LID>")).remove(QStringLiteral("</LID>")).toLongLong();
        const std::optional<StoredScore> stored = server->app().store().findScore(id).value();
        QVERIFY(stored);
        // Stored text must equal the input character for character, with no escaping or stripping
        // at storage time.
        QCOMPARE(stored->record.title, text);
        QCOMPARE(stored->record.answers.at(0).answer, text);
        const QString html =
            FromCp(server->client()
                       ->Get(QStringLiteral("/webapp/scoreview.php?uid=kim&id=%1").arg(id).toStdString(),
                             WithCookie(kimCookie))
                       ->body);
        // The view page must show the HTML-escaped form of the text.
        QVERIFY(html.contains(HtmlEscape(text)));
        // Only texts with < or " must differ once escaped, so only for those does the raw text
        // have to be missing from the page.
        if (text.contains(u'<') || text.contains(u'"')) {
            QVERIFY(!html.contains(text));
        }
        QVERIFY(server->app().store().findUser(QStringLiteral("kim")).value().has_value());
        // The baseline score plus this one. Any row whose text had run as a statement would change
        // this count or remove kim.
        QCOMPARE(server->app().store().countScores()->first, 2);
    }

    void unknownPathsGetAPage()
    {
        // Path with .. segments that climb out of /webapp. The server must answer 404 with no file
        // contents in the body.
        const httplib::Result reply = server->client()->Get("/webapp/../../etc/passwd");
        QVERIFY(reply);
        QCOMPARE(reply->status, 404);
        QVERIFY(reply->body.find("root:") == std::string::npos);
        verifyStillServing();
    }
};

QTEST_GUILESS_MAIN(TestWebBadInput)
#include "TestWebBadInput.moc"
