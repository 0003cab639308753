#pragma once

#include "app/Result.h"
#include "store/DatabaseUrl.h"
#include "store/SqlConnection.h"

#include <QString>

#include <memory>

namespace webapp {

/// What a copy moved, table by table.
struct CopyCounts
{
    qint64 users = 0;
    qint64 packages = 0;
    qint64 scoreRecords = 0;
    qint64 scoreAnswers = 0;
    qint64 listItems = 0;
    qint64 sessionsLeftBehind = 0; ///< sessions are never copied: everyone signs in again
};

/// Moves a server's data from one database to another, e.g. from SQLite to PostgreSQL when a
/// school outgrows one machine. Accounts, the catalogue and score records keep their ids, so report
/// card and package links stay valid; the lists replace the target's defaults. The target must hold
/// no accounts, packages or score records: a copy never merges. Everything is written in one
/// transaction on the target, so a failure leaves it as it was. Rows travel in batches, read in key
/// order from a snapshot of the source, so no table is ever held in memory whole.
class DatabaseCopier
{
public:
    struct Options
    {
        int batchRows = 250; ///< rows per read and per insert statement
    };

    DatabaseCopier(QString fromUrl, QString toUrl, Options options);
    DatabaseCopier(QString fromUrl, QString toUrl) : DatabaseCopier(std::move(fromUrl), std::move(toUrl), Options()) {}
    ~DatabaseCopier();
    DatabaseCopier(const DatabaseCopier&) = delete;
    DatabaseCopier& operator=(const DatabaseCopier&) = delete;

    /// Opens both databases (in the calling thread), brings their schemas up to date and copies.
    Result<CopyCounts> run();

    struct Table; ///< a table as the copy reads it

    /// The addresses without their passwords, for messages; valid once run() has parsed them.
    QString fromRedacted() const { return from_.redacted(); }
    QString toRedacted() const { return to_.redacted(); }

private:
    Status openBoth();
    Result<QString> identityOf(SqlConnection& connection, const DatabaseUrl& url);
    Status refuseSameDatabase();
    Status refuseFilledTarget();
    Result<CopyCounts> copyAll();
    Result<qint64> copyTable(const Table& table);
    Status moveSequencesPastCopiedIds();
    Result<qint64> countRows(SqlConnection& connection, const QString& table);

    QString fromText_;
    QString toText_;
    Options options_;
    DatabaseUrl from_;
    DatabaseUrl to_;
    std::unique_ptr<SqlConnection> source_;
    std::unique_ptr<SqlConnection> target_;
};

} // namespace webapp
