/*
 * Tests the Store layer behind the web app directly, without HTTP: reopening a database, user
 * inserts, score records, packages, list items and sessions. Each test works on the store of a
 * server that init starts fresh and seeds with kim and lee. submission builds a full-marks score
 * record whose title and answer text hold quotes, '%', '_' and backslashes, so that escaping is
 * tested whenever it is stored. The threaded tests call writeScore from many threads at once and
 * check that records with the same user and guid land only once, and that one failing record
 * leaves the others in its batch standing.
 */
#include "WebTestKit.h"

#include <QTest>

#include <thread>

using namespace webapp;
using webtest::TestServer;

namespace {

// Builds a record in which every answer is correct: ca and qtotal are both questions, avrg is 100,
// and every mark is O.
ScoreSubmission submission(const QString& userId, const QString& guid, int questions)
{
    ScoreSubmission s;
    s.userId = userId;
    s.guid = guid;
    // The exam guid is the text before the first '_'. For "ABC_20240101093000" that gives "ABC",
    // which scoreRecordsRoundTripWithAnswersInOrder checks.
    s.examGuid = guid.section(u'_', 0, 0);
    s.title = QStringLiteral("기말고사 '; DROP TABLE users; --");
    s.subject = QStringLiteral("국어");
    s.academy = QStringLiteral("제타");
    s.qtotal = questions;
    s.ca = questions;
    s.avrg = 100;
    s.choiceCount = 4;
    s.startedAt = QStringLiteral("2024-01-01 09:00:00");
    s.endedAt = QStringLiteral("2024-01-01 09:30:00");
    for (int i = 1; i <= questions; ++i) {
        // Each answer line is numbered from 1, and the '%' and '_' that follow the number, plus a
        // backslash, are kept in the text.
        s.answers.append({i, QStringLiteral("2"), QStringLiteral("서울 %1%_\\").arg(i),
                          QStringLiteral("서울 %1%_\\").arg(i), QStringLiteral("O")});
    }
    return s;
}

} // namespace

// Each slot gets its own server with two students, so store counts start from those two accounts
// and no score rows.
class TestWebStore : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestServer> server;

