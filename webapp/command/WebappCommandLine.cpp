#include "WebappCommandLine.h"

#include "WebApp.h"
#include "demo/DemoSeeder.h"
#include "http/WebServer.h"
#include "store/DatabaseCopier.h"

#include <QHash>

#include <atomic>
#include <thread>

#ifdef Q_OS_UNIX
#include <csignal>
#include <pthread.h>
#endif

namespace webapp {

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

const char* const kUsage =
    "usage:\n"
    "  zeltar-webapp serve --listen 127.0.0.1:8080 --db sqlite:/path/z.db --data DIR [--threads N]\n"
    "  zeltar-webapp user add --db URL --id ID --password PW --level L --name N --school S --class C\n"
    "                         --academy A --group G\n"
    "  zeltar-webapp user approve ID [--db URL]\n"
    "  zeltar-webapp user list [--db URL]\n"
    "  zeltar-webapp demo --db URL --data DIR\n"
    "  zeltar-webapp copy-db --from URL --to URL\n"
    "The database is sqlite:PATH or postgresql://USER:PASSWORD@HOST:PORT/DB. Without --db it is\n"
    "$ZELTAR_WEBAPP_DB, else sqlite:zeltar-webapp.db; without --data $ZELTAR_WEBAPP_DATA, else zeltar-data.\n"
    "The package password is $ZELTAR_PACKAGE_PASSWORD, else the installation default.\n"
    "copy-db moves everything but sessions into an empty database (stop the server first); the data\n"
    "folder stays as it is.\n";

struct Parsed
{
    QStringList positional;
    QHash<QString, QString> options;
};

/// Splits "--name value" pairs from the rest; every option takes a value.
std::optional<Parsed> parse(const QStringList& arguments, QTextStream& err)
{
    Parsed parsed;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (!argument.startsWith(QLatin1String("--"))) {
            parsed.positional.append(argument);
            continue;
        }
        if (i + 1 >= arguments.size()) {
            err << "option " << argument << " needs a value\n" << kUsage;
            return std::nullopt;
        }
        if (parsed.options.contains(argument)) {
            err << "option " << argument << " is given twice\n";
            return std::nullopt;
        }
        parsed.options.insert(argument, arguments.at(++i));
    }
    return parsed;
}

bool onlyKnownOptions(const Parsed& parsed, const QStringList& known, QTextStream& err)
{
    for (auto it = parsed.options.constBegin(); it != parsed.options.constEnd(); ++it) {
        if (!known.contains(it.key())) {
            err << "unknown option " << it.key() << '\n' << kUsage;
            return false;
        }
    }
    return true;
}

QString databaseOf(const Parsed& parsed)
{
    if (parsed.options.contains(QStringLiteral("--db"))) {
        return parsed.options.value(QStringLiteral("--db"));
    }
    const QString fromEnvironment = qEnvironmentVariable("ZELTAR_WEBAPP_DB");
    return fromEnvironment.isEmpty() ? QStringLiteral("sqlite:zeltar-webapp.db") : fromEnvironment;
}

QString dataOf(const Parsed& parsed)
{
    if (parsed.options.contains(QStringLiteral("--data"))) {
        return parsed.options.value(QStringLiteral("--data"));
    }
    const QString fromEnvironment = qEnvironmentVariable("ZELTAR_WEBAPP_DATA");
    return fromEnvironment.isEmpty() ? QStringLiteral("zeltar-data") : fromEnvironment;
}

/// The accounts part alone: user commands need no data folder.
struct AccountsOnly
{
    std::unique_ptr<Store> store;
    std::unique_ptr<PasswordHasher> hasher;
    std::unique_ptr<SessionService> sessions;
    std::unique_ptr<AccountService> accounts;
};

std::optional<AccountsOnly> openAccounts(const Parsed& parsed, QTextStream& err)
{
    Result<std::unique_ptr<Store>> store = Store::open(databaseOf(parsed), Store::Options{1, 16});
    if (!store) {
        err << "zeltar-webapp: " << store.error() << '\n';
        return std::nullopt;
    }
    AccountsOnly opened;
    opened.store = std::move(store).value();
    opened.hasher = std::make_unique<PasswordHasher>();
    opened.sessions = std::make_unique<SessionService>(*opened.store);
    opened.accounts = std::make_unique<AccountService>(*opened.store, *opened.hasher, *opened.sessions);
    return opened;
}

