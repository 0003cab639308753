// Score record burst: many students submitting at once. Each client posts score records of
// 50 questions (about 215 form fields) to scorewrite.php, and, under the same load, the same forms
// to the no-op endpoint. Prints records per second beside no-ops per second as a ratio, the p99
// latencies, and checks that the database holds exactly the acknowledged records.
//
//   bench_webapp [--clients 200] [--records 2000] [--questions 50] [--backend sqlite|postgresql|both]
//
// PostgreSQL runs when ZELTAR_BENCH_PG or ZELTAR_TEST_PG names a database (a fresh schema is used
// and dropped). Everything runs on 127.0.0.1, bounded by --records and a two-minute deadline.
#include "WebApp.h"
#include "app/Cp949.h"
#include "http/WebServer.h"
#include "scoring/Scoring.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <chrono>
#include <cstdio>
#include <thread>

using namespace webapp;
using Clock = std::chrono::steady_clock;

namespace {

// Defaults, which main overrides and clamps. backends is filled by main from --backend and whether
// a PostgreSQL address is set.
struct Settings
{
    int clients = 200;
    int records = 2000;
    int questions = 50;
    QStringList backends;
};

struct Phase
{
    // The number of records planned, not the number of posts made. The deadline can stop a client
    // early, leaving acknowledged below sent.
    int sent = 0;
    int acknowledged = 0;
    double seconds = 0;
    std::vector<double> latenciesMs;
    QSet<qint64> ids;

