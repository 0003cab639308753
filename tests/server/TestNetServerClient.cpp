/*
 * Tests ServerClient against LocalHttpServer, which records every request and answers with canned
 * or handler-built responses. The client hands out ServerRequest objects whose finished signal
 * carries a ServerReply, and answerOf waits for that signal. The tests cover multipart form posts
 * with ordered fields encoded as code page 949, and file uploads with progress. They also cover
 * the user agent and referer set per request, query encoding in catalogue addresses, failure
 * replies, the request timeout, and the redirect limit of kMaxRedirects with cookies kept in one
 * shared jar. Finally, they check that aborting a request or destroying the client ends requests
 * silently, and how page cookies are adopted.
 */
#include "LocalHttpServer.h"

#include "app/Cp949.h"
#include "server/ServerClient.h"
#include "server/ServerEndpoints.h"
#include "server/ServerRequest.h"
#include "server/SharedCookieJar.h"
#include "server/UserAgents.h"

#include <QElapsedTimer>
#include <QFile>
#include <QNetworkCookie>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Lets ServerReply be recorded by a QSignalSpy and read back from its QVariant.
Q_DECLARE_METATYPE(ServerReply)

namespace {

// Waits for the request's answer; an empty reply when none came.
ServerReply answerOf(ServerRequest* request, int timeoutMs = 15000)
{
    // The spy is attached only after the request is returned. finished must therefore arrive later
    // through the event loop, even for the missing-file case, or it would be missed here.
    QSignalSpy spy(request, &ServerRequest::finished);
    if (!spy.wait(timeoutMs)) {
        // The "test:" prefix shows that the client never answered, as opposed to answering with a
        // failure.
        return ServerReply::failure(QStringLiteral("test: no finished() signal"));
    }
    return spy.takeFirst().at(0).value<ServerReply>();
}

} // namespace

class TestNetServerClient : public QObject
{
    Q_OBJECT

private slots:
    void formPostSendsFieldsInOrderAsCodePage949()
    {
        LocalHttpServer server;
        QVERIFY(server.isListening());
        // The body is sent encoded as code page 949, and reply.text() has to decode it back to the
        // original string.
        server.answerAlways(CannedResponse::text(Cp949::encode(QStringLiteral("<OK>S,서울고"))));
        ServerClient client;
        const QString address = server.url(QStringLiteral("/webapp/login.php"));
        // Spaces, &, = and a quote check that the multipart values are sent as typed, without URL
        // escaping.
        const FormFields fields{{QStringLiteral("cmd"), QStringLiteral("-")},
                                {QStringLiteral("uid"), QStringLiteral(" 김철수 ")},
                                {QStringLiteral("upwd"), QStringLiteral("p&w=1\"")}};
        const ServerReply reply = answerOf(client.postForm(address, fields, QLatin1String(UserAgents::kLogin)));

        QVERIFY2(reply.ok, qPrintable(reply.error));
        QCOMPARE(reply.httpStatus, 200);
        QCOMPARE(reply.text(), QStringLiteral("<OK>S,서울고"));
        QCOMPARE(server.requests().size(), 1);
        const RecordedRequest& request = server.requests().first();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.target, QByteArray("/webapp/login.php"));
        // The login agent is sent exactly, the referer is the posted address itself, and accept is
        // fixed.
        QCOMPARE(request.header("user-agent"), QByteArray("Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.0; SLCC1"));
        QCOMPARE(request.header("referer"), address.toLatin1());
        QCOMPARE(request.header("accept"), QByteArray("text/html, */*"));
        QVERIFY(request.header("content-type").startsWith("multipart/form-data"));