int userAdd(const Parsed& parsed, QTextStream& out, QTextStream& err)
{
    const QStringList known = {QStringLiteral("--db"),    QStringLiteral("--id"),      QStringLiteral("--password"),
                               QStringLiteral("--level"), QStringLiteral("--name"),    QStringLiteral("--school"),
                               QStringLiteral("--class"), QStringLiteral("--academy"), QStringLiteral("--group")};
    if (!onlyKnownOptions(parsed, known, err)) {
        return kExitUsage;
    }
    for (const char* required : {"--id", "--password", "--level", "--name", "--group"}) {
        if (!parsed.options.contains(QLatin1String(required))) {
            err << "user add needs " << required << '\n' << kUsage;
            return kExitUsage;
        }
    }
    std::optional<AccountsOnly> opened = openAccounts(parsed, err);
    if (!opened) {
        return kExitFailed;
    }
    const auto option = [&parsed](const char* name) {
        return parsed.options.value(QLatin1String(name));
    };
    const NewAccount account{option("--id"),     option("--password"), option("--level"),   option("--name"),
                             option("--school"), option("--class"),    option("--academy"), option("--group")};
    Result<UserRecord> added = opened->accounts->addAccount(account);
    if (!added) {
        err << "zeltar-webapp: " << added.error() << '\n';
        return kExitFailed;
    }
    if (account.password.size() > 16) {
        err << "note: the client's password box takes 16 characters; this password cannot be typed there\n";
    }
    out << "added " << added->userId << " (level " << added->level << ", group " << added->groupId << ")\n";
    return kExitOk;
}

int userApprove(const Parsed& parsed, QTextStream& out, QTextStream& err)
{
    if (!onlyKnownOptions(parsed, {QStringLiteral("--db")}, err)) {
        return kExitUsage;
    }
    if (parsed.positional.size() != 3) {
        err << "user approve takes one user id\n" << kUsage;
        return kExitUsage;
    }
    std::optional<AccountsOnly> opened = openAccounts(parsed, err);
    if (!opened) {
        return kExitFailed;
    }
    const QString userId = parsed.positional.at(2);
    Result<bool> approved = opened->accounts->approve(userId);
    if (!approved) {
        err << "zeltar-webapp: " << approved.error() << '\n';
        return kExitFailed;
    }
    if (!approved.value()) {
        err << "zeltar-webapp: " << userId << " is not an account waiting for approval\n";
        return kExitFailed;
    }
    out << "approved " << userId << " (level " << kStudentLevel << ")\n";
    return kExitOk;
}

int userList(const Parsed& parsed, QTextStream& out, QTextStream& err)
{
    if (!onlyKnownOptions(parsed, {QStringLiteral("--db")}, err)) {
        return kExitUsage;
    }
    std::optional<AccountsOnly> opened = openAccounts(parsed, err);
    if (!opened) {
        return kExitFailed;
    }
    Result<QList<UserRecord>> users = opened->accounts->listAccounts();
    if (!users) {
        err << "zeltar-webapp: " << users.error() << '\n';
        return kExitFailed;
    }
    out << "id\tlevel\tgroup\tname\tschool\tclass\tacademy\n";
    for (const UserRecord& user : users.value()) {
        out << user.userId << '\t' << user.level << '\t' << user.groupId << '\t' << user.name << '\t' << user.school
            << '\t' << user.className << '\t' << user.academy << '\n';
    }
    return kExitOk;
}

int demo(const Parsed& parsed, QTextStream& out, QTextStream& err)
{
    if (!onlyKnownOptions(parsed, {QStringLiteral("--db"), QStringLiteral("--data")}, err)) {
        return kExitUsage;
    }
    WebAppOptions options;
    options.databaseUrl = databaseOf(parsed);
    options.dataFolder = dataOf(parsed);
    options.store = Store::Options{1, 16};
    Result<std::unique_ptr<WebApp>> app = WebApp::open(options);
    if (!app) {
        err << "zeltar-webapp: " << app.error() << '\n';
        return kExitFailed;
    }
    const Status seeded = SeedDemo(*app.value(), [&out](const QString& line) { out << line << '\n'; });
    if (!seeded) {
        err << "zeltar-webapp: " << seeded.error() << '\n';
        return kExitFailed;
    }
    out << "demo accounts (group " << kDemoGroup << "):\n"
        << "  student  " << kDemoStudentId << " / " << kDemoStudentPassword << '\n'
        << "  teacher  " << kDemoTeacherId << " / " << kDemoTeacherPassword << '\n';
    return kExitOk;
}

int copyDatabase(const Parsed& parsed, QTextStream& out, QTextStream& err)
{
    if (!onlyKnownOptions(parsed, {QStringLiteral("--from"), QStringLiteral("--to")}, err)) {
        return kExitUsage;
    }
    // No defaults here: copying from or into a guessed database is never what was meant.
    for (const char* required : {"--from", "--to"}) {
        if (!parsed.options.contains(QLatin1String(required))) {
            err << "copy-db needs " << required << '\n' << kUsage;
            return kExitUsage;
        }
    }
    DatabaseCopier copier(parsed.options.value(QStringLiteral("--from")), parsed.options.value(QStringLiteral("--to")));
    const Result<CopyCounts> copied = copier.run();
    if (!copied) {
        err << "zeltar-webapp: copy-db: " << copied.error().simplified() << '\n';
        return kExitFailed;
    }
    const CopyCounts& counts = copied.value();
    out << "copied " << copier.fromRedacted() << " to " << copier.toRedacted() << ":\n"
        << "  users          " << counts.users << '\n'
        << "  packages       " << counts.packages << '\n'
        << "  score_records  " << counts.scoreRecords << '\n'
        << "  score_answers  " << counts.scoreAnswers << '\n'
        << "  list_items     " << counts.listItems << '\n'
        << "sessions were not copied (" << counts.sessionsLeftBehind << " in the source): everyone signs in again.\n"
        << "Start the server on the new database with the same data folder.\n";
    return kExitOk;
}