    // Acknowledged replies per wall-clock second of the burst. It is 0 when no time was measured.
    double perSecond() const { return seconds > 0 ? acknowledged / seconds : 0; }
    double percentile(double p) const
    {
        if (latenciesMs.empty()) {
            return 0;
        }
        std::vector<double> sorted = latenciesMs;
        std::sort(sorted.begin(), sorted.end());
        // The index is p% of the count, rounded down and capped at the last element. With 2000
        // latencies, p99 gives index 1980 and p50 gives 1000. With 10 latencies, p99 gives 9.9,
        // which becomes 9.
        const size_t index = std::min(sorted.size() - 1, static_cast<size_t>(p / 100.0 * sorted.size()));
        return sorted[index];
    }
};

std::string cp949(const QString& text)
{
    // Korean field values are sent as CP949 bytes, not UTF-8.
    return Cp949::encode(text).toStdString();
}

httplib::MultipartFormDataItems scoreForm(const QString& userId, int record, int questions)
{
    // An upper-case 32-hex-digit UUID joined to the record number, so every form carries a
    // distinct guid.
    const QString guid = QStringLiteral("%1_%2").arg(QUuid::createUuid().toString(QUuid::Id128).toUpper()).arg(record);
    int right = 0;
    httplib::MultipartFormDataItems answers;
    for (int i = 1; i <= questions; ++i) {
        // A question is wrong when (i + record) % 3 == 0. For record 0 with 50 questions,
        // questions 3, 6, …, 48 are wrong, giving 16 wrong and right = 34.
        const bool ok = (i + record) % 3 != 0;
        right += ok ? 1 : 0;
        const std::string n = std::to_string(i);
        // Four fields per question plus the 14 header fields below make 14 + 4 × questions fields,
        // 214 for 50 questions. The report line uses the same formula.
        answers.push_back({"Q" + n, "1", {}, {}});
        answers.push_back({"A" + n, ok ? "3" : "2", {}, {}});
        answers.push_back({"SA" + n, "3", {}, {}});
        answers.push_back({"OX" + n, ok ? "O" : "X", {}, {}});
    }
    httplib::MultipartFormDataItems form = {{"cmd", "run", {}, {}},
                                            {"guid", guid.toStdString(), {}, {}},
                                            {"title", cp949(QStringLiteral("전국 연합 모의고사 영어")), {}, {}},
                                            {"subject", cp949(QStringLiteral("영어")), {}, {}},
                                            {"userid", userId.toStdString(), {}, {}},
                                            {"academy", cp949(QStringLiteral("제타학원")), {}, {}},
                                            {"avrg", std::to_string(PercentRight(right, questions)), {}, {}},
                                            {"qtotal", std::to_string(questions), {}, {}},
                                            {"ca", std::to_string(right), {}, {}},
                                            {"na", std::to_string(questions - right), {}, {}},
                                            {"st", "2024-03-05 09:00:00", {}, {}},
                                            {"et", "2024-03-05 10:10:00", {}, {}},
                                            {"qmaxno", std::to_string(questions), {}, {}},
                                            {"qnotype", "5", {}, {}}};
    // The per-question fields follow the header fields.
    form.insert(form.end(), answers.begin(), answers.end());
    return form;
}

/// Every client posts its share of the forms to the path at once; returns what came back.
Phase burst(int port, const std::vector<std::string>& cookies, const QStringList& users, int records, int questions,
            const std::string& path, Clock::time_point deadline)
{
    const int clients = static_cast<int>(cookies.size());
    // The forms are built before the clock starts: only the server's work is measured.
    std::vector<std::vector<httplib::MultipartFormDataItems>> forms(clients);
    // Records go round-robin: record r goes to client r % clients, built for that client's own
    // user, so the userid matches the client's cookie. 2000 records over 200 clients gives 10
    // each; with 2001, client 0 gets 11.
    for (int r = 0; r < records; ++r) {
        forms[r % clients].push_back(scoreForm(users.at(r % clients), r, questions));
    }
    std::vector<std::vector<double>> latencies(clients);
    // Each thread writes only its own slot, so no locking is needed. Only the shared count is
    // atomic, and the slots are merged after join.
    std::vector<QList<qint64>> ids(clients);
    std::atomic<int> acknowledged = 0;
    // The main thread is the extra participant. The clock starts only once every client thread has
    // connected and reached the barrier.
    std::barrier start(clients + 1);
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            httplib::Client client("127.0.0.1", port);
            client.set_keep_alive(true);
            client.set_read_timeout(60, 0);
            client.set_write_timeout(60, 0);
            const httplib::Headers headers = {{"Cookie", cookies[c]}};
            client.Get("/webapp/ping"); // connect before the clock starts
            start.arrive_and_wait();
            for (const auto& form : forms[c]) {
                // Checked before each post. Forms left after the deadline are never sent.
                if (Clock::now() > deadline) {
                    break;
                }
                const auto sent = Clock::now();
                const httplib::Result reply = client.Post(path, headers, form);
                // A latency is recorded for every post, including failed or rejected ones.
                latencies[c].push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
                if (!reply || reply->status != 200) {
                    continue;
                }
                const std::string& body = reply->body;
                // The no-op path counts only a "pong" body. Score posts count only bodies starting
                // with "<LID>", and the text after those five characters is read as the stored
                // record id.
                if (path == "/webapp/ping") {
                    acknowledged += body == "pong" ? 1 : 0;
                } else if (body.rfind("<LID>", 0) == 0) {
                    ids[c].append(std::stoll(body.substr(5)));
                    acknowledged += 1;
                }
            }
        });
    }
    start.arrive_and_wait();
    const auto began = Clock::now();
    for (std::thread& thread : threads) {
        thread.join();
    }
    Phase phase;
    // Measured from the barrier release to the last thread joining.
    phase.seconds = std::chrono::duration<double>(Clock::now() - began).count();
    phase.sent = records;
    phase.acknowledged = acknowledged;
    for (int c = 0; c < clients; ++c) {
        phase.latenciesMs.insert(phase.latenciesMs.end(), latencies[c].begin(), latencies[c].end());
        for (const qint64 id : ids[c]) {
            // A set collapses duplicate ids. runBackend compares its size with acknowledged to
            // detect two acknowledgements sharing one id.
            phase.ids.insert(id);
        }
    }
    return phase;
}

