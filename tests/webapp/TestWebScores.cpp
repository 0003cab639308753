/*
 * Tests score submission, the report card page and the history page of the web app against a
 * running test server, once per backend row. Each init seeds two students and a teacher in group
 * g1, plus a teacher in g2, and logs kim in so that kimCookie is ready before any test runs.
 * Submissions are form posts built by ScoreFields and sent through post. postAndTakeId reduces a
 * reply to the stored record id. Tests then check the store directly, or fetch the pages with a
 * chosen viewer's cookie to see what is shown or refused.
 */
#include "WebTestKit.h"

#include "server/ServerReply.h"

#include <QRegularExpression>
#include <QTest>

#include <algorithm>

using namespace webapp;
using webtest::Cp;
using webtest::Form;
using webtest::FromCp;
using webtest::ScoreFields;
using webtest::TestServer;
using webtest::WithCookie;

namespace {

// The first 32 characters are the exam part of the guid, which
// acknowledgedRecordIsStoredWithItsLines expects as examGuid, and the part after '_' follows them.
const QString kGuid = QStringLiteral("0123456789ABCDEF0123456789ABCDEF_20240305100203");

} // namespace

// Every slot gets a fresh server from init and loses it in cleanup, so record counts start at zero
// in each test.
class TestWebScores : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestServer> server;
    // This is kim's session cookie from init. refusedRecordsGetNoIdAndStoreNothing switches to
    // another cookie by row.
    std::string kimCookie;

    httplib::Result post(const std::string& cookie, const QList<std::pair<QString, QString>>& fields)
    {
        return server->client()->Post("/webapp/scorewrite.php", WithCookie(cookie), Form(fields));
    }

    // Returns -1 when there is no reply, when the status is not 200, or when the body is anything
    // but <LID>digits</LID>. Tests therefore check for an id above zero, not only for success.
    qint64 postAndTakeId(const std::string& cookie, const QList<std::pair<QString, QString>>& fields)
    {
        const httplib::Result reply = post(cookie, fields);
        if (!reply || reply->status != 200) {
            return -1;
        }
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("^<LID>(\\d+)</LID>$")).match(FromCp(reply->body));
        return match.hasMatch() ? match.captured(1).toLongLong() : -1;
    }

