/*
 * Runs the teacher page (teacher.php) end to end over HTTP against a real TestServer, once per
 * backend row from the global test data. Each test function gets a fresh server from init(),
 * seeded with four accounts: a teacher "teach" in group g1, a user "far" in group g2, a waiting
 * "newbie" whose display name holds HTML markup, and a student "kim" in g1. The functions check,
 * in turn, sign-in through the page itself, approving a waiting student with a CSRF form token,
 * the refusals around approval, and the per-exam report built from posted score records.
 */
#include "WebTestKit.h"

#include <QRegularExpression>
#include <QTest>

using namespace webapp;
using webtest::Cp;
using webtest::Form;
using webtest::FromCp;
using webtest::ScoreFields;
using webtest::TestServer;
using webtest::WithCookie;

namespace {

// Pulls the hex value of the hidden csrf field out of a rendered page, taking the first match;
// yields an empty string when the page has no such field, which callers treat as a failure.
QString csrfOf(const QString& html)
{
    return QRegularExpression(QStringLiteral("name=\"csrf\" value=\"([0-9a-f]+)\"")).match(html).captured(1);
}

} // namespace

class TestWebTeacher : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestServer> server;
    // The Cookie header value ("name=value") of the teacher's session, set fresh by init() for
    // every test function.
    std::string teacherCookie;

    // Posts a multipart form to the teacher page; an empty cookie string sends the request with no
    // session.
    httplib::Result postForm(const std::string& cookie, const QList<std::pair<QString, QString>>& fields)
    {
        return server->client()->Post("/webapp/teacher.php", WithCookie(cookie), Form(fields));
    }

    // Fetches the teacher page's HTML as the given session sees it, decoded from code page 949.
    QString homePage(const std::string& cookie)
    {
        return FromCp(server->client()->Get("/webapp/teacher.php", WithCookie(cookie))->body);
    }

