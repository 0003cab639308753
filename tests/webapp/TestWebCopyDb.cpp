#include "WebTestKit.h"

#include "command/WebappCommandLine.h"
#include "demo/DemoSeeder.h"
#include "store/DatabaseCopier.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <algorithm>

using namespace webapp;
using webtest::Form;
using webtest::FromCp;
using webtest::TestServer;
using webtest::WithCookie;

namespace {

struct Run
{
    int code = -1;
    QString out;
    QString err;
};

Run run(const QStringList& arguments)
{
    Run result;
    QTextStream out(&result.out);
    QTextStream err(&result.err);
    result.code = RunWebappCommand(arguments, out, err);
    out.flush();
    err.flush();
    return result;
}

Run copyDb(const QString& from, const QString& to)
{
    return run({QStringLiteral("copy-db"), QStringLiteral("--from"), from, QStringLiteral("--to"), to});
}

// Hangul, a symbol outside code page 949 and a character outside the BMP: stored as UTF-8 they
// take two, three and four bytes.
const QString kOddName = QStringLiteral("똠방각하 ㈜ 🎓 Ω");
const QString kRecordTitle = QStringLiteral("기말고사 듣기 ① — 2학기");
const QStringList kGroupCategories = {QStringLiteral("듣기"), QStringLiteral("독해"), QStringLiteral("어휘·문법")};

/// A database of one backend for a test: a file in the test's folder, or a fresh PostgreSQL schema
/// that is dropped again at the end.
class ScratchDatabase
{
public:
    ScratchDatabase(const QString& backend, const QString& sqlitePath)
    {
        if (backend == QLatin1String("postgresql")) {
            url_ = webtest::PostgresTestUrlWithNewSchema(&schema_);
        } else {
            url_ = QStringLiteral("sqlite:") + sqlitePath;
        }
    }
    ~ScratchDatabase() { webtest::DropPostgresSchema(schema_); }
    ScratchDatabase(const ScratchDatabase&) = delete;
    ScratchDatabase& operator=(const ScratchDatabase&) = delete;

    bool available() const { return !url_.isEmpty(); }
    QString url() const { return url_; }

private:
    QString url_;
    QString schema_;
};

/// The package links of a catalogue page (entities decoded).
QStringList packageLinks(const QString& html)
{
    QStringList links;
    static const QRegularExpression href(QStringLiteral("href=\"(download\\.php[^\"]*)\""));
    for (auto it = href.globalMatch(html); it.hasNext();) {
        links.append(it.next().captured(1).replace(QLatin1String("&amp;"), QLatin1String("&")));
    }
    return links;
}

qint64 idOfScoreReply(const httplib::Result& reply)
{
    if (!reply || reply->status != 200) {
        return -1;
    }
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^<LID>(\\d+)</LID>$")).match(FromCp(reply->body));
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

/// What the source server showed before the copy, to be shown the same after it.
struct SeenBefore
{
    qint64 recordId = -1;
    QStringList catalogueLinks;
    std::string reportCard;
    std::string categories;
};

std::string get(TestServer& server, const std::string& cookie, const QString& path)
{
    const httplib::Result reply = server.client()->Get(path.toStdString(), WithCookie(cookie));
    return reply && reply->status == 200 ? reply->body : std::string();
}

ScoreSubmission submission(const QString& userId, const QString& guid, int questions)
{
    ScoreSubmission s;
    s.userId = userId;
    s.guid = guid;
    s.examGuid = guid.section(u'_', 0, 0);
    s.title = kRecordTitle;
    s.subject = QStringLiteral("영어");
    s.academy = QStringLiteral("제타학원");
    s.qtotal = questions;
    s.ca = questions;
    s.avrg = 100;
    s.startedAt = QStringLiteral("2024-03-05 09:00:00");
    s.endedAt = QStringLiteral("2024-03-05 10:00:00");
    for (int i = 1; i <= questions; ++i) {
        s.answers.append({i, QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("3"), QStringLiteral("O")});
    }
    return s;
}

UserRecord account(const QString& id, const QString& name)
{
    UserRecord user;
    user.userId = id;
    user.passwordHash = QStringLiteral("$argon2id$not-a-real-hash");
    user.level = QStringLiteral("M");
    user.name = name;
    user.school = QStringLiteral("제타고");
    user.className = QStringLiteral("2-1");
    user.academy = QStringLiteral("제타학원");
    user.groupId = QStringLiteral("g1");
    user.createdAt = 1700000000;
    return user;
}

const QStringList kDefaultGrades = {QStringLiteral("수능"), QStringLiteral("고3"), QStringLiteral("고2"),
                                    QStringLiteral("고1"),  QStringLiteral("중3"), QStringLiteral("중2"),
                                    QStringLiteral("중1"),  QStringLiteral("초6"), QStringLiteral("초5"),
                                    QStringLiteral("초4"),  QStringLiteral("초3")};

} // namespace

class TestWebCopyDb : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> folder;