        // ParseMultipart splits the body using the boundary named in the content-type header.
        const QList<FormPart> parts = ParseMultipart(request.header("content-type"), request.body);
        QCOMPARE(parts.size(), 3);
        QCOMPARE(parts.at(0).name, QByteArray("cmd"));
        QCOMPARE(parts.at(0).body, QByteArray("-"));
        QCOMPARE(parts.at(1).name, QByteArray("uid"));
        // The Korean ID arrives as code page 949 bytes, with its surrounding spaces kept.
        QCOMPARE(parts.at(1).body, QByteArray(" \xB1\xE8\xC3\xB6\xBC\xF6 "));
        QCOMPARE(parts.at(2).name, QByteArray("upwd"));
        QCOMPARE(parts.at(2).body, QByteArray("p&w=1\""));
        for (const FormPart& part : parts) {
            QVERIFY(part.headers.contains("Content-Disposition: form-data; name=\""));
        }
    }

    void filePostSendsFieldsThenTheFileWithProgress()
    {
        LocalHttpServer server;
        QVERIFY(server.isListening());
        server.answerAlways(CannedResponse::text("ok"));
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("pack.QTZ"));
        // Byte n is n mod 251; for example, byte 300 is 49. This checks that the upload's body
        // matches exactly.
        QByteArray content(200000, '\0');
        for (int at = 0; at < content.size(); ++at) {
            content[at] = static_cast<char>(at % 251);
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        ServerClient client;
        // Field name, file name as sent, local path and content type; the file part follows the
        // ordinary fields.
        const FormFile part{QStringLiteral("file1"), QStringLiteral("중간고사.QTZ"), path, "octet/stream"};
        ServerRequest* request =
            client.postForm(server.url(QStringLiteral("/up.php")), {{QStringLiteral("uid"), QStringLiteral("t1")}},
                            QLatin1String(UserAgents::kDefault), part);
        // Upload progress must also come through the event loop, after postForm has returned.
        QSignalSpy progress(request, &ServerRequest::uploadProgress);
        const ServerReply reply = answerOf(request);

        QVERIFY2(reply.ok, qPrintable(reply.error));
        QVERIFY(!progress.isEmpty());
        // In the last progress step, bytes sent equal the total.
        QCOMPARE(progress.constLast().at(0).toLongLong(), progress.constLast().at(1).toLongLong());
        const RecordedRequest& sent = server.requests().first();
        const QList<FormPart> parts = ParseMultipart(sent.header("content-type"), sent.body);
        QCOMPARE(parts.size(), 2);
        QCOMPARE(parts.at(0).name, QByteArray("uid"));
        QCOMPARE(parts.at(0).body, QByteArray("t1"));
        QCOMPARE(parts.at(1).name, QByteArray("file1"));
        // The file name in the part header is encoded as code page 949 too.
        QVERIFY(parts.at(1).headers.contains("filename=\"" + Cp949::encode(QStringLiteral("중간고사.QTZ")) + '"'));
        QVERIFY(parts.at(1).headers.contains("octet/stream"));
        QCOMPARE(parts.at(1).body, content);
    }

    void missingFileFailsWithoutSending()
    {
        LocalHttpServer server;
        ServerClient client;
        // No content type is given here, and the missing path must make the request fail before it
        // is sent.
        const FormFile part{QStringLiteral("file1"), QStringLiteral("x.QTZ"), QStringLiteral("/nonexistent/x.QTZ")};
        const ServerReply reply =
            answerOf(client.postForm(server.url(), {}, QLatin1String(UserAgents::kDefault), part));
        QVERIFY(!reply.ok);
        // The error names the path that could not be read.
        QVERIFY(reply.error.contains(QStringLiteral("/nonexistent/x.QTZ")));
        // A short pause, so any request that had been sent would show up at the server before the
        // check.
        QTest::qWait(50);
        QVERIFY(server.requests().isEmpty());
    }

    void userAgentIsPerRequest()
    {
        LocalHttpServer server;
        ServerClient client;
        // One client sends two requests, each with its own agent.
        QVERIFY(answerOf(client.get(server.url(), QLatin1String(UserAgents::kDefault))).ok);
        QVERIFY(answerOf(client.get(server.url(), QLatin1String(UserAgents::kDownload))).ok);
        QCOMPARE(server.requests().at(0).header("user-agent"), QByteArray(UserAgents::kDefault));
        QCOMPARE(server.requests().at(1).header("user-agent"), QByteArray(UserAgents::kDownload));
        // A GET also sends its own address as the referer.
        QCOMPARE(server.requests().at(1).header("referer"), server.url().toLatin1());
    }

    void queryValuesArriveAsEncoded()
    {
        LocalHttpServer server;
        ServerClient client;
        // CatalogueAddress adds UIDKEY with the ID encoded as code page 949 and percent-escaped;
        // the space, & and = are escaped so they cannot start new parameters.
        const QString address =
            CatalogueAddress(server.url(QStringLiteral("/webapp/splist.php")), QStringLiteral("김 &x=1"));
        QVERIFY(answerOf(client.get(address, QLatin1String(UserAgents::kDefault))).ok);
        QCOMPARE(server.requests().first().target, QByteArray("/webapp/splist.php?UIDKEY=%B1%E8%20%26x%3D1"));
    }

    void failures_data()
    {
        QTest::addColumn<int>("kind");
        // Kind 0 means a refused connection, a positive kind is the HTTP status returned, and -1
        // means an address with no scheme or host.
        QTest::newRow("refused connection") << 0;
        QTest::newRow("server error") << 500;
        QTest::newRow("not found") << 404;
        QTest::newRow("unusable address") << -1;
    }

    void failures()
    {
        QFETCH(int, kind);
        LocalHttpServer server;
        // The body looks like a successful login, so the test shows that a failing status wins
        // over the body.
        server.answerAlways(CannedResponse::text("<OK>S,a,b,c,d,e,f", kind));
        QString address = server.url(QStringLiteral("/webapp/login.php"));
        if (kind == 0) {
            address = QStringLiteral("http://127.0.0.1:%1/webapp/login.php").arg(LocalHttpServer::closedPort());
        } else if (kind < 0) {
            address = QStringLiteral("login.php");
        }
        ServerClient client;
        const ServerReply reply = answerOf(client.postForm(address, {}, QLatin1String(UserAgents::kLogin)));
        QVERIFY(!reply.ok);
        QVERIFY(!reply.error.isEmpty());
        // For a failed reply, textOrFailure gives "<X>" plus the error and never the body, so
        // ParseLoginReply reads it as a failure.
        QVERIFY(reply.textOrFailure().startsWith(QStringLiteral("<X>")));
        QVERIFY(!reply.textOrFailure().contains(QStringLiteral("<OK>")));
    }

    void silentServerTimesOut()
    {
        LocalHttpServer server;
        server.answerAlways(CannedResponse::never());
        ServerClient client;
        // With a one-second limit, the error must mention "1 seconds".
        client.setRequestTimeoutSeconds(1);
        QElapsedTimer clock;
        clock.start();
        const ServerReply reply = answerOf(client.postForm(server.url(), {{QStringLiteral("cmd"), QStringLiteral("-")}},
                                                           QLatin1String(UserAgents::kLogin)));
        QVERIFY(!reply.ok);
        QVERIFY2(reply.error.contains(QStringLiteral("1 seconds")), qPrintable(reply.error));
        // 900 ms rather than 1000 leaves room for timer slack.
        QVERIFY(clock.elapsed() >= 900);
        // The timed-out request is sent once and not retried.
        QCOMPARE(server.requests().size(), 1);
    }

    void redirectsKeepCookiesInOneJar()
    {
        LocalHttpServer server;
        server.setHandler([](const RecordedRequest& request) {
            if (request.target == "/start") {
                // The cookie set on the redirect response must be stored and sent on to /next.
                CannedResponse response = CannedResponse::redirect("/next");
                response.headers.append(std::pair<QByteArray, QByteArray>("Set-Cookie", "PHPSESSID=abc123; path=/"));
                return response;
            }
            return CannedResponse::text("done:" + request.target);
        });
        ServerClient client;
        const ServerReply reply = answerOf(client.get(server.url(QStringLiteral("/start")), QStringLiteral("ua")));
        QVERIFY2(reply.ok, qPrintable(reply.error));
        QCOMPARE(reply.body, QByteArray("done:/next"));
        QCOMPARE(server.requests().size(), 2);
        QCOMPARE(server.requests().at(1).header("cookie"), QByteArray("PHPSESSID=abc123"));

        // Every later request of the client, posts included, carries the session.
        QVERIFY(answerOf(client.postForm(server.url(QStringLiteral("/score")), {}, QStringLiteral("ua"))).ok);
        QCOMPARE(server.requests().at(2).header("cookie"), QByteArray("PHPSESSID=abc123"));
        // The same cookie from later responses does not pile up; the jar holds just one.
        QCOMPARE(client.cookieJar()->cookies().size(), 1);
    }

    void redirectsStopAfterFifteen()
    {
        LocalHttpServer server;
        server.setHandler([](const RecordedRequest& request) {
            // "/N" redirects to "/N+1" without end, so only the client's limit stops the chain.
            const int hop = request.target.mid(1).toInt();
            return CannedResponse::redirect("/" + QByteArray::number(hop + 1));
        });
        ServerClient client;
        const ServerReply reply = answerOf(client.get(server.url(QStringLiteral("/0")), QStringLiteral("ua")));
        QVERIFY(!reply.ok);
        // The original address and fifteen redirects; a retry on a closed connection may repeat one.
        QSet<QByteArray> targets;
        for (const RecordedRequest& request : server.requests()) {
            targets.insert(request.target);
        }
        // With kMaxRedirects at fifteen, /0 through /15 give sixteen distinct targets.
        QCOMPARE(targets.size(), 1 + ServerClient::kMaxRedirects);
        QVERIFY(targets.contains("/15"));
    }

    void fifteenRedirectsAreFollowed()
    {
        LocalHttpServer server;
        server.setHandler([](const RecordedRequest& request) {
            const int hop = request.target.mid(1).toInt();
            // /0 to /15 takes exactly fifteen redirects before /15 answers, so reaching the limit
            // still succeeds.
            return hop < 15 ? CannedResponse::redirect("/" + QByteArray::number(hop + 1)) : CannedResponse::text("end");
        });
        ServerClient client;
        const ServerReply reply = answerOf(client.get(server.url(QStringLiteral("/0")), QStringLiteral("ua")));
        QVERIFY2(reply.ok, qPrintable(reply.error));
        QCOMPARE(reply.body, QByteArray("end"));
    }

    void abortedRequestNeverAnswers()
    {
        LocalHttpServer server;
        server.answerAlways(CannedResponse::never());
        ServerClient client;
        // QPointer turns null once the request object is deleted.
        QPointer<ServerRequest> request = client.get(server.url(), QStringLiteral("ua"));
        QSignalSpy spy(request.data(), &ServerRequest::finished);
        QTRY_COMPARE(server.requests().size(), 1);
        // Abort deletes the request later and never emits finished.
        request->abort();
        QTRY_VERIFY(request.isNull());
        QCOMPARE(spy.size(), 0);
    }

    void clientEndsWithRequestsRunning()
    {
        LocalHttpServer server;
        server.answerAlways(CannedResponse::never());
        auto client = std::make_unique<ServerClient>();
        QPointer<ServerRequest> request =
            client->postForm(server.url(), {{QStringLiteral("a"), QStringLiteral("b")}}, QStringLiteral("ua"));
        QSignalSpy spy(request.data(), &ServerRequest::finished);
        QTRY_COMPARE(server.requests().size(), 1);
        // Destroying the client deletes its running requests at once; the null check has no wait.
        client.reset();
        QVERIFY(request.isNull());
        QCOMPARE(spy.size(), 0);
    }

    void cookiesFromPagesJoinTheJar()
    {
        ServerClient client;
        SharedCookieJar* jar = client.cookieJar();
        QSignalSpy announced(jar, &SharedCookieJar::cookiesChanged);
        QNetworkCookie cookie("PHPSESSID", "fromPage");
        cookie.setDomain(QStringLiteral("127.0.0.1"));
        cookie.setPath(QStringLiteral("/"));
        // adoptCookie adds the cookie without emitting cookiesChanged, and forgetCookie removes it
        // again.
        jar->adoptCookie(cookie);
        QCOMPARE(jar->cookies().size(), 1);
        QCOMPARE(announced.size(), 0);
        jar->forgetCookie(cookie);
        QCOMPARE(jar->cookies().size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestNetServerClient)
#include "TestNetServerClient.moc"