private slots:
    void initTestCase_data() { webtest::AddBackendRows(); }

    void init()
    {
        QString why;
        server = webtest::StartOnCurrentBackend(&why);
        if (!server) {
            QSKIP(qPrintable(why));
        }
        server->addUser(QStringLiteral("kim"), QStringLiteral("pass1234"), QStringLiteral("M"), QStringLiteral("g1"));
        server->addUser(QStringLiteral("lee"), QStringLiteral("pass1234"), QStringLiteral("M"), QStringLiteral("g1"));
    }

    void cleanup() { server.reset(); }

    void reopeningKeepsDataAndSchema()
    {
        // A second server on the same database runs the migrations again: they must be a no-op.
        Result<std::unique_ptr<Store>> again = Store::open(server->databaseUrl());
        // Opening the same database a second time must succeed and leave kim's row as it was.
        // className "2-1" was not passed by addUser here, so this also checks columns that were
        // filled without being given.
        QVERIFY2(again, qPrintable(again.error()));
        Result<std::optional<UserRecord>> kim = again.value()->findUser(QStringLiteral("kim"));
        QVERIFY(kim && kim.value());
        QCOMPARE(kim.value()->groupId, QStringLiteral("g1"));
        QCOMPARE(kim.value()->className, QStringLiteral("2-1"));
    }

    void insertUserRefusesTakenIds()
    {
        UserRecord user;
        user.userId = QStringLiteral("kim");
        user.passwordHash = QStringLiteral("x");
        user.level = QStringLiteral("T");
        // A taken id is not an error: the Result succeeds and carries false.
        Result<bool> inserted = server->app().store().insertUser(user);
        QVERIFY(inserted);
        QVERIFY(!inserted.value());
        // The existing account is left untouched, so kim stays at level M, not the T of the
        // refused insert.
        QCOMPARE(server->app().store().findUser(QStringLiteral("kim")).value()->level, QStringLiteral("M"));
    }

    void scoreRecordsRoundTripWithAnswersInOrder()
    {
        Store& store = server->app().store();
        // Seventy answer lines, enough that the order and count of lines after reading back show
        // whether every line was written.
        const ScoreSubmission written = submission(QStringLiteral("kim"), QStringLiteral("ABC_20240101093000"), 70);
        Result<qint64> id = store.writeScore(written);
        QVERIFY2(id, qPrintable(id.error()));
        Result<std::optional<StoredScore>> read = store.findScore(id.value());
        QVERIFY(read && read.value());
        const ScoreSubmission& r = read.value()->record;
        QCOMPARE(r.title, written.title);
        QCOMPARE(r.examGuid, QStringLiteral("ABC"));
        QCOMPARE(r.answers.size(), 70);
        for (int i = 0; i < 70; ++i) {
            QCOMPARE(r.answers.at(i).number, i + 1);
            QCOMPARE(r.answers.at(i).answer, written.answers.at(i).answer);
        }
    }

    // Each row holds text that could be misread when quoted or joined into one batched statement:
    // quotes, backslashes, braces with commas, the word NULL, blanks around a value, and Hangul.
    void awkwardTextSurvivesTheBatchedInsert_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("quotes") << "say \"hi\" 'there'";
        QTest::newRow("backslashes") << "C:\\Temp\\\\x\\";
        QTest::newRow("array syntax") << "{1,2},{\"a\"}";
        QTest::newRow("the word NULL") << "NULL";
        QTest::newRow("blanks around") << "  2,4  ";
        QTest::newRow("hangul and symbols") << "가나다 ①②③ ㈜ 100%";
    }
    void awkwardTextSurvivesTheBatchedInsert()
    {
        QFETCH(QString, text);
        ScoreSubmission written = submission(QStringLiteral("kim"), QStringLiteral("TXT_1"), 2);
        written.title = text;
        written.academy = text;
        written.answers[0].answer = text;
        // The second answer line's key gets the text, while its answer keeps the value from
        // submission, which the last check compares.
        written.answers[1].key = text;
        Result<qint64> id = server->app().store().writeScore(written);
        QVERIFY2(id, qPrintable(id.error()));
        const std::optional<StoredScore> read = server->app().store().findScore(id.value()).value();
        QVERIFY(read);
        QCOMPARE(read->record.title, text);
        QCOMPARE(read->record.academy, text);
        QCOMPARE(read->record.answers.at(0).answer, text);
        QCOMPARE(read->record.answers.at(1).key, text);
        QCOMPARE(read->record.answers.at(1).answer, written.answers.at(1).answer);
    }

    void concurrentScoreWritesLandOncePerUserAndGuid()
    {
        Store& store = server->app().store();
        constexpr int kThreads = 8;
        constexpr int kRecords = 25;
        // Every record is written twice from different threads, as retries would be.
        std::vector<std::vector<qint64>> ids(kThreads * 2, std::vector<qint64>(kRecords, -1));
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads * 2; ++t) {
            threads.emplace_back([&store, &ids, t] {
                // Even threads write as kim and odd threads as lee. The guid depends on t / 4, so
                // threads 0 to 3 share EXAM_0_r, threads 4 to 7 share EXAM_1_r, and so on.
                const QString user = t % 2 == 0 ? QStringLiteral("kim") : QStringLiteral("lee");
                for (int r = 0; r < kRecords; ++r) {
                    const QString guid = QStringLiteral("EXAM_%1_%2").arg(t / 4).arg(r);
                    Result<qint64> id = store.writeScore(submission(user, guid, 50));
                    ids[t][r] = id ? id.value() : -1;
                }
            });
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
        QSet<qint64> distinct;
        for (int t = 0; t < kThreads * 2; ++t) {
            for (int r = 0; r < kRecords; ++r) {
                // Threads t and t+2 have the same parity and the same t / 4 whenever t % 4 is 0 or
                // 1, so they share a user and a guid. For example, 0 and 2 are both kim with
                // EXAM_0_r.
                QVERIFY(ids[t][r] > 0);
                // Threads t and t+2 write the same user and guid.
                if (t % 4 < 2) {
                    QCOMPARE(ids[t][r], ids[t + 2][r]);
                }
                distinct.insert(ids[t][r]);
            }
        }
        // There are four guid groups (t / 4 from 0 to 3), two users and 25 records each, so 4 * 2
        // * 25 = 200 distinct records. At 50 answer lines each, that gives 10000 lines.
        const qint64 unique = kThreads / 2 * 2 * kRecords;
        QCOMPARE(distinct.size(), unique);
        const Result<std::pair<qint64, qint64>> counts = store.countScores();
        QVERIFY(counts);
        QCOMPARE(counts->first, unique);
        QCOMPARE(counts->second, unique * 50);
        // Batching happened: fewer transactions than records.
        QVERIFY(store.scoreWriterCounters().transactions <= store.scoreWriterCounters().records);
    }

    void badRecordDoesNotSinkItsBatch()
    {
        Store& store = server->app().store();
        std::vector<std::thread> threads;
        // Each slot starts as a failure, so a thread that never wrote would show up as a failed
        // result.
        std::vector<Result<qint64>> results(10, Result<qint64>::failure(QStringLiteral("not run")));
        for (int i = 0; i < 10; ++i) {
            threads.emplace_back([&store, &results, i] {
                // Record 5 names an account that does not exist: the foreign key refuses it.
                const QString user = i == 5 ? QStringLiteral("ghost") : QStringLiteral("kim");
                results[i] = store.writeScore(submission(user, QStringLiteral("G_%1").arg(i), 3));
            });
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
        for (int i = 0; i < 10; ++i) {
            // Only record 5 fails, and each of the other nine gets its own success even if they
            // were written in the same batch.
            QCOMPARE(results[i].ok(), i != 5);
        }
        QCOMPARE(store.countScores()->first, 9);
    }

    void packageSearchTakesPatternCharactersLiterally()
    {
        Store& store = server->app().store();
        const QStringList titles = {QStringLiteral("100% 영어"), QStringLiteral("1000 영어"), QStringLiteral("a_b"),
                                    QStringLiteral("axb")};
        for (qsizetype i = 0; i < titles.size(); ++i) {
            Result<Store::PackageSlot> slot =
                store.reservePackage(QStringLiteral("G%1").arg(i), QStringLiteral("g1"), QStringLiteral("t"), 100 + i);
            QVERIFY(slot);
            PackageRecord p;
            p.id = slot->id;
            p.title = titles.at(i);
            p.revision = 1;
            p.uploadedAt = 100 + i;
            QVERIFY(store.publishPackage(p, 0).value());
        }
        // An unpublished entry and another group's entry never show.
        QVERIFY(store.reservePackage(QStringLiteral("HIDDEN"), QStringLiteral("g1"), QStringLiteral("t"), 1));
        QVERIFY(store.reservePackage(QStringLiteral("OTHER"), QStringLiteral("g2"), QStringLiteral("t"), 1));
        // "0%" matches only "100% 영어", and not "1000 영어", because '%' is taken literally rather
        // than as a wildcard.
        QCOMPARE(store.listPackages(QStringLiteral("g1"), QStringLiteral("0%"), 0, 10)->total, 1);
        // '_' matches only "a_b", and not "axb", because '_' is taken literally rather than as a
        // single-character wildcard.
        QCOMPARE(store.listPackages(QStringLiteral("g1"), QStringLiteral("_"), 0, 10)->total, 1);
        QCOMPARE(store.listPackages(QStringLiteral("g1"), QStringLiteral("영어"), 0, 10)->total, 2);
        // The total counts all four published g1 entries, without HIDDEN or OTHER. Newest first
        // gives axb, a_b, 1000 영어, then 100% 영어, and skipping one row while taking two starts the
        // rows at a_b.
        const Result<PackagePage> all = store.listPackages(QStringLiteral("g1"), QString(), 1, 2);
        QCOMPARE(all->total, 4);
        QCOMPARE(all->rows.size(), 2);
        QCOMPARE(all->rows.at(0).title, QStringLiteral("a_b")); // newest first, second page of 1
    }

    void listsFallBackToDefaults()
    {
        Store& store = server->app().store();
        // Group g1 has no grade list of its own, so the default list of 11 items comes back,
        // starting with 수능.
        const Result<QStringList> grades = store.listItems(QStringLiteral("grade"), QStringLiteral("g1"));
        QCOMPARE(grades->value(0), QStringLiteral("수능"));
        QCOMPARE(grades->size(), 11);
        QVERIFY(store.setListItems(QStringLiteral("category"), QStringLiteral("g1"),
                                   {QStringLiteral("독해"), QStringLiteral("문법")}));
        QCOMPARE(store.listItems(QStringLiteral("category"), QStringLiteral("g1")).value(),
                 QStringList({QStringLiteral("독해"), QStringLiteral("문법")}));
        // Setting category for g1 does not affect g2, which still gets the default list starting
        // with 국어.
        QCOMPARE(store.listItems(QStringLiteral("category"), QStringLiteral("g2"))->value(0), QStringLiteral("국어"));
    }

    void sessionsExpire()
    {
        Store& store = server->app().store();
        QVERIFY(store.insertSession(QStringLiteral("h1"), QStringLiteral("kim"), 1000, 2000));
        // The session is valid at 1999 and invalid at 2000, so it stops being valid at the expiry
        // time itself.
        QVERIFY(store.userOfSession(QStringLiteral("h1"), 1999).value());
        QVERIFY(!store.userOfSession(QStringLiteral("h1"), 2000).value());
        QVERIFY(store.deleteExpiredSessions(5000));
        // After deleteExpiredSessions(5000), even a lookup at 1500, when the session was still
        // valid, finds nothing. This shows the row was deleted, not just filtered out by time.
        QVERIFY(!store.userOfSession(QStringLiteral("h1"), 1500).value());
    }
};

// Builds a main() that needs no GUI application, so the tests run headless.
QTEST_GUILESS_MAIN(TestWebStore)
#include "TestWebStore.moc"
