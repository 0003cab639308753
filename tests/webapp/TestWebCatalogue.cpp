/*
 * Tests the package catalogue. Teachers upload packages through up.php, and students list them on
 * splist.php and fetch them through the download.php links on that page. Category and grade lists
 * are served as bar-separated text. init starts a server per backend with a 512 KiB package limit,
 * adds a teacher and a student in group g1 plus a teacher in g2, and logs in the first two.
 * uploadForm builds the multipart upload, and packageLinks pulls download links out of catalogue
 * HTML, so tests follow the same addresses a user would. Tests cover listing, paging, search,
 * access rules, refusals leaving no files, replacement by guid and concurrent uploads.
 */
#include "WebTestKit.h"

#include "server/UrlDecode.h"

#include <QRegularExpression>
#include <QTest>

#include <thread>

using namespace webapp;
using webtest::Cp;
using webtest::Form;
using webtest::FromCp;
using webtest::TestServer;
using webtest::WithCookie;

namespace {

// Two 32-character guids that differ, so an upload can claim guid B while its package holds guid
// A.
constexpr const char* kGuidA = "0123456789ABCDEF0123456789ABCDEF";
constexpr const char* kGuidB = "FEDCBA9876543210FEDCBA9876543210";

// Fields come from the given user record, so a test can alter userId or groupId to claim another
// identity. The file part is appended last, which lets uploadRefusals drop it with a single
// pop_back.
httplib::MultipartFormDataItems uploadForm(const UserRecord& user, const QString& guid, const QString& title,
                                           const QByteArray& package)
{
    httplib::MultipartFormDataItems items = Form({{QStringLiteral("cmd"), QStringLiteral("upload")},
                                                  {QStringLiteral("academy"), user.groupId},
                                                  {QStringLiteral("userid"), user.userId},
                                                  {QStringLiteral("userlevel"), user.level},
                                                  {QStringLiteral("guid"), guid},
                                                  {QStringLiteral("title"), title},
                                                  {QStringLiteral("subject"), QStringLiteral("영어")},
                                                  {QStringLiteral("grade"), QStringLiteral("고2")}});
    // The file name is the title under a Windows-style temp folder with a .QTZ extension, encoded
    // as code page 949 by Cp.
    items.push_back(
        {"file1", package.toStdString(), Cp(QStringLiteral("C:\\ZELTAR\\Temp\\") + title + ".QTZ"), "octet/stream"});
    return items;
}

/// The package links of a catalogue page, as their href attributes hold them (entities decoded).
QStringList packageLinks(const QString& html)
{
    QStringList links;
    // Captures each href value that starts with download.php, up to the closing quote. It is
    // static, so the pattern is compiled once for all calls.
    static const QRegularExpression href(QStringLiteral("href=\"(download\\.php[^\"]*)\""));
    for (auto it = href.globalMatch(html); it.hasNext();) {
        // Turns &amp; back into &, so the link can be requested as it stands.
        links.append(it.next().captured(1).replace(QLatin1String("&amp;"), QLatin1String("&")));
    }
    return links;
}

} // namespace

class TestWebCatalogue : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestServer> server;
    // Record returned by addUser for the g1 teacher. upload() sends its fields as the claimed
    // uploader.
    UserRecord teacher;
    UserRecord student;
    // Sessions from init. The g2 user is logged in only inside the tests that need it.
    std::string teacherCookie;
    std::string studentCookie;

    // The cookie and the user record are separate parameters, so a session can be paired with
    // another user's fields.
    httplib::Result upload(const std::string& cookie, const UserRecord& as, const QString& guid, const QString& title,
                           const QByteArray& package)
    {
        return server->client()->Post("/webapp/up.php", WithCookie(cookie), uploadForm(as, guid, title, package));
    }

    // Builds with the server's configured packagePassword, so a package made here passes the
    // server's password check. The "password" row builds one with a different password instead.
    QByteArray package(const QString& guid, const QString& title)
    {
        return webtest::MakePackage(guid, title, server->app().options().packagePassword);
    }