private slots:
    void initTestCase_data() { webtest::AddBackendRows(); }

    void init()
    {
        QString why;
        // Fails when the current backend is unavailable, such as PostgreSQL with no configured
        // address; the test is then skipped rather than failed.
        server = webtest::StartOnCurrentBackend(&why);
        if (!server) {
            QSKIP(qPrintable(why));
        }
        server->addUser(QStringLiteral("teach"), QStringLiteral("pass1234"), QStringLiteral("T"), QStringLiteral("g1"),
                        QStringLiteral("박선생"));
        // Gets no display name, so the default name applies; the group-results test relies on this
        // user seeing only g2's students.
        server->addUser(QStringLiteral("far"), QStringLiteral("pass1234"), QStringLiteral("W"), QStringLiteral("g2"));
        // The markup in this name lets teacherApprovesAWaitingStudent check that names are
        // HTML-escaped on the page.
        server->addUser(QStringLiteral("newbie"), QStringLiteral("pass1234"), QStringLiteral("X"), QStringLiteral("g1"),
                        QStringLiteral("<b>신입</b>"));
        server->addUser(QStringLiteral("kim"), QStringLiteral("pass1234"), QStringLiteral("M"), QStringLiteral("g1"));
        teacherCookie = server->login(QStringLiteral("teach"), QStringLiteral("pass1234"));
        QVERIFY(!teacherCookie.empty());
    }

    void cleanup() { server.reset(); }

    void signInThroughThePage()
    {
        // With no cookie the page must serve its sign-in form, recognised here by the password
        // field.
        const httplib::Result form = server->client()->Get("/webapp/teacher.php");
        QCOMPARE(form->status, 200);
        QVERIFY(FromCp(form->body).contains(QLatin1String("name=\"upwd\"")));
        const httplib::Result student = postForm({}, {{QStringLiteral("action"), QStringLiteral("signin")},
                                                      {QStringLiteral("uid"), QStringLiteral("kim")},
                                                      {QStringLiteral("upwd"), QStringLiteral("pass1234")}});
        // A valid student password is still refused, and no session cookie may be issued for it.
        QCOMPARE(student->status, 403);
        QVERIFY(!student->has_header("Set-Cookie"));
        const httplib::Result teacher = postForm({}, {{QStringLiteral("action"), QStringLiteral("signin")},
                                                      {QStringLiteral("uid"), QStringLiteral("teach")},
                                                      {QStringLiteral("upwd"), QStringLiteral("pass1234")}});
        QCOMPARE(teacher->status, 303);
        const std::string cookie = teacher->get_header_value("Set-Cookie");
        QVERIFY(cookie.find("HttpOnly") != std::string::npos);
        // Keeps only the "name=value" part before the first ';', dropping attributes such as
        // HttpOnly, so it can be sent back as a Cookie header.
        QVERIFY(homePage(cookie.substr(0, cookie.find(';'))).contains(QStringLiteral("박선생")));
        // A student's session does not open the page.
        const std::string kim = server->login(QStringLiteral("kim"), QStringLiteral("pass1234"));
        QCOMPARE(server->client()->Get("/webapp/teacher.php", WithCookie(kim))->status, 403);
    }

    void teacherApprovesAWaitingStudent()
    {
        const QString page = homePage(teacherCookie);
        // The name appears escaped and never as raw markup, so a display name cannot inject HTML
        // into the teacher's page.
        QVERIFY(page.contains(QStringLiteral("&lt;b&gt;신입&lt;/b&gt;")));
        QVERIFY(!page.contains(QStringLiteral("<b>신입")));
        const QString csrf = csrfOf(page);
        QVERIFY(!csrf.isEmpty());
        const httplib::Result approved = postForm(teacherCookie, {{QStringLiteral("action"), QStringLiteral("approve")},
                                                                  {QStringLiteral("uid"), QStringLiteral("newbie")},
                                                                  {QStringLiteral("csrf"), csrf}});
        QCOMPARE(approved->status, 303);
        // Approval moves newbie from level X to M, and the following login shows the account can
        // now sign in.
        QCOMPARE(server->app().store().findUser(QStringLiteral("newbie")).value()->level, QStringLiteral("M"));
        QVERIFY(!server->login(QStringLiteral("newbie"), QStringLiteral("pass1234")).empty());
    }

    // Every row must leave both accounts unchanged. Requests that fail at the session or token
    // stage get a 403; requests that pass those checks but are not allowed get a 200 page carrying
    // an error.
    void approvalRefusals_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("student");
        QTest::addColumn<QString>("csrf"); // "good", "none", "bad"
        QTest::addColumn<int>("status");
        QTest::newRow("no form token") << "teach"
                                       << "newbie"
                                       << "none" << 403;
        QTest::newRow("forged form token") << "teach"
                                           << "newbie"
                                           << "bad" << 403;
        QTest::newRow("no session") << ""
                                    << "newbie"
                                    << "good" << 403;
        QTest::newRow("a student's session") << "kim"
                                             << "newbie"
                                             << "good" << 403;
        QTest::newRow("teacher of another group") << "far"
                                                  << "newbie"
                                                  << "good" << 200;
        QTest::newRow("already approved") << "teach"
                                          << "kim"
                                          << "good" << 200;
    }
    void approvalRefusals()
    {
        QFETCH(QString, who);
        QFETCH(QString, student);
        QFETCH(QString, csrf);
        QFETCH(int, status);
        // For the "no session" row the cookie stays empty, so the token below is derived from an
        // empty session value.
        const std::string cookie = who.isEmpty() ? std::string() : server->login(who, QStringLiteral("pass1234"));
        // The token the session's own pages would carry.
        QString token = SessionService::formToken(QString::fromStdString(cookie).section(u'=', 1));
        if (csrf == QLatin1String("bad")) {
            // A well-formed token of the right length that does not belong to the session.
            token = QString(32, u'0');
        } else if (csrf == QLatin1String("none")) {
            token.clear();
        }
        const httplib::Result reply = postForm(cookie, {{QStringLiteral("action"), QStringLiteral("approve")},
                                                        {QStringLiteral("uid"), student},
                                                        {QStringLiteral("csrf"), token}});
        QCOMPARE(reply->status, status);
        if (status == 200) {
            QVERIFY(FromCp(reply->body).contains(QLatin1String("class=\"error\"")));
        }
        // Checked after every row: a refused approval must not have changed either account's
        // level.
        QCOMPARE(server->app().store().findUser(QStringLiteral("newbie")).value()->level, QStringLiteral("X"));
        QCOMPARE(server->app().store().findUser(QStringLiteral("kim")).value()->level, QStringLiteral("M"));
    }

    void groupResultsShowLatestScoresAndQuestionShares()
    {
        server->addUser(QStringLiteral("lee"), QStringLiteral("pass1234"), QStringLiteral("M"), QStringLiteral("g1"),
                        QStringLiteral("이학생"));
        server->addUser(QStringLiteral("choi"), QStringLiteral("pass1234"), QStringLiteral("M"), QStringLiteral("g1"),
                        QStringLiteral("최학생"));
        server->addUser(QStringLiteral("out"), QStringLiteral("pass1234"), QStringLiteral("M"), QStringLiteral("g2"));
        // Each post below adds "_" and a distinct suffix to this exam id, yet the report is
        // requested with the bare id and must gather all of them.
        const QString exam = QStringLiteral("EXAMGUID0000000000000000000000AA");
        const struct
        {
            const char* user;
            const char* when;
            QStringList marks;
        } posts[] = {{"kim", "1", {"O", "O", "X"}},
                     {"lee", "2", {"O", "X", "X"}},
                     {"choi", "3", {"O", "X", "O"}},
                     {"kim", "4", {"O", "O", "O"}},  // a retake: the latest attempt speaks for kim
                     {"out", "5", {"X", "X", "X"}}}; // another group: not counted
        for (const auto& post : posts) {
            const QString user = QLatin1String(post.user);
            const httplib::Result reply = server->client()->Post(
                "/webapp/scorewrite.php", WithCookie(server->login(user, QStringLiteral("pass1234"))),
                Form(
                    ScoreFields(user, exam + u'_' + QLatin1String(post.when), post.marks, QStringLiteral("단원평가"))));
            QCOMPARE(reply->status, 200);
        }
        // The exam's title has to be listed on the teacher's home page once scores exist.
        const QString home = homePage(teacherCookie);
        QVERIFY(home.contains(QStringLiteral("단원평가")));
        const httplib::Result report =
            server->client()->Get(("/webapp/teacher.php?exam=" + exam).toStdString(), WithCookie(teacherCookie));
        QCOMPARE(report->status, 200);
        const QString html = FromCp(report->body);
        // Three students are counted: kim's two posts count once, and "out" from g2 is left out.
        QVERIFY(html.contains(QStringLiteral("학생 3명")));
        QVERIFY(html.contains(QStringLiteral("이학생")));
        QVERIFY(!html.contains(QLatin1String(">out<")));
        // Question 2 was right for kim only (1 of 3): the one everyone missed, marked low.
        QVERIFY(html.contains(QStringLiteral("<tr><td class=\"num\">1</td><td class=\"num\">3</td><td "
                                             "class=\"num\">3</td><td class=\"num\">100%</td></tr>")));
        QVERIFY(html.contains(QStringLiteral("<tr class=\"low\"><td class=\"num\">2</td><td class=\"num\">1</td><td "
                                             "class=\"num\">3</td><td class=\"num\">33%</td></tr>")));
        // With the latest attempts (kim OOO, lee OXX, choi OXO), question 3 was right for kim and
        // choi, 2 of 3. That shows as 66%, so the percentage is truncated, not rounded to 67%.
        QVERIFY(html.contains(QStringLiteral("<tr><td class=\"num\">3</td><td class=\"num\">2</td><td "
                                             "class=\"num\">3</td><td class=\"num\">66%</td></tr>")));
        QVERIFY(html.contains(QStringLiteral("많이 틀린 문항:</b> 2번(33%)")));
        // The teacher of another group sees only that group's student.
        const QString far =
            FromCp(server->client()
                       ->Get(("/webapp/teacher.php?exam=" + exam).toStdString(),
                             WithCookie(server->login(QStringLiteral("far"), QStringLiteral("pass1234"))))
                       ->body);
        QVERIFY(far.contains(QStringLiteral("학생 1명")));
        QVERIFY(!far.contains(QStringLiteral("이학생")));
        // An exam id with no records gives 404, not an empty report.
        QCOMPARE(server->client()->Get("/webapp/teacher.php?exam=NOSUCHEXAM", WithCookie(teacherCookie))->status, 404);
    }
};

QTEST_GUILESS_MAIN(TestWebTeacher)
#include "TestWebTeacher.moc"