private slots:
    // Runs each slot once per backend row, and init skips the slot when that backend cannot be
    // started.
    void initTestCase_data() { webtest::AddBackendRows(); }

    void init()
    {
        QString why;
        server = webtest::StartOnCurrentBackend(&why);
        if (!server) {
            QSKIP(qPrintable(why));
        }
        server->addUser(QStringLiteral("kim"), QStringLiteral("pass1234"), QStringLiteral("M"), QStringLiteral("g1"),
                        QStringLiteral("김학생"));
        server->addUser(QStringLiteral("lee"), QStringLiteral("pass1234"), QStringLiteral("M"), QStringLiteral("g1"));
        server->addUser(QStringLiteral("teach"), QStringLiteral("pass1234"), QStringLiteral("T"), QStringLiteral("g1"));
        server->addUser(QStringLiteral("far"), QStringLiteral("pass1234"), QStringLiteral("T"), QStringLiteral("g2"));
        // Logging in during init means every test can post as kim at once. An empty cookie fails
        // here, before any test code runs.
        kimCookie = server->login(QStringLiteral("kim"), QStringLiteral("pass1234"));
        QVERIFY(!kimCookie.empty());
    }

    void cleanup() { server.reset(); }

    void acknowledgedRecordIsStoredWithItsLines()
    {
        const httplib::Result reply =
            post(kimCookie, ScoreFields(QStringLiteral("kim"), kGuid,
                                        {QStringLiteral("O"), QStringLiteral("X"), QStringLiteral("O")}));
        QCOMPARE(reply->status, 200);
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("^<LID>(\\d+)</LID>$")).match(FromCp(reply->body));
        QVERIFY2(match.hasMatch(), reply->body.c_str());
        // RecordIdOf is the client's reader for this reply and must pull out the same digits as
        // the regular expression above.
        QCOMPARE(RecordIdOf(FromCp(reply->body)), match.captured(1)); // as the client reads it
        const std::optional<StoredScore> stored =
            server->app().store().findScore(match.captured(1).toLongLong()).value();
        QVERIFY(stored);
        QCOMPARE(stored->record.userId, QStringLiteral("kim"));
        QCOMPARE(stored->record.guid, kGuid);
        // The exam guid is stored as the first 32 characters of the record guid, without the '_'
        // and the part after it.
        QCOMPARE(stored->record.examGuid, kGuid.left(32));
        // Two of three marks are O, and 2 / 3 gives 66 when truncated to a whole percent, so 66 is
        // stored. The row "percentage not matching" shows that 67 is refused.
        QCOMPARE(stored->record.avrg, 66);
        QCOMPARE(stored->record.answers.size(), 3);
        // The second answer line keeps its own key and its X mark, so lines are stored in order
        // and not merged.
        QCOMPARE(stored->record.answers.at(1).key, QStringLiteral("2"));
        QCOMPARE(stored->record.answers.at(1).mark, QStringLiteral("X"));
    }

    void fieldsMayComeInAnyOrder()
    {
        QList<std::pair<QString, QString>> fields =
            ScoreFields(QStringLiteral("kim"), kGuid, {QStringLiteral("O"), QStringLiteral("O")});
        // Reversing the whole list puts every field in the opposite order, and the server must
        // still accept it.
        std::reverse(fields.begin(), fields.end());
        QVERIFY(postAndTakeId(kimCookie, fields) > 0);
    }

    void retriesOfOneGuidLandOnce()
    {
        // The same fields, with the same user and guid, are posted three times: twice on kim's
        // current session and once on a new login.
        const auto fields = ScoreFields(QStringLiteral("kim"), kGuid, {QStringLiteral("O")});
        const qint64 first = postAndTakeId(kimCookie, fields);
        QVERIFY(first > 0);
        // A repeat post gets the existing record's id back, not a new record and not an error.
        QCOMPARE(postAndTakeId(kimCookie, fields), first);
        QCOMPARE(postAndTakeId(server->login(QStringLiteral("kim"), QStringLiteral("pass1234")), fields), first);
        // countScores returns a pair. first is the number of score records, and after three posts
        // of one guid it is 1.
        QCOMPARE(server->app().store().countScores()->first, 1);
        // Another student's record with the same guid is another record.
        const qint64 other = postAndTakeId(server->login(QStringLiteral("lee"), QStringLiteral("pass1234")),
                                           ScoreFields(QStringLiteral("lee"), kGuid, {QStringLiteral("O")}));
        // Records are unique per user and guid, not per guid alone, so lee's post with the same
        // guid makes a second record.
        QVERIFY(other > 0 && other != first);
        QCOMPARE(server->app().store().countScores()->first, 2);
    }

    // The field column names a form field to change or, with "-", to remove. The session rows
    // leave field empty, which matches no field, so their form is still valid and only the cookie
    // differs.
    void refusedRecordsGetNoIdAndStoreNothing_data()
    {
        QTest::addColumn<QString>("field"); // the field to change; "-" removes it
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("session"); // "kim", "none", "stale"
        QTest::addColumn<int>("status");
        QTest::newRow("no session") << ""
                                    << ""
                                    << "none" << 403;
        QTest::newRow("unknown session") << ""
                                         << ""
                                         << "stale" << 403;
        QTest::newRow("userid of another student") << "userid"
                                                   << "lee"
                                                   << "kim" << 403;
        QTest::newRow("missing guid") << "guid"
                                      << "-"
                                      << "kim" << 400;
        QTest::newRow("missing qtotal") << "qtotal"
                                        << "-"
                                        << "kim" << 400;
        QTest::newRow("missing an answer line") << "A2"
                                                << "-"
                                                << "kim" << 400;
        QTest::newRow("empty guid") << "guid"
                                    << ""
                                    << "kim" << 400;
        QTest::newRow("guid with a quote") << "guid"
                                           << "x'; DROP TABLE score_records; --"
                                           << "kim" << 400;
        QTest::newRow("percentage not matching") << "avrg"
                                                 << "67"
                                                 << "kim" << 400;
        QTest::newRow("negative count") << "ca"
                                        << "-1"
                                        << "kim" << 400;
        QTest::newRow("counts not adding up") << "na"
                                              << "2"
                                              << "kim" << 400;
        QTest::newRow("no questions") << "qtotal"
                                      << "0"
                                      << "kim" << 400;
        QTest::newRow("too many questions") << "qtotal"
                                            << "100000"
                                            << "kim" << 400;
        QTest::newRow("qmaxno differs") << "qmaxno"
                                        << "4"
                                        << "kim" << 400;
        QTest::newRow("mark neither O nor X") << "OX1"
                                              << "o"
                                              << "kim" << 400;
        QTest::newRow("type not a digit") << "Q1"
                                          << "S"
                                          << "kim" << 400;
        // Changing the third mark from O to X leaves one O, while the other fields still count
        // two, so the row named here expects the mismatch to be refused.
        QTest::newRow("ca not counting the O marks") << "OX3"
                                                     << "X"
                                                     << "kim" << 400;
        QTest::newRow("start time unreadable") << "st"
                                               << "2024/03/05 09:00"
                                               << "kim" << 400;
        QTest::newRow("control character in title") << "title"
                                                    << "a\x01"
                                                       "b"
                                                    << "kim" << 400;
    }
    void refusedRecordsGetNoIdAndStoreNothing()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, session);
        QFETCH(int, status);
        QList<std::pair<QString, QString>> fields =
            ScoreFields(QStringLiteral("kim"), kGuid, {QStringLiteral("O"), QStringLiteral("X"), QStringLiteral("O")});
        // Only the first field with that name is changed or removed. The loop stops right after,
        // so removeAt never shifts an index the loop still uses.
        for (qsizetype i = 0; i < fields.size(); ++i) {
            if (fields[i].first == field) {
                if (value == QLatin1String("-")) {
                    fields.removeAt(i);
                } else {
                    fields[i].second = value;
                }
                break;
            }
        }
        // The stale row sends a well-formed cookie of 64 hex characters that was never issued, and
        // the none row sends an empty string.
        const std::string cookie = session == QLatin1String("kim")     ? kimCookie
                                   : session == QLatin1String("stale") ? "ZELTAR_SESSION=" + std::string(64, 'a')
                                                                       : std::string();
        const httplib::Result reply = post(cookie, fields);
        QVERIFY(reply);
        QCOMPARE(reply->status, status);
        // A refused post must carry no record id in its body.
        QVERIFY(reply->body.find("<LID>") == std::string::npos);
        // No record at all may be stored, which rules out a partial write as well as a full one.
        QCOMPARE(server->app().store().countScores()->first, 0);
    }

    void reportCardShowsTheRecord()
    {
        QList<std::pair<QString, QString>> fields =
            ScoreFields(QStringLiteral("kim"), kGuid, {QStringLiteral("O"), QStringLiteral("X"), QStringLiteral("O")},
                        QStringLiteral("<script>alert(1)</script> 중간고사"));
        for (auto& [name, value] : fields) {
            if (name == QLatin1String("A2")) {
                value = QStringLiteral("\"><img src=x>");
            }
        }
        const qint64 id = postAndTakeId(kimCookie, fields);
        QVERIFY(id > 0);
        const httplib::Result page = server->client()->Get(
            QStringLiteral("/webapp/scoreview.php?uid=kim&id=%1").arg(id).toStdString(), WithCookie(kimCookie));
        QCOMPARE(page->status, 200);
        const QString html = FromCp(page->body);
        QVERIFY(html.contains(QStringLiteral("&lt;script&gt;alert(1)&lt;/script&gt; 중간고사")));
        QVERIFY(!html.contains(QLatin1String("<script>")));
        QVERIFY(!html.contains(QLatin1String("<img")));
        // The subject, the time taken and the score are not set here, so they come from
        // ScoreFields. A score of 66 matches the two O marks out of three.
        QVERIFY(html.contains(QStringLiteral("영어")));     // subject
        QVERIFY(html.contains(QStringLiteral("01:02:03"))); // time taken
        QVERIFY(html.contains(QStringLiteral("66점")));
        // One cell per answer line: the O, X, O marks give two cells with class o and one with
        // class x.
        QCOMPARE(html.count(QStringLiteral("class=\"o\">O<")), 2);
        QCOMPARE(html.count(QStringLiteral("class=\"x\">X<")), 1);
    }

    // Rows give a viewer, a path and the expected status. The viewer is logged in with pass1234,
    // or no cookie is sent when the viewer is empty. kim's owner, kim's teacher in g1 and no one
    // else may see kim's pages.
    void reportPagesAreForTheOwnerAndTheirTeacher_data()
    {
        QTest::addColumn<QString>("viewer"); // "" for no session
        QTest::addColumn<QString>("path");   // %1 is the record id of kim's record
        QTest::addColumn<int>("status");
        QTest::newRow("owner's card") << "kim"
                                      << "/webapp/scoreview.php?uid=kim&id=%1" << 200;
        QTest::newRow("card without session") << ""
                                              << "/webapp/scoreview.php?uid=kim&id=%1" << 403;
        QTest::newRow("card of a classmate") << "lee"
                                             << "/webapp/scoreview.php?uid=kim&id=%1" << 403;
        // lee asking for kim's record under lee's own id gets 404, not 403, because no record with
        // that id belongs to lee.
        QTest::newRow("someone's record under one's own id") << "lee"
                                                             << "/webapp/scoreview.php?uid=lee&id=%1" << 404;
        QTest::newRow("teacher of the group") << "teach"
                                              << "/webapp/scoreview.php?uid=kim&id=%1" << 200;
        QTest::newRow("teacher of another group") << "far"
                                                  << "/webapp/scoreview.php?uid=kim&id=%1" << 403;
        QTest::newRow("missing record") << "kim"
                                        << "/webapp/scoreview.php?uid=kim&id=999999" << 404;
        // An id that is not a number, or is negative, is answered like a missing record, with 404.
        QTest::newRow("id not a number") << "kim"
                                         << "/webapp/scoreview.php?uid=kim&id=abc" << 404;
        QTest::newRow("negative id") << "kim"
                                     << "/webapp/scoreview.php?uid=kim&id=-5" << 404;
        QTest::newRow("history of the owner") << "kim"
                                              << "/webapp/scorelist.php?userid=kim" << 200;
        QTest::newRow("history without session") << ""
                                                 << "/webapp/scorelist.php?userid=kim" << 403;
        QTest::newRow("history of a classmate") << "lee"
                                                << "/webapp/scorelist.php?userid=kim" << 403;
        QTest::newRow("history seen by the teacher") << "teach"
                                                     << "/webapp/scorelist.php?userid=kim" << 200;
    }
    void reportPagesAreForTheOwnerAndTheirTeacher()
    {
        QFETCH(QString, viewer);
        QFETCH(QString, path);
        QFETCH(int, status);
        // A fresh record for kim is posted in every row, and the rows with %1 in the path then
        // refer to its id.
        const qint64 id = postAndTakeId(kimCookie, ScoreFields(QStringLiteral("kim"), kGuid, {QStringLiteral("O")}));
        QVERIFY(id > 0);
        const std::string cookie = viewer.isEmpty() ? std::string() : server->login(viewer, QStringLiteral("pass1234"));
        const httplib::Result page = server->client()->Get(
            (path.contains(QLatin1String("%1")) ? path.arg(id) : path).toStdString(), WithCookie(cookie));
        QCOMPARE(page->status, status);
        // Refused pages must not contain the record's title text, so the body is checked as well
        // as the status.
        QCOMPARE(FromCp(page->body).contains(QStringLiteral("중간고사")), status == 200);
    }

    void historyListsRecordsNewestFirstWithLinks()
    {
        const qint64 first = postAndTakeId(kimCookie, ScoreFields(QStringLiteral("kim"), QStringLiteral("AAA_1"),
                                                                  {QStringLiteral("O")}, QStringLiteral("첫 시험")));
        const qint64 second = postAndTakeId(kimCookie, ScoreFields(QStringLiteral("kim"), QStringLiteral("BBB_2"),
                                                                   {QStringLiteral("X")}, QStringLiteral("둘째 시험")));
        // Ids grow with each insert, which lets the test tell which record is newer.
        QVERIFY(first > 0 && second > first);
        const QString html =
            FromCp(server->client()->Get("/webapp/scorelist.php?userid=kim", WithCookie(kimCookie))->body);
        // Links are HTML-escaped, so the '&' in the query appears as &amp; inside the href.
        const qsizetype newer = html.indexOf(QStringLiteral("scoreview.php?uid=kim&amp;id=%1\"").arg(second));
        const qsizetype older = html.indexOf(QStringLiteral("scoreview.php?uid=kim&amp;id=%1\"").arg(first));
        // The newer record's link comes first, and newer above 0 also shows that the link was
        // found at all.
        QVERIFY(newer > 0 && older > newer);
        // The titles must follow the same order as the links, newest first.
        QVERIFY(html.indexOf(QStringLiteral("둘째 시험")) < html.indexOf(QStringLiteral("첫 시험")));
    }
};

// Builds a main() that needs no GUI application, so the tests run headless.
QTEST_GUILESS_MAIN(TestWebScores)
#include "TestWebScores.moc"
