#pragma once

#include "app/Result.h"
#include "store/DatabaseUrl.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <memory>

namespace webapp {

enum class SqlDialect
{
    Sqlite,
    Postgres
};

/// One database connection, owned by the thread that opened it (Qt Sql allows no other use).
/// Statements are prepared once per connection and reused, which matters for PostgreSQL where
/// each prepare is a round trip.
class SqlConnection
{
public:
    /// Opens a connection in the calling thread. SQLite connections run in WAL mode with
    /// synchronous=FULL, so a committed transaction survives a power cut.
    static Result<std::unique_ptr<SqlConnection>> open(const DatabaseUrl& url);
    ~SqlConnection();
    SqlConnection(const SqlConnection&) = delete;
    SqlConnection& operator=(const SqlConnection&) = delete;

    SqlDialect dialect() const { return dialect_; }

    /// Runs a statement with its values bound in order. Values are always bound, never spliced.
    /// The returned query is positioned before its first row; call finish() when done with it.
    Result<QSqlQuery*> run(const QString& sql, const QVariantList& values = {});

    /// Runs a statement that takes no values and returns nothing (BEGIN, COMMIT, DDL).
    Status runPlain(const QString& sql);

    /// Starts a write transaction; on SQLite it takes the write lock at once so that two writers
    /// never deadlock upgrading their locks.
    Status beginWrite();
    Status commit();
    void rollback();

    /// After a failure: checks the connection and opens it again if it broke.
    void recoverIfBroken();

private:
    SqlConnection(const DatabaseUrl& url, QString name);
    Status connect();
    void disconnect();

    DatabaseUrl url_;
    SqlDialect dialect_;
    QString name_;
    QSqlDatabase db_;
    QHash<QString, std::shared_ptr<QSqlQuery>> prepared_;
    bool suspect_ = false;
};

} // namespace webapp