void dropSchema(const QString& baseUrl, const QString& schema)
{
    const Result<DatabaseUrl> url = DatabaseUrl::parse(baseUrl);
    if (!url) {
        return;
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("bench-drop"));
        db.setHostName(url->host);
        db.setPort(url->port);
        db.setDatabaseName(url->database);
        db.setUserName(url->user);
        db.setPassword(url->password);
        if (db.open()) {
            QSqlQuery query(db);
            // Keeps the CASCADE notices for dropped tables off the output.
            query.exec(QStringLiteral("SET client_min_messages TO warning"));
            query.exec(QStringLiteral("DROP SCHEMA IF EXISTS \"%1\" CASCADE").arg(schema));
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-drop"));
}

/// Runs both phases on one backend; false when the check of the stored records fails.
bool runBackend(const QString& backend, const Settings& settings)
{
    QTemporaryDir folder;
    QString databaseUrl;
    QString schema;
    // The first variable wins. The second is used only when the first is empty.
    const QString pgBase = qEnvironmentVariable("ZELTAR_BENCH_PG", qEnvironmentVariable("ZELTAR_TEST_PG"));
    if (backend == QLatin1String("postgresql")) {
        schema = QStringLiteral("bench_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
        // The schema is added as a query parameter, joined with '&' when the address already has
        // one and with '?' otherwise.
        databaseUrl = pgBase + (pgBase.contains(u'?') ? u'&' : u'?') + QStringLiteral("schema=") + schema;
    } else {
        databaseUrl = QStringLiteral("sqlite:") + folder.filePath(QStringLiteral("bench.db"));
    }
    bool passed = false;
    {
        WebAppOptions options;
        options.databaseUrl = databaseUrl;
        options.dataFolder = folder.filePath(QStringLiteral("data"));
        options.hashStrength = PasswordHasher::Strength::Minimal; // set-up logins are not what is measured
        Result<std::unique_ptr<WebApp>> app = WebApp::open(options);
        if (!app) {
            std::fprintf(stderr, "%s: cannot open: %s\n", qPrintable(backend), qPrintable(app.error()));
            return false;
        }
        QStringList users;
        for (int c = 0; c < settings.clients; ++c) {
            // Users b0000, b0001, … all share one password, which the login loop below relies on.
            const QString id = QStringLiteral("b%1").arg(c, 4, 10, QLatin1Char('0'));
            users.append(id);
            const NewAccount account{
                id, QStringLiteral("bench-pass"), QStringLiteral("M"),    QStringLiteral("학생"), {},
                {}, QStringLiteral("제타학원"),   QStringLiteral("bench")};
            if (!app.value()->accounts().addAccount(account)) {
                std::fprintf(stderr, "cannot add %s\n", qPrintable(id));
                return false;
            }
        }
        WebServer::Options serverOptions;
        serverOptions.threads = settings.clients + 16; // one per connection, as cpp-httplib serves them
        std::atomic<qint64> logLines = 0;
        // Log text is counted and then discarded, so it never reaches the output.
        serverOptions.log = [&logLines](const QString&) {
            ++logLines;
        };
        WebServer server(*app.value(), serverOptions);
        // Port 0 lets the system choose a free port, and the result holds the one actually bound.
        Result<int> port = server.start(QStringLiteral("127.0.0.1"), 0);
        if (!port) {
            std::fprintf(stderr, "cannot listen: %s\n", qPrintable(port.error()));
            return false;
        }
        std::vector<std::string> cookies;
        for (const QString& user : users) {
            httplib::Client client("127.0.0.1", port.value());
            const httplib::Result reply =
                client.Post("/webapp/login.php", httplib::MultipartFormDataItems{{"cmd", "-", {}, {}},
                                                                                 {"uid", user.toStdString(), {}, {}},
                                                                                 {"upwd", "bench-pass", {}, {}}});
            const std::string cookie = reply ? reply->get_header_value("Set-Cookie") : std::string();
            // Keeps only the name=value part before the first ';'. A failed login leaves an empty
            // cookie, and that client's posts then go without a session.
            cookies.push_back(cookie.substr(0, cookie.find(';')));
        }

        // One deadline covers both phases, so a slow no-op phase leaves less time for the score
        // phase.
        const auto deadline = Clock::now() + std::chrono::minutes(2);
        const Phase noop =
            burst(port.value(), cookies, users, settings.records, settings.questions, "/webapp/ping", deadline);
        const Phase scores = burst(port.value(), cookies, users, settings.records, settings.questions,
                                   "/webapp/scorewrite.php", deadline);
        // Counting happens after the server stops, so no request is still writing.
        server.stop();

        const Result<std::pair<qint64, qint64>> stored = app.value()->store().countScores();
        const ScoreBatchWriter::Counters batches = app.value()->store().scoreWriterCounters();
        // Passing needs four things: the count query succeeded, the stored records equal the
        // acknowledged ones, every acknowledgement had a distinct id, and the answer lines equal
        // acknowledged × questions (2000 × 50 = 100000).
        passed = stored && stored->first == scores.acknowledged && scores.ids.size() == scores.acknowledged &&
                 stored->second == static_cast<qint64>(scores.acknowledged) * settings.questions;

        std::printf("\n== %s: %d clients, %d records of %d questions (%d form fields)\n", qPrintable(backend),
                    settings.clients, settings.records, settings.questions, 14 + 4 * settings.questions);
        std::printf("no-op endpoint   : %5d/%d answered in %6.2f s = %8.1f /s   p50 %7.1f ms   p99 %7.1f ms\n",
                    noop.acknowledged, noop.sent, noop.seconds, noop.perSecond(), noop.percentile(50),
                    noop.percentile(99));
        std::printf("scorewrite.php   : %5d/%d acknowledged in %6.2f s = %8.1f /s   p50 %7.1f ms   p99 %7.1f ms\n",
                    scores.acknowledged, scores.sent, scores.seconds, scores.perSecond(), scores.percentile(50),
                    scores.percentile(99));
        std::printf("ratio records/s : no-op/s = %.2f (goal 0.5 or more)\n",
                    noop.perSecond() > 0 ? scores.perSecond() / noop.perSecond() : 0.0);
        std::printf("group commit     : %lld records in %lld transactions (%.1f per commit)\n",
                    static_cast<long long>(batches.records), static_cast<long long>(batches.transactions),
                    batches.transactions > 0 ? static_cast<double>(batches.records) / batches.transactions : 0.0);
        std::printf("database check   : %lld records, %lld answer lines stored for %d acknowledged: %s\n",
                    stored ? static_cast<long long>(stored->first) : -1LL,
                    stored ? static_cast<long long>(stored->second) : -1LL, scores.acknowledged,
                    passed ? "exact" : "MISMATCH");
    }
    if (!schema.isEmpty()) {
        // Only PostgreSQL sets a schema. The drop connects with the base address, without the
        // schema parameter.
        dropSchema(pgBase, schema);
    }
    return passed;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Settings settings;
    const QStringList args = app.arguments().mid(1);
    QString backend = QStringLiteral("both");
    // Options are read in name/value pairs. A trailing name with no value is ignored.
    for (qsizetype i = 0; i + 1 < args.size(); i += 2) {
        const QString& name = args.at(i);
        const QString& value = args.at(i + 1);
        if (name == QLatin1String("--clients")) {
            settings.clients = std::clamp(value.toInt(), 1, 1000);
        } else if (name == QLatin1String("--records")) {
            settings.records = std::clamp(value.toInt(), 1, 100000);
        } else if (name == QLatin1String("--questions")) {
            settings.questions = std::clamp(value.toInt(), 1, 1000);
        } else if (name == QLatin1String("--backend")) {
            // Any value other than sqlite, postgresql or both selects no backend, and the bench
            // then exits 0 without running anything.
            backend = value;
        } else {
            std::fprintf(stderr, "unknown option %s\n", qPrintable(name));
            return 2;
        }
    }
    const bool havePostgres =
        !qEnvironmentVariable("ZELTAR_BENCH_PG", qEnvironmentVariable("ZELTAR_TEST_PG")).isEmpty();
    if (backend == QLatin1String("both") || backend == QLatin1String("sqlite")) {
        settings.backends << QStringLiteral("sqlite");
    }
    if (backend == QLatin1String("both") || backend == QLatin1String("postgresql")) {
        if (havePostgres) {
            settings.backends << QStringLiteral("postgresql");
        } else {
            std::printf("PostgreSQL skipped: set ZELTAR_BENCH_PG (or ZELTAR_TEST_PG) to a database address\n");
        }
    }
    bool allPassed = true;
    for (const QString& name : std::as_const(settings.backends)) {
        // runBackend is called before the && so every backend runs even after one has failed.
        allPassed = runBackend(name, settings) && allPassed;
    }
    // 0 when every backend passed, 1 on a setup failure or a mismatch. Unknown options already
    // returned 2.
    return allPassed ? 0 : 1;
}