#ifdef Q_OS_UNIX
/// Blocks SIGINT and SIGTERM in this thread and every thread it starts later; the returned set is
/// then waited for on one thread of our own, where stopping the server is safe.
sigset_t blockStopSignals()
{
    sigset_t stopSet;
    sigemptyset(&stopSet);
    sigaddset(&stopSet, SIGINT);
    sigaddset(&stopSet, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSet, nullptr);
    return stopSet;
}
#endif

int serve(const Parsed& parsed, QTextStream& out, QTextStream& err)
{
    if (!onlyKnownOptions(
            parsed,
            {QStringLiteral("--listen"), QStringLiteral("--db"), QStringLiteral("--data"), QStringLiteral("--threads")},
            err)) {
        return kExitUsage;
    }
    const QString listen = parsed.options.value(QStringLiteral("--listen"), QStringLiteral("127.0.0.1:8080"));
    const qsizetype colon = listen.lastIndexOf(u':');
    bool portOk = false;
    const int port = colon > 0 ? listen.mid(colon + 1).toInt(&portOk) : 0;
    if (!portOk || port < 0 || port > 65535) {
        err << "zeltar-webapp: --listen takes HOST:PORT, e.g. 127.0.0.1:8080 (port 0 picks a free one)\n";
        return kExitUsage;
    }
    const QString host = listen.left(colon);
    WebServer::Options serverOptions;
    if (parsed.options.contains(QStringLiteral("--threads"))) {
        bool ok = false;
        serverOptions.threads = parsed.options.value(QStringLiteral("--threads")).toInt(&ok);
        if (!ok || serverOptions.threads < 2 || serverOptions.threads > 1024) {
            err << "zeltar-webapp: --threads takes a number from 2 to 1024\n";
            return kExitUsage;
        }
    }
#ifdef Q_OS_UNIX
    sigset_t stopSignals = blockStopSignals();
#endif
    WebAppOptions options;
    options.databaseUrl = databaseOf(parsed);
    options.dataFolder = dataOf(parsed);
    Result<std::unique_ptr<WebApp>> app = WebApp::open(options);
    if (!app) {
        err << "zeltar-webapp: " << app.error() << '\n';
        return kExitFailed;
    }
    WebServer server(*app.value(), serverOptions);
    Result<int> bound = server.bind(host, port);
    if (!bound) {
        err << "zeltar-webapp: " << bound.error() << '\n';
        return kExitFailed;
    }
    const Result<DatabaseUrl> url = DatabaseUrl::parse(options.databaseUrl);
    out << "zeltar-webapp: serving http://" << host << ':' << bound.value() << "/webapp/ (database " << url->redacted()
        << ", data " << options.dataFolder << ")\n";
    out.flush();
#ifdef Q_OS_UNIX
    std::atomic<bool> serving = true;
    std::thread stopper([&server, &serving, stopSignals] {
        // Waits in short steps, so it also ends when run() returns for another reason.
        const timespec step{0, 200L * 1000 * 1000};
        while (serving) {
            if (sigtimedwait(&stopSignals, nullptr, &step) > 0) {
                server.stop();
                return;
            }
        }
    });
    server.run();
    serving = false;
    stopper.join();
#else
    server.run();
#endif
    out << "zeltar-webapp: stopped\n";
    return kExitOk;
}

} // namespace

int RunWebappCommand(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    if (arguments.value(0) == QLatin1String("help") || arguments.contains(QLatin1String("--help")) ||
        arguments.contains(QLatin1String("-h"))) {
        out << kUsage;
        return kExitOk;
    }
    std::optional<Parsed> parsed = parse(arguments, err);
    if (!parsed) {
        return kExitUsage;
    }
    const QStringList& words = parsed->positional;
    const QString command = words.value(0);
    if (command == QLatin1String("serve") && words.size() == 1) {
        return serve(*parsed, out, err);
    }
    if (command == QLatin1String("demo") && words.size() == 1) {
        return demo(*parsed, out, err);
    }
    if (command == QLatin1String("copy-db") && words.size() == 1) {
        return copyDatabase(*parsed, out, err);
    }
    if (command == QLatin1String("user")) {
        const QString action = words.value(1);
        if (action == QLatin1String("add") && words.size() == 2) {
            return userAdd(*parsed, out, err);
        }
        if (action == QLatin1String("approve")) {
            return userApprove(*parsed, out, err);
        }
        if (action == QLatin1String("list") && words.size() == 2) {
            return userList(*parsed, out, err);
        }
    }
    err << kUsage;
    return kExitUsage;
}

} // namespace webapp
