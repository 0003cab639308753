/*
 * Tests for the helpers that build server addresses and read replies. EndpointAddress joins a base
 * and an endpoint name, and QueryValue percent-encodes a value as code page 949 so it stays a
 * single query value. The address helpers pass every value through QueryValue. ServerReply turns
 * reply bytes or a transport error into text, and RecordIdOf reads an id from between markers.
 */
#include "app/Cp949.h"
#include "server/ServerEndpoints.h"
#include "server/ServerReply.h"
#include "server/UrlDecode.h"

#include <QTest>

class TestServerEndpoints : public QObject
{
    Q_OBJECT

private slots:
    void endpointFollowsBaseDirectly()
    {
        const QString base = QStringLiteral("http://school.example/webapp/");
        // The endpoint name follows the base's trailing slash directly, with nothing in between.
        QCOMPARE(EndpointAddress(base, Endpoints::kLogin), QStringLiteral("http://school.example/webapp/login.php"));
        QCOMPARE(EndpointAddress(base, Endpoints::kGradeList),
                 QStringLiteral("http://school.example/webapp/gradelist.php"));
    }

    void queryValue_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("encoded");
        QTest::newRow("letters and digits unchanged") << "Kim2024u01"
                                                      << "Kim2024u01";
        QTest::newRow("unreserved marks unchanged") << "a-b.c_d~e"
                                                    << "a-b.c_d~e";
        QTest::newRow("empty") << ""
                               << "";
        // "&" and "=" are escaped so a user id cannot slip an extra parameter such as id=99 into
        // the query.
        QTest::newRow("parameter injection") << "u01&id=99"
                                             << "u01%26id%3D99";
        QTest::newRow("fragment and blank") << "a b#c"
                                            << "a%20b%23c";
        // Both are escaped because a decoder would read "%" as the start of an escape and "+" as a
        // blank.
        QTest::newRow("percent and plus") << "50%+"
                                          << "50%25%2B";
        QTest::newRow("Korean as code page 949") << QStringLiteral("김") << "%B1%E8";
    }

    void queryValue()
    {
        QFETCH(QString, value);
        QTEST(QueryValue(value), "encoded");
    }

    void queryValueDecodesBack()
    {
        // The id mixes Korean text with every mark QueryValue has to escape, and UrlDecode must
        // return it unchanged.
        const QString id = QStringLiteral("김철수&x=1 %+");
        const Result<QString> decoded = UrlDecode(QueryValue(id));
        QVERIFY(decoded.ok());
        QCOMPARE(decoded.value(), id);
    }

    void addressesEncodeEveryValue()
    {
        const QString base = QStringLiteral("http://h/webapp/");
        QCOMPARE(CatalogueAddress(EndpointAddress(base, Endpoints::kCatalogue), QStringLiteral("u 1")),
                 QStringLiteral("http://h/webapp/splist.php?UIDKEY=u%201"));
        // The "&" and "=" inside the id are escaped, so "17&uid=x" stays one value rather than
        // adding a second uid.
        QCOMPARE(ScoreViewAddress(base, QStringLiteral("u01"), QStringLiteral("17&uid=x")),
                 QStringLiteral("http://h/webapp/scoreview.php?uid=u01&id=17%26uid%3Dx"));
        QCOMPARE(ScoreListAddress(base, QStringLiteral("u01")),
                 QStringLiteral("http://h/webapp/scorelist.php?userid=u01"));
        QCOMPARE(CategoryListAddress(base, QStringLiteral("G7")), QStringLiteral("http://h/webapp/catlist.php?GID=G7"));
    }

    void replyText()
    {
        const ServerReply ok = ServerReply::success(200, Cp949::encode(QStringLiteral("<OK>S,학교")));
        QCOMPARE(ok.text(), QStringLiteral("<OK>S,학교"));
        QCOMPARE(ok.textOrFailure(), QStringLiteral("<OK>S,학교"));
        const ServerReply failed = ServerReply::failure(QStringLiteral("Connection refused"));
        QVERIFY(!failed.ok);
        // A failure's text gets the "<X>" prefix, so it can never carry the OK marker, which the
        // next line checks.
        QCOMPARE(failed.textOrFailure(), QStringLiteral("<X>Connection refused"));
        QVERIFY(!HasMarker(failed.textOrFailure(), ReplyMarkers::kOk));
    }

    void recordId_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("id");
        // RecordIdOf takes the text between the first "<LID>" and the next "</LID>"; if either
        // marker is missing it gives an empty string.
        QTest::newRow("between markers") << "saved<LID>123</LID>"
                                         << "123";
        QTest::newRow("no end marker") << "<LID>123"
                                       << "";
        QTest::newRow("no marker") << "error"
                                   << "";
        QTest::newRow("first pair") << "<LID>1</LID><LID>2</LID>"
                                    << "1";
    }

    void recordId()
    {
        QFETCH(QString, reply);
        QTEST(RecordIdOf(reply), "id");
    }
};

// The tests run under a core application, without widgets.
QTEST_GUILESS_MAIN(TestServerEndpoints)
#include "TestServerEndpoints.moc"
