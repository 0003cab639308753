/*
 * Wraps one Qt Sql connection. open builds it under a unique name, and connect applies the driver
 * settings and the per-session setup. run prepares each distinct SQL text once and keeps it in
 * prepared_ for reuse. Any failed prepare or execution sets suspect_, and recoverIfBroken then
 * pings the server and rebuilds the connection only if the ping fails. commit and rollback first
 * finish every cached statement, and disconnect empties the cache before closing, since the cached
 * queries belong to the database being removed.
 */
#include "SqlConnection.h"

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>

namespace webapp {

namespace {

QString nextConnectionName()
{
    // Qt Sql keys connections by name across the whole process, and connections are opened from
    // several threads, so the counter is atomic and each connection gets a name no other has.
    static QAtomicInt counter;
    return QStringLiteral("zeltar-webapp-%1").arg(counter.fetchAndAddRelaxed(1));
}

// A cache bigger than this means statements are built from changing text; start afresh rather than grow.
constexpr qsizetype kMaxPrepared = 128;

QString describe(const QSqlError& error)
{
    const QString text = error.text().trimmed();
    return text.isEmpty() ? QStringLiteral("database error") : text;
}

} // namespace

SqlConnection::SqlConnection(const DatabaseUrl& url, QString name)
    : url_(url), dialect_(url.kind == DatabaseUrl::Kind::Sqlite ? SqlDialect::Sqlite : SqlDialect::Postgres),
      name_(std::move(name))
{
}

Result<std::unique_ptr<SqlConnection>> SqlConnection::open(const DatabaseUrl& url)
{
    std::unique_ptr<SqlConnection> connection(new SqlConnection(url, nextConnectionName()));
    if (Status connected = connection->connect(); !connected) {
        return connected;
    }
    return connection;
}

SqlConnection::~SqlConnection()
{
    disconnect();
}

Status SqlConnection::connect()
{
    if (dialect_ == SqlDialect::Sqlite) {
        const QFileInfo file(url_.sqlitePath);
        if (!QDir().mkpath(file.absolutePath())) {
            return Status::failure(QStringLiteral("cannot create the folder of %1").arg(url_.sqlitePath));
        }
        db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db_.setDatabaseName(url_.sqlitePath);
        db_.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=15000"));
    } else {
        db_ = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name_);
        db_.setHostName(url_.host);
        db_.setPort(url_.port);
        db_.setDatabaseName(url_.database);
        db_.setUserName(url_.user);
        db_.setPassword(url_.password);
        db_.setConnectOptions(url_.connectOptions);
    }
    // isValid is false when the named driver plugin could not be loaded; the driver name is read
    // before disconnect resets db_.
    if (!db_.isValid()) {
        const QString driver = db_.driverName();
        disconnect();
        return Status::failure(QStringLiteral("the Qt Sql driver %1 is not installed").arg(driver));
    }
    if (!db_.open()) {
        const QString message = describe(db_.lastError());
        disconnect();
        return Status::failure(QStringLiteral("cannot open %1: %2").arg(url_.redacted(), message));
    }
    QStringList setup;
    if (dialect_ == SqlDialect::Sqlite) {
        setup = {QStringLiteral("PRAGMA journal_mode=WAL"), QStringLiteral("PRAGMA synchronous=FULL"),
                 QStringLiteral("PRAGMA foreign_keys=ON")};
    } else {
        // Notices ("already exists, skipping") would otherwise go to stderr on every connection.
        setup = {QStringLiteral("SET client_min_messages TO warning")};
        if (!url_.schema.isEmpty()) {
            // The name was checked to be a plain identifier, so quoting it is enough.
            setup << QStringLiteral("CREATE SCHEMA IF NOT EXISTS \"%1\"").arg(url_.schema)
                  << QStringLiteral("SET search_path TO \"%1\"").arg(url_.schema);
        }
    }
    for (const QString& statement : setup) {
        if (Status done = runPlain(statement); !done) {
            disconnect();
            return done;
        }
    }
    // A fresh connection clears the flag, so recoverIfBroken leaves it alone until the next
    // failure.
    suspect_ = false;
    return {};
}

void SqlConnection::disconnect()
{
    // Cached queries are bound to db_, so they go before the close; removeDatabase comes last,
    // once db_ no longer refers to the connection.
    prepared_.clear();
    if (db_.isValid()) {
        db_.close();
    }
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(name_);
}

Result<QSqlQuery*> SqlConnection::run(const QString& sql, const QVariantList& values)
{
    // operator[] inserts an empty slot for new text, so the size check below already counts it.
    // With 128 statements cached, a new text makes 129, which is over kMaxPrepared, so the cache
    // is emptied and the call repeats, this time inserting into an empty cache.
    std::shared_ptr<QSqlQuery>& slot = prepared_[sql];
    if (!slot) {
        if (prepared_.size() > kMaxPrepared) {
            prepared_.clear();
            return run(sql, values);
        }
        auto query = std::make_shared<QSqlQuery>(db_);
        query->setForwardOnly(true);
        if (!query->prepare(sql)) {
            suspect_ = true;
            const QString message = describe(query->lastError());
            // The empty slot is dropped so a statement that fails to prepare is tried afresh next
            // time rather than left as a null entry.
            prepared_.remove(sql);
            return Result<QSqlQuery*>::failure(message);
        }
        slot = std::move(query);
    }
    QSqlQuery* query = slot.get();
    // finish releases the rows of this cached query's previous use before it is bound again; the
    // returned pointer stays owned by the cache.
    query->finish();
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QVariant& value = values.at(i);
        // The drivers bind a null QString as SQL NULL; our text columns hold "" instead.
        if (value.typeId() == QMetaType::QString && value.toString().isNull()) {
            query->bindValue(static_cast<int>(i), QStringLiteral(""));
        } else {
            query->bindValue(static_cast<int>(i), value);
        }
    }
    if (!query->exec()) {
        suspect_ = true;
        return Result<QSqlQuery*>::failure(describe(query->lastError()));
    }
    return query;
}

Status SqlConnection::runPlain(const QString& sql)
{
    QSqlQuery query(db_);
    if (!query.exec(sql)) {
        suspect_ = true;
        return Status::failure(describe(query.lastError()));
    }
    return {};
}

Status SqlConnection::beginWrite()
{
    return runPlain(dialect_ == SqlDialect::Sqlite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
}

Status SqlConnection::commit()
{
    // Statements still holding rows would keep SQLite's read snapshot open across the commit.
    for (const auto& query : std::as_const(prepared_)) {
        query->finish();
    }
    return runPlain(QStringLiteral("COMMIT"));
}

void SqlConnection::rollback()
{
    for (const auto& query : std::as_const(prepared_)) {
        query->finish();
    }
    // A failed ROLLBACK is not reported and does not set suspect_.
    QSqlQuery query(db_);
    query.exec(QStringLiteral("ROLLBACK"));
}

void SqlConnection::recoverIfBroken()
{
    if (!suspect_) {
        return;
    }
    // The flag is cleared first; a live connection answering SELECT 1 keeps its cached statements,
    // and only a dead one is rebuilt.
    suspect_ = false;
    for (const auto& query : std::as_const(prepared_)) {
        query->finish();
    }
    QSqlQuery ping(db_);
    if (db_.isOpen() && ping.exec(QStringLiteral("SELECT 1"))) {
        return;
    }
    // The ping query is released before disconnect so no query still refers to the database being
    // removed.
    ping = QSqlQuery();
    disconnect();
    // A failed reconnect leaves the connection closed; the next statement reports it and tries again.
    if (!connect()) {
        suspect_ = true;
    }
}

} // namespace webapp