    QString path(const QString& name) const { return folder->filePath(name); }
    QString sourceUrl() const { return QStringLiteral("sqlite:") + path(QStringLiteral("source.db")); }
    QString dataFolder() const { return path(QStringLiteral("data")); }

    /// The demo, plus a score record posted through the real server, an account with unusual
    /// characters and a group's own category list.
    SeenBefore seedSource()
    {
        SeenBefore seen;
        const Run demo =
            run({QStringLiteral("demo"), QStringLiteral("--db"), sourceUrl(), QStringLiteral("--data"), dataFolder()});
        if (demo.code != 0) {
            QTest::qFail(qPrintable(demo.err), __FILE__, __LINE__);
            return seen;
        }
        QString why;
        std::unique_ptr<TestServer> server = TestServer::startOn(sourceUrl(), dataFolder(), &why);
        if (!server) {
            QTest::qFail(qPrintable(why), __FILE__, __LINE__);
            return seen;
        }
        const std::string cookie = server->login(kDemoStudentId, kDemoStudentPassword);
        seen.recordId = idOfScoreReply(server->client()->Post(
            "/webapp/scorewrite.php", WithCookie(cookie),
            Form(webtest::ScoreFields(kDemoStudentId, QStringLiteral("0123456789ABCDEF0123456789ABCDEF_20240305100203"),
                                      {QStringLiteral("O"), QStringLiteral("X"), QStringLiteral("O"),
                                       QStringLiteral("O"), QStringLiteral("X")},
                                      kRecordTitle))));
        seen.catalogueLinks = packageLinks(
            FromCp(get(*server, cookie, QStringLiteral("/webapp/splist.php?UIDKEY=%1").arg(kDemoStudentId))));
        seen.reportCard =
            get(*server, cookie,
                QStringLiteral("/webapp/scoreview.php?uid=%1&id=%2").arg(kDemoStudentId).arg(seen.recordId));
        server->app().store().saveUser(account(QStringLiteral("odd"), kOddName));
        server->app().store().setListItems(QStringLiteral("category"), kDemoGroup, kGroupCategories);
        seen.categories = get(*server, cookie, QStringLiteral("/webapp/catlist.php?GID=%1").arg(kDemoGroup));
        return seen;
    }

    /// A small source filled through the store alone: quick, for the refusals and batches.
    void seedSmallSource(int users, int records, int answersEach)
    {
        seedSmallSource(sourceUrl(), users, records, answersEach);
    }
    void seedSmallSource(const QString& url, int users, int records, int answersEach)
    {
        Result<std::unique_ptr<Store>> store = Store::open(url);
        QVERIFY2(store, qPrintable(store.error()));
        for (int i = 0; i < users; ++i) {
            QVERIFY(store.value()->saveUser(account(QStringLiteral("u%1").arg(i), kOddName + QString::number(i))));
        }
        for (int i = 0; i < records; ++i) {
            QVERIFY(store.value()->writeScore(
                submission(QStringLiteral("u%1").arg(i % users), QStringLiteral("EXAM%1_2024").arg(i), answersEach)));
        }
    }

    static void compareUsers(Store& source, Store& target)
    {
        const QList<UserRecord> before = source.listUsers().value();
        const QList<UserRecord> after = target.listUsers().value();
        QCOMPARE(after.size(), before.size());
        for (qsizetype i = 0; i < before.size(); ++i) {
            const UserRecord& a = before.at(i);
            const UserRecord& b = after.at(i);
            QCOMPARE(b.userId, a.userId);
            QCOMPARE(b.passwordHash, a.passwordHash);
            QCOMPARE(b.level, a.level);
            QCOMPARE(b.name.toUtf8(), a.name.toUtf8());
            QCOMPARE(b.school.toUtf8(), a.school.toUtf8());
            QCOMPARE(b.className, a.className);
            QCOMPARE(b.academy.toUtf8(), a.academy.toUtf8());
            QCOMPARE(b.groupId, a.groupId);
            QCOMPARE(b.createdAt, a.createdAt);
        }
    }