private slots:
    void initTestCase_data() { webtest::AddBackendRows(); }

    void init()
    {
        QString why;
        webapp::WebServer::Options options;
        options.maxPackageBytes = 512 * 1024; // small, so the size limit is cheap to reach
        server = webtest::StartOnCurrentBackend(&why, options);
        if (!server) {
            QSKIP(qPrintable(why));
        }
        teacher = server->addUser(QStringLiteral("teach"), QStringLiteral("pass1234"), QStringLiteral("T"),
                                  QStringLiteral("g1"));
        student = server->addUser(QStringLiteral("kim"), QStringLiteral("pass1234"), QStringLiteral("M"),
                                  QStringLiteral("g1"));
        // Teacher in g2 for the cross-group rows. It is logged in only where needed.
        server->addUser(QStringLiteral("other"), QStringLiteral("pass1234"), QStringLiteral("T"), QStringLiteral("g2"));
        teacherCookie = server->login(QStringLiteral("teach"), QStringLiteral("pass1234"));
        studentCookie = server->login(QStringLiteral("kim"), QStringLiteral("pass1234"));
        QVERIFY(!teacherCookie.empty() && !studentCookie.empty());
    }

    void cleanup() { server.reset(); }

    void uploadedPackageIsListedAndDownloadsByteForByte()
    {
        // % and + are special in URL encoding. The test expects each to come out as _ in the
        // download file name.
        const QString title = QStringLiteral("중간고사 100%+영어");
        const QByteArray bytes = package(QLatin1String(kGuidA), title);
        const httplib::Result uploaded = upload(teacherCookie, teacher, QLatin1String(kGuidA), title, bytes);
        QCOMPARE(uploaded->status, 200);
        QVERIFY2(FromCp(uploaded->body).startsWith(QLatin1String("<OK>")), uploaded->body.c_str());
        QVERIFY(uploaded->body.find("<ERR>") == std::string::npos);

        // UIDKEY must name the session's own user. catalogueAndDownloadAreTheUsersOwn gets 403 for
        // another id.
        const httplib::Result page = server->client()->Get("/webapp/splist.php?UIDKEY=kim", WithCookie(studentCookie));
        QCOMPARE(page->status, 200);
        const QString html = FromCp(page->body);
        QVERIFY(html.contains(QStringLiteral("중간고사 100%+영어")));
        const QStringList links = packageLinks(html);
        QCOMPARE(links.size(), 1);
        const QString& link = links.first();
        QVERIFY(link.contains(QLatin1String("filename=")));
        // The client decodes the address, looks for ".QTZ", then decodes the part after "filename="
        // once more; the name must come out whole, "%" and "+" included only as safe stand-ins.
        const Result<QString> address = UrlDecode(link);
        QVERIFY(address);
        QVERIFY(address->toUpper().contains(QLatin1String(".QTZ")));
        // section(..., 1) keeps everything after the first "filename=". That part is then decoded
        // a second time, as the client does.
        const Result<QString> name = UrlDecode(address->section(QStringLiteral("filename="), 1));
        QVERIFY2(name, qPrintable(name.error()));
        // Worked case: "중간고사 100%+영어" becomes "중간고사 100__영어" plus ".QTZ", with both special
        // characters replaced.
        QCOMPARE(name.value(), QStringLiteral("중간고사 100__영어.QTZ"));
        // The name is percent-encoded code page 949 bytes in the link itself.
        QVERIFY(link.contains(QLatin1String("%C1%DF")));

        // Links are relative to /webapp/, so the prefix is added before requesting.
        const httplib::Result download =
            server->client()->Get(("/webapp/" + link).toStdString(), WithCookie(studentCookie));
        QCOMPARE(download->status, 200);
        // The download must equal the uploaded bytes exactly.
        QCOMPARE(QByteArray::fromStdString(download->body), bytes);
        QCOMPARE(download->get_header_value("Content-Type"), std::string("application/octet-stream"));
    }

    void cataloguePagesAndSearch()
    {
        // Uploads 25 packages with guids made of i zero-padded to 32 digits. Every fifth (5, 10,
        // 15, 20, 25) gets a 수학 title, giving 5 math and 20 English entries.
        for (int i = 1; i <= 25; ++i) {
            const QString guid = QStringLiteral("%1").arg(i, 32, 10, QLatin1Char('0'));
            const QString title = i % 5 == 0 ? QStringLiteral("수학 %1").arg(i) : QStringLiteral("영어 %1").arg(i);
            QCOMPARE(upload(teacherCookie, teacher, guid, title, package(guid, title))->status, 200);
        }
        const QString first =
            FromCp(server->client()->Get("/webapp/splist.php?UIDKEY=kim", WithCookie(studentCookie))->body);
        // Page one shows 20 links and links to page 2. Page two then holds the remaining 25 − 20 =
        // 5.
        QCOMPARE(packageLinks(first).size(), 20);
        QVERIFY(first.contains(QLatin1String("page=2")));
        const QString second =
            FromCp(server->client()->Get("/webapp/splist.php?UIDKEY=kim&page=2", WithCookie(studentCookie))->body);
        QCOMPARE(packageLinks(second).size(), 5);
        // The search term is sent as percent-encoded code page 949 bytes. The result must be the 5
        // math entries, and the search box must show the term again.
        const std::string search =
            "/webapp/splist.php?UIDKEY=kim&q=" +
            QByteArray::fromStdString(Cp(QStringLiteral("수학"))).toPercentEncoding().toStdString();
        const QString found = FromCp(server->client()->Get(search, WithCookie(studentCookie))->body);
        QCOMPARE(packageLinks(found).size(), 5);
        QVERIFY(found.contains(QStringLiteral("value=\"수학\"")));
    }

    void catalogueAndDownloadAreTheUsersOwn_data()
    {
        QTest::addColumn<QString>("path");
        // who selects the cookie: "none" sends an empty one, "student" uses kim's session, and
        // "other" logs in the g2 teacher.
        QTest::addColumn<QString>("who"); // "none", "student", "other"
        QTest::addColumn<int>("status");
        QTest::newRow("catalogue without session") << "/webapp/splist.php?UIDKEY=kim"
                                                   << "none" << 403;
        QTest::newRow("catalogue of another user") << "/webapp/splist.php?UIDKEY=teach"
                                                   << "student" << 403;
        QTest::newRow("download without session") << "/webapp/download.php?uid=kim&id=1&filename=a.QTZ"
                                                  << "none" << 403;
        QTest::newRow("download as another user") << "/webapp/download.php?uid=teach&id=1&filename=a.QTZ"
                                                  << "student" << 403;
        // The g2 teacher asks under its own uid, so the session matches. The requested package is
        // not found for that user's group, so the answer is 404, not 403.
        QTest::newRow("download of another group") << "/webapp/download.php?uid=other&id=1&filename=a.QTZ"
                                                   << "other" << 404;
        QTest::newRow("download of a missing id") << "/webapp/download.php?uid=kim&id=999&filename=a.QTZ"
                                                  << "student" << 404;
        // A missing id is a malformed request (400), unlike an unknown id (404).
        QTest::newRow("download without id") << "/webapp/download.php?uid=kim&filename=a.QTZ"
                                             << "student" << 400;
    }
    void catalogueAndDownloadAreTheUsersOwn()
    {
        QFETCH(QString, path);
        QFETCH(QString, who);
        QFETCH(int, status);
        // Uploads one package first, so the download rows run against a catalogue that is not
        // empty.
        QCOMPARE(upload(teacherCookie, teacher, QLatin1String(kGuidA), QStringLiteral("시험"),
                        package(QLatin1String(kGuidA), QStringLiteral("시험")))
                     ->status,
                 200);
        std::string cookie;
        if (who == QLatin1String("student")) {
            cookie = studentCookie;
        } else if (who == QLatin1String("other")) {
            cookie = server->login(QStringLiteral("other"), QStringLiteral("pass1234"));
        }
        const httplib::Result reply = server->client()->Get(path.toStdString(), WithCookie(cookie));
        QCOMPARE(reply->status, status);
        // The body must not start with "PK", the opening bytes of a zip archive, so no package
        // content leaks into a refusal.
        QVERIFY(reply->body.find("PK") != 0); // no package bytes
    }

    void uploadRefusals_data()
    {
        QTest::addColumn<QString>("who");    // "student", "none", "teacher"
        QTest::addColumn<QString>("change"); // what is wrong with the upload
        QTest::addColumn<int>("status");
        QTest::newRow("student uploads") << "student"
                                         << "" << 403;
        QTest::newRow("no session") << "none"
                                    << "" << 403;
        QTest::newRow("userid of someone else") << "teacher"
                                                << "userid" << 403;
        QTest::newRow("another group") << "teacher"
                                       << "academy" << 403;
        QTest::newRow("guid differs from the package's") << "teacher"
                                                         << "guid" << 400;
        QTest::newRow("junk bytes") << "teacher"
                                    << "junk" << 400;
        QTest::newRow("wrong package password") << "teacher"
                                                << "password" << 400;
        QTest::newRow("empty file") << "teacher"
                                    << "empty" << 400;
        QTest::newRow("no file part") << "teacher"
                                      << "nofile" << 400;
        QTest::newRow("larger than the limit") << "teacher"
                                               << "huge" << 413;
        QTest::newRow("guid with a path") << "teacher"
                                          << "pathguid" << 400;
    }
    void uploadRefusals()
    {
        QFETCH(QString, who);
        QFETCH(QString, change);
        QFETCH(int, status);
        // "none" uses the teacher's record, paired with an empty cookie below.
        UserRecord as = who == QLatin1String("student") ? student : teacher;
        QString guid = QLatin1String(kGuidA);
        QByteArray bytes = package(guid, QStringLiteral("시험"));
        if (change == QLatin1String("userid")) {
            as.userId = QStringLiteral("kim");
        } else if (change == QLatin1String("academy")) {
            as.groupId = QStringLiteral("g2");
        } else if (change == QLatin1String("guid")) {
            guid = QLatin1String(kGuidB);
        } else if (change == QLatin1String("junk")) {
            bytes = QByteArray("PK\x03\x04 this is not a zip archive at all");
        } else if (change == QLatin1String("password")) {
            // Valid structure and guid, but sealed with a password that differs from the server's.
            bytes = webtest::MakePackage(guid, QStringLiteral("시험"), QStringLiteral("1111@2222@3333"));
        } else if (change == QLatin1String("empty")) {
            bytes.clear();
        } else if (change == QLatin1String("huge")) {
            // 600 KiB exceeds the 512 KiB maxPackageBytes set in init, so the expected answer is
            // 413.
            bytes = QByteArray(600 * 1024, 'x');
        } else if (change == QLatin1String("pathguid")) {
            // A guid that is a relative path. It must be refused with 400 rather than used in a
            // file name.
            guid = QStringLiteral("../../etc/passwd");
        }
        httplib::MultipartFormDataItems items = uploadForm(as, guid, QStringLiteral("시험"), bytes);
        // Drops file1, which uploadForm always appends last.
        if (change == QLatin1String("nofile")) {
            items.pop_back();
        }
        const std::string cookie = who == QLatin1String("none")
                                       ? std::string()
                                       : (who == QLatin1String("student") ? studentCookie : teacherCookie);
        const httplib::Result reply = server->client()->Post("/webapp/up.php", WithCookie(cookie), items);
        QVERIFY(reply);
        QCOMPARE(reply->status, status);
        // Every refusal, whatever its status, must carry <ERR> in the body.
        QVERIFY2(reply->body.find("<ERR>") != std::string::npos, reply->body.c_str());
        // Nothing may be listed for g1 after any refusal.
        QCOMPARE(server->app().store().listPackages(QStringLiteral("g1"), {}, 0, 10)->total, 0);
        // Nothing is left behind in the data folder.
        QDir incoming(server->dataFolder() + QStringLiteral("/packages/incoming"));
        QTRY_COMPARE(incoming.entryList(QDir::Files).size(), 0);
        QCOMPARE(QDir(server->dataFolder() + QStringLiteral("/packages")).entryList(QDir::Files).size(), 0);
    }

    // A second upload of the same guid from the same group replaces the entry rather than adding
    // one. An upload of that guid from another group is then refused with 409, leaving the entry
    // as it was.
    void secondUploadOfAGuidReplacesTheEntry()
    {
        const QString guid = QLatin1String(kGuidA);
        QCOMPARE(
            upload(teacherCookie, teacher, guid, QStringLiteral("초판"), package(guid, QStringLiteral("초판")))->status,
            200);
        const QByteArray revised = package(guid, QStringLiteral("개정판"));
        QCOMPARE(upload(teacherCookie, teacher, guid, QStringLiteral("개정판"), revised)->status, 200);
        const Result<PackagePage> listed = server->app().store().listPackages(QStringLiteral("g1"), {}, 0, 10);
        QCOMPARE(listed->total, 1);
        // The listing shows the revised title, and the download below must serve the revised
        // bytes.
        QCOMPARE(listed->rows.first().title, QStringLiteral("개정판"));
        const QStringList links = packageLinks(
            FromCp(server->client()->Get("/webapp/splist.php?UIDKEY=kim", WithCookie(studentCookie))->body));
        QCOMPARE(links.size(), 1);
        QCOMPARE(
            QByteArray::fromStdString(
                server->client()->Get(("/webapp/" + links.first()).toStdString(), WithCookie(studentCookie))->body),
            revised);
        // The old revision's file is gone: one file per entry.
        QCOMPARE(QDir(server->dataFolder() + QStringLiteral("/packages")).entryList(QDir::Files).size(), 1);

        // Another group cannot take the guid over.
        const UserRecord stranger = server->app().store().findUser(QStringLiteral("other")).value().value();
        const std::string strangerCookie = server->login(QStringLiteral("other"), QStringLiteral("pass1234"));
        const httplib::Result taken = upload(strangerCookie, stranger, guid, QStringLiteral("가로채기"), revised);
        // 409 means the guid is already owned by another group. The check after it confirms that
        // the title did not change.
        QCOMPARE(taken->status, 409);
        QCOMPARE(server->app().store().listPackages(QStringLiteral("g1"), {}, 0, 10)->rows.first().title,
                 QStringLiteral("개정판"));
    }

    // teach2 (level S, also in g1) races the teacher with a different package under the same guid,
    // over four rounds of two threads.
    void simultaneousUploadsOfOneGuidLeaveOneWorkingEntry()
    {
        const UserRecord second = server->addUser(QStringLiteral("teach2"), QStringLiteral("pass1234"),
                                                  QStringLiteral("S"), QStringLiteral("g1"));
        const std::string secondCookie = server->login(QStringLiteral("teach2"), QStringLiteral("pass1234"));
        const QString guid = QLatin1String(kGuidA);
        const QByteArray first = package(guid, QStringLiteral("가판"));
        const QByteArray other = package(guid, QStringLiteral("나판"));
        for (int round = 0; round < 4; ++round) {
            int statusA = 0;
            int statusB = 0;
            // Both lambdas capture by reference, and the statuses are read only after both joins.
            std::thread a(
                [&] { statusA = upload(teacherCookie, teacher, guid, QStringLiteral("가판"), first)->status; });
            std::thread b([&] { statusB = upload(secondCookie, second, guid, QStringLiteral("나판"), other)->status; });
            a.join();
            b.join();
            // Each upload either wins (200) or loses (409), and at least one must win.
            QVERIFY(statusA == 200 || statusA == 409);
            QVERIFY(statusB == 200 || statusB == 409);
            QVERIFY(statusA == 200 || statusB == 200);
            const Result<PackagePage> listed = server->app().store().listPackages(QStringLiteral("g1"), {}, 0, 10);
            QCOMPARE(listed->total, 1);
            // Whatever won, the listed title and the file served belong to the same upload.
            const QStringList links = packageLinks(
                FromCp(server->client()->Get("/webapp/splist.php?UIDKEY=kim", WithCookie(studentCookie))->body));
            const QByteArray served = QByteArray::fromStdString(
                server->client()->Get(("/webapp/" + links.first()).toStdString(), WithCookie(studentCookie))->body);
            // The listed title selects which upload's bytes must be served. A title from one
            // upload paired with a file from the other fails here.
            QCOMPARE(served, listed->rows.first().title == QStringLiteral("가판") ? first : other);
            QCOMPARE(QDir(server->dataFolder() + QStringLiteral("/packages")).entryList(QDir::Files).size(), 1);
        }
    }

    void categoryAndGradeListsAreBarSeparated()
    {
        const httplib::Result grades = server->client()->Get("/webapp/gradelist.php");
        QCOMPARE(grades->status, 200);
        // With no stored items, fixed default lists are served, joined with |.
        QCOMPARE(FromCp(grades->body), QStringLiteral("수능|고3|고2|고1|중3|중2|중1|초6|초5|초4|초3"));
        QCOMPARE(FromCp(server->client()->Get("/webapp/catlist.php?GID=g1")->body),
                 QStringLiteral("국어|영어|수학|사회|과학|한국사|기타"));
        QVERIFY(server->app().store().setListItems(QStringLiteral("category"), QStringLiteral("g1"),
                                                   {QStringLiteral("듣기"), QStringLiteral("독해")}));
        // setListItems replaces g1's categories entirely.
        QCOMPARE(FromCp(server->client()->Get("/webapp/catlist.php?GID=g1")->body), QStringLiteral("듣기|독해"));
        // g2 has no custom list and still starts with the default 국어.
        QCOMPARE(FromCp(server->client()->Get("/webapp/catlist.php?GID=g2")->body).section(u'|', 0, 0),
                 QStringLiteral("국어"));
        // A GID holding quote and SQL comment text gets the default list, not g1's items or an
        // error.
        QCOMPARE(FromCp(server->client()->Get("/webapp/catlist.php?GID=%27%20OR%201=1--")->body).section(u'|', 0, 0),
                 QStringLiteral("국어"));
    }
};

QTEST_GUILESS_MAIN(TestWebCatalogue)
#include "TestWebCatalogue.moc"