    static void compareScore(Store& source, Store& target, qint64 id)
    {
        const std::optional<StoredScore> before = source.findScore(id).value();
        const std::optional<StoredScore> after = target.findScore(id).value();
        QVERIFY(before && after);
        QCOMPARE(after->receivedAt, before->receivedAt);
        const ScoreSubmission& a = before->record;
        const ScoreSubmission& b = after->record;
        QCOMPARE(b.userId, a.userId);
        QCOMPARE(b.guid, a.guid);
        QCOMPARE(b.title.toUtf8(), a.title.toUtf8());
        QCOMPARE(b.subject.toUtf8(), a.subject.toUtf8());
        QCOMPARE(b.academy.toUtf8(), a.academy.toUtf8());
        QCOMPARE(b.avrg, a.avrg);
        QCOMPARE(b.ca, a.ca);
        QCOMPARE(b.startedAt, a.startedAt);
        QCOMPARE(b.answers.size(), a.answers.size());
        for (qsizetype i = 0; i < a.answers.size(); ++i) {
            QCOMPARE(b.answers.at(i).number, a.answers.at(i).number);
            QCOMPARE(b.answers.at(i).answer, a.answers.at(i).answer);
            QCOMPARE(b.answers.at(i).key, a.answers.at(i).key);
            QCOMPARE(b.answers.at(i).mark, a.answers.at(i).mark);
        }
    }

private slots:
    void init()
    {
        // A fresh folder each time: an old database's WAL file must never meet a new database.
        folder = std::make_unique<QTemporaryDir>();
        QVERIFY(folder->isValid());
    }

    void copiesEverythingAServerNeeds_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::newRow("sqlite to sqlite") << QStringLiteral("sqlite");
        QTest::newRow("sqlite to postgresql") << QStringLiteral("postgresql");
    }
    void copiesEverythingAServerNeeds()
    {
        QFETCH(QString, backend);
        const ScratchDatabase target(backend, path(QStringLiteral("target.db")));
        if (!target.available()) {
            QSKIP("ZELTAR_TEST_PG is not set: no PostgreSQL to copy into");
        }
        const SeenBefore seen = seedSource();
        QVERIFY(seen.recordId > 0);
        QCOMPARE(seen.catalogueLinks.size(), 2);

        const Run copied = copyDb(sourceUrl(), target.url());
        QVERIFY2(copied.code == 0, qPrintable(copied.err));
        QVERIFY2(copied.err.isEmpty(), qPrintable(copied.err));
        for (const QString& line :
             {QStringLiteral("users          3"), QStringLiteral("packages       2"),
              QStringLiteral("score_records  1"), QStringLiteral("score_answers  5"),
              QStringLiteral("list_items     %1").arg(kDefaultGrades.size() + 7 + kGroupCategories.size())}) {
            QVERIFY2(copied.out.contains(line), qPrintable(copied.out));
        }
        QVERIFY2(copied.out.contains(QLatin1String("sessions were not copied (1 in the source)")),
                 qPrintable(copied.out));
        const QString password = DatabaseUrl::parse(target.url())->password;
        if (!password.isEmpty()) {
            QVERIFY(!copied.out.contains(u':' + password + u'@'));
        }

        PackageRecord firstPackage;
        qint64 highestPackageId = 0;
        {
            Result<std::unique_ptr<Store>> source = Store::open(sourceUrl());
            Result<std::unique_ptr<Store>> copy = Store::open(target.url());
            QVERIFY(source && copy);
            compareUsers(*source.value(), *copy.value());
            compareScore(*source.value(), *copy.value(), seen.recordId);
            QCOMPARE(copy.value()->findUser(QStringLiteral("odd")).value()->name.toUtf8(), kOddName.toUtf8());
            const PackagePage before = source.value()->listPackages(kDemoGroup, {}, 0, 10).value();
            const PackagePage after = copy.value()->listPackages(kDemoGroup, {}, 0, 10).value();
            QCOMPARE(after.rows.size(), before.rows.size());
            firstPackage = before.rows.first();
            for (qsizetype i = 0; i < before.rows.size(); ++i) {
                QCOMPARE(after.rows.at(i).id, before.rows.at(i).id);
                QCOMPARE(after.rows.at(i).guid, before.rows.at(i).guid);
                QCOMPARE(after.rows.at(i).title.toUtf8(), before.rows.at(i).title.toUtf8());
                QCOMPARE(after.rows.at(i).revision, before.rows.at(i).revision);
                QCOMPARE(after.rows.at(i).size, before.rows.at(i).size);
                highestPackageId = std::max(highestPackageId, before.rows.at(i).id);
            }
            QCOMPARE(copy.value()->listItems(QStringLiteral("category"), kDemoGroup).value(), kGroupCategories);
            QCOMPARE(copy.value()->listItems(QStringLiteral("grade"), {}).value(), kDefaultGrades);
        }

        // A server on the copy, with the same data folder, works as the old one did.
        QString why;
        std::unique_ptr<TestServer> server = TestServer::startOn(target.url(), dataFolder(), &why);
        QVERIFY2(server, qPrintable(why));
        const std::string student = server->login(kDemoStudentId, kDemoStudentPassword);
        const std::string teacher = server->login(kDemoTeacherId, kDemoTeacherPassword);
        QVERIFY(!student.empty());
        QVERIFY(!teacher.empty());
        QCOMPARE(packageLinks(
                     FromCp(get(*server, student, QStringLiteral("/webapp/splist.php?UIDKEY=%1").arg(kDemoStudentId)))),
                 seen.catalogueLinks);
        const std::string package = get(*server, student,
                                        QStringLiteral("/webapp/download.php?uid=%1&id=%2&filename=a.QTZ")
                                            .arg(kDemoStudentId)
                                            .arg(firstPackage.id));
        QCOMPARE(qint64(package.size()), firstPackage.size);
        const std::string reportCard =
            get(*server, student,
                QStringLiteral("/webapp/scoreview.php?uid=%1&id=%2").arg(kDemoStudentId).arg(seen.recordId));
        QVERIFY(!reportCard.empty());
        QCOMPARE(reportCard, seen.reportCard);
        QCOMPARE(get(*server, student, QStringLiteral("/webapp/catlist.php?GID=%1").arg(kDemoGroup)), seen.categories);

        // New rows take ids after the copied ones instead of colliding with them.
        const qint64 newRecord = idOfScoreReply(server->client()->Post(
            "/webapp/scorewrite.php", WithCookie(student),
            Form(webtest::ScoreFields(kDemoStudentId, QStringLiteral("FEDCBA9876543210FEDCBA9876543210_20240306100203"),
                                      {QStringLiteral("O")}))));
        QVERIFY2(newRecord > seen.recordId, qPrintable(QString::number(newRecord)));
        const QString guid = QStringLiteral("00112233445566778899AABBCCDDEEFF");
        httplib::MultipartFormDataItems upload = Form({{QStringLiteral("cmd"), QStringLiteral("upload")},
                                                       {QStringLiteral("academy"), kDemoGroup},
                                                       {QStringLiteral("userid"), kDemoTeacherId},
                                                       {QStringLiteral("userlevel"), QStringLiteral("T")},
                                                       {QStringLiteral("guid"), guid},
                                                       {QStringLiteral("title"), QStringLiteral("새 시험")},
                                                       {QStringLiteral("subject"), QStringLiteral("영어")},
                                                       {QStringLiteral("grade"), QStringLiteral("고2")}});
        upload.push_back({"file1",
                          webtest::MakePackage(guid, QStringLiteral("새 시험"), server->app().options().packagePassword)
                              .toStdString(),
                          "new.QTZ", "octet/stream"});
        const httplib::Result uploaded = server->client()->Post("/webapp/up.php", WithCookie(teacher), upload);
        QVERIFY(uploaded);
        const QString answer = FromCp(uploaded->body);
        QVERIFY2(answer.startsWith(QLatin1String("<OK>")), qPrintable(answer));
        QVERIFY2(answer.mid(4).toLongLong() > highestPackageId, qPrintable(answer));
        QCOMPARE(get(*server, student,
                     QStringLiteral("/webapp/scoreview.php?uid=%1&id=%2").arg(kDemoStudentId).arg(seen.recordId)),
                 seen.reportCard);
    }

    void copiesInBatchesThatContinueAfterTheLastKey_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("batchRows");
        for (const char* to : {"sqlite", "postgresql"}) {
            for (const int rows : {1, 2, 7}) {
                QTest::addRow("sqlite to %s, %d a batch", to, rows)
                    << QStringLiteral("sqlite") << QString::fromLatin1(to) << rows;
            }
        }
        QTest::newRow("postgresql to sqlite, 2 a batch")
            << QStringLiteral("postgresql") << QStringLiteral("sqlite") << 2;
        QTest::newRow("postgresql to postgresql, 2 a batch")
            << QStringLiteral("postgresql") << QStringLiteral("postgresql") << 2;
    }
    void copiesInBatchesThatContinueAfterTheLastKey()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(int, batchRows);
        const ScratchDatabase source(from, path(QStringLiteral("source.db")));
        const ScratchDatabase target(to, path(QStringLiteral("target.db")));
        if (!source.available() || !target.available()) {
            QSKIP("ZELTAR_TEST_PG is not set: no PostgreSQL to copy with");
        }
        seedSmallSource(source.url(), 5, 3, 4);
        DatabaseCopier copier(source.url(), target.url(), DatabaseCopier::Options{batchRows});
        const Result<CopyCounts> counts = copier.run();
        QVERIFY2(counts, qPrintable(counts.error()));
        QCOMPARE(counts->users, 5);
        QCOMPARE(counts->packages, 0);
        QCOMPARE(counts->scoreRecords, 3);
        QCOMPARE(counts->scoreAnswers, 12);
        QCOMPARE(counts->listItems, 18);
        Result<std::unique_ptr<Store>> original = Store::open(source.url());
        Result<std::unique_ptr<Store>> copy = Store::open(target.url());
        QVERIFY(original && copy);
        compareUsers(*original.value(), *copy.value());
        for (qint64 id = 1; id <= 3; ++id) {
            compareScore(*original.value(), *copy.value(), id);
        }
        QCOMPARE(copy.value()->listItems(QStringLiteral("grade"), {}).value(), kDefaultGrades);
        // Each new record takes the next id, on either database.
        Result<qint64> next = copy.value()->writeScore(submission(QStringLiteral("u0"), QStringLiteral("NEW_2024"), 1));
        QVERIFY2(next, qPrintable(next.error()));
        QCOMPARE(next.value(), 4);
    }

    void refusesATargetThatHoldsData_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("holding");
        for (const char* backend : {"sqlite", "postgresql"}) {
            for (const char* holding : {"account", "package"}) {
                QTest::addRow("%s holding one %s", backend, holding)
                    << QString::fromLatin1(backend) << QString::fromLatin1(holding);
            }
        }
    }
    void refusesATargetThatHoldsData()
    {
        QFETCH(QString, backend);
        QFETCH(QString, holding);
        const ScratchDatabase target(backend, path(QStringLiteral("target.db")));
        if (!target.available()) {
            QSKIP("ZELTAR_TEST_PG is not set: no PostgreSQL to copy into");
        }
        seedSmallSource(2, 1, 3);
        {
            Result<std::unique_ptr<Store>> store = Store::open(target.url());
            QVERIFY2(store, qPrintable(store.error()));
            if (holding == QLatin1String("account")) {
                QVERIFY(store.value()->saveUser(account(QStringLiteral("already"), QStringLiteral("먼저 온 사람"))));
            } else {
                QVERIFY(store.value()->reservePackage(QStringLiteral("GUID"), QStringLiteral("g1"), QStringLiteral("t"),
                                                      1));
            }
        }
        const Run refused = copyDb(sourceUrl(), target.url());
        QCOMPARE(refused.code, 1);
        QVERIFY(refused.out.isEmpty());
        QVERIFY2(refused.err.contains(QLatin1String("already holds")), qPrintable(refused.err));
        QCOMPARE(refused.err.count(u'\n'), 1);

        Result<std::unique_ptr<Store>> store = Store::open(target.url());
        QVERIFY(store);
        const QList<UserRecord> users = store.value()->listUsers().value();
        QCOMPARE(users.size(), holding == QLatin1String("account") ? 1 : 0);
        QVERIFY(!store.value()->findUser(QStringLiteral("u0")).value());
        QCOMPARE(store.value()->countScores().value(), std::make_pair(qint64(0), qint64(0)));
        QCOMPARE(store.value()->listItems(QStringLiteral("grade"), {}).value(), kDefaultGrades);
    }

    void refusesTheSameDatabase_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("spelling");
        QTest::newRow("sqlite, same text") << QStringLiteral("sqlite") << QStringLiteral("same");
        QTest::newRow("sqlite, another path") << QStringLiteral("sqlite") << QStringLiteral("dots");
        QTest::newRow("sqlite, a link to it") << QStringLiteral("sqlite") << QStringLiteral("link");
        QTest::newRow("postgresql, same text") << QStringLiteral("postgresql") << QStringLiteral("same");
        QTest::newRow("postgresql, another option") << QStringLiteral("postgresql") << QStringLiteral("option");
    }
    void refusesTheSameDatabase()
    {
        QFETCH(QString, backend);
        QFETCH(QString, spelling);
        const ScratchDatabase database(backend, path(QStringLiteral("source.db")));
        if (!database.available()) {
            QSKIP("ZELTAR_TEST_PG is not set: no PostgreSQL to copy into");
        }
        {
            Result<std::unique_ptr<Store>> store = Store::open(database.url());
            QVERIFY2(store, qPrintable(store.error()));
            QVERIFY(store.value()->saveUser(account(QStringLiteral("kim"), QStringLiteral("김철수"))));
        }
        QString other = database.url();
        if (spelling == QLatin1String("dots")) {
            other = QStringLiteral("sqlite:") + path(QStringLiteral("sub/../source.db"));
            QVERIFY(QDir().mkpath(path(QStringLiteral("sub"))));
        } else if (spelling == QLatin1String("link")) {
            QVERIFY(QFile::link(path(QStringLiteral("source.db")), path(QStringLiteral("link.db"))));
            other = QStringLiteral("sqlite:") + path(QStringLiteral("link.db"));
        } else if (spelling == QLatin1String("option")) {
            other += QStringLiteral("&connect_timeout=10");
        }
        const Run refused = copyDb(database.url(), other);
        QCOMPARE(refused.code, 1);
        QVERIFY2(refused.err.contains(QLatin1String("same database")), qPrintable(refused.err));
        QCOMPARE(refused.err.count(u'\n'), 1);
        Result<std::unique_ptr<Store>> store = Store::open(database.url());
        QVERIFY(store);
        QCOMPARE(store.value()->listUsers().value().size(), 1);
        QCOMPARE(store.value()->listItems(QStringLiteral("grade"), {}).value(), kDefaultGrades);
    }

    void refusesWhatCannotBeOpened_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("message");
        QTest::newRow("target refuses connections")
            << QString() << QStringLiteral("postgresql://zeltar:s3cret-pw@127.0.0.1:1/zeltar?connect_timeout=5")
            << QStringLiteral("target: cannot open postgresql://zeltar:***@127.0.0.1:1/zeltar");
        QTest::newRow("target folder cannot be made")
            << QString() << QStringLiteral("sqlite:{dir}/a-file/target.db") << QStringLiteral("target: cannot create");
        QTest::newRow("source missing") << QStringLiteral("sqlite:{dir}/missing.db") << QString()
                                        << QStringLiteral("does not exist");
        QTest::newRow("source refuses connections")
            << QStringLiteral("postgresql://zeltar:s3cret-pw@127.0.0.1:1/zeltar?connect_timeout=5") << QString()
            << QStringLiteral("source: cannot open");
        QTest::newRow("unknown address") << QStringLiteral("mysql://x/y") << QString() << QStringLiteral("--from:");
    }
    void refusesWhatCannotBeOpened()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, message);
        seedSmallSource(1, 0, 0);
        QFile blocker(path(QStringLiteral("a-file")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QString targetPath = path(QStringLiteral("target.db"));
        from = from.isEmpty() ? sourceUrl() : from.replace(QLatin1String("{dir}"), folder->path());
        to = to.isEmpty() ? QStringLiteral("sqlite:") + targetPath : to.replace(QLatin1String("{dir}"), folder->path());
        const Run refused = copyDb(from, to);
        QCOMPARE(refused.code, 1);
        QVERIFY(refused.out.isEmpty());
        QVERIFY2(refused.err.startsWith(QLatin1String("zeltar-webapp: copy-db: ")), qPrintable(refused.err));
        QVERIFY2(refused.err.contains(message), qPrintable(refused.err));
        QCOMPARE(refused.err.count(u'\n'), 1);
        QVERIFY(!refused.err.contains(QLatin1String("s3cret-pw")));
        // A source that cannot be read leaves the target untouched, not even created.
        if (to.endsWith(QLatin1String("/target.db")) && !to.contains(QLatin1String("a-file"))) {
            QVERIFY(!QFile::exists(targetPath));
        }
    }

    void failureHalfWayLeavesTheTargetEmpty_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::newRow("sqlite") << QStringLiteral("sqlite");
        QTest::newRow("postgresql") << QStringLiteral("postgresql");
    }
    void failureHalfWayLeavesTheTargetEmpty()
    {
        QFETCH(QString, backend);
        const ScratchDatabase target(backend, path(QStringLiteral("target.db")));
        if (!target.available()) {
            QSKIP("ZELTAR_TEST_PG is not set: no PostgreSQL to copy into");
        }
        seedSmallSource(3, 2, 2);
        // An answer line of a record that does not exist: the target refuses it after the
        // accounts, packages and records are already in.
        const QString connection = QStringLiteral("orphan");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            db.setDatabaseName(path(QStringLiteral("source.db")));
            QVERIFY(db.open());
            QSqlQuery query(db);
            QVERIFY(query.exec(QStringLiteral("PRAGMA foreign_keys=OFF")));
            QVERIFY(query.exec(QStringLiteral("INSERT INTO score_answers (record_id, question_no, type_code, answer, "
                                              "answer_key, mark) VALUES (99, 1, '1', '1', '1', 'O')")));
        }
        QSqlDatabase::removeDatabase(connection);

        const Run failed = copyDb(sourceUrl(), target.url());
        QCOMPARE(failed.code, 1);
        QVERIFY(failed.out.isEmpty());
        QVERIFY2(failed.err.contains(QLatin1String("copying score_answers")), qPrintable(failed.err));
        QCOMPARE(failed.err.count(u'\n'), 1);
        {
            Result<std::unique_ptr<Store>> store = Store::open(target.url());
            QVERIFY(store);
            QCOMPARE(store.value()->listUsers().value().size(), 0);
            QCOMPARE(store.value()->countScores().value(), std::make_pair(qint64(0), qint64(0)));
            QCOMPARE(store.value()->listItems(QStringLiteral("grade"), {}).value(), kDefaultGrades);
        }

        // Nothing was left half-done, so the same target takes the copy once the source is mended.
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            db.setDatabaseName(path(QStringLiteral("source.db")));
            QVERIFY(db.open());
            QSqlQuery query(db);
            QVERIFY(query.exec(QStringLiteral("DELETE FROM score_answers WHERE record_id = 99")));
        }
        QSqlDatabase::removeDatabase(connection);
        const Run copied = copyDb(sourceUrl(), target.url());
        QVERIFY2(copied.code == 0, qPrintable(copied.err));
        QVERIFY(copied.out.contains(QLatin1String("score_answers  4")));
    }

    void usage_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("no --to") << QStringList{QStringLiteral("copy-db"), QStringLiteral("--from"),
                                                QStringLiteral("sqlite:a.db")};
        QTest::newRow("no --from") << QStringList{QStringLiteral("copy-db"), QStringLiteral("--to"),
                                                  QStringLiteral("sqlite:b.db")};
        QTest::newRow("--db instead") << QStringList{QStringLiteral("copy-db"), QStringLiteral("--db"),
                                                     QStringLiteral("sqlite:a.db"), QStringLiteral("--to"),
                                                     QStringLiteral("sqlite:b.db")};
        QTest::newRow("a stray word") << QStringList{QStringLiteral("copy-db"), QStringLiteral("now"),
                                                     QStringLiteral("--from"),  QStringLiteral("sqlite:a.db"),
                                                     QStringLiteral("--to"),    QStringLiteral("sqlite:b.db")};
    }
    void usage()
    {
        QFETCH(QStringList, arguments);
        const Run result = run(arguments);
        QCOMPARE(result.code, 2);
        QVERIFY(result.err.contains(QLatin1String("copy-db --from URL --to URL")));
        QVERIFY(!QFile::exists(QStringLiteral("a.db")) && !QFile::exists(QStringLiteral("b.db")));
    }
};

QTEST_GUILESS_MAIN(TestWebCopyDb)
#include "TestWebCopyDb.moc"
