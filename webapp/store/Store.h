#pragma once

#include "app/Result.h"
#include "store/DatabaseUrl.h"
#include "store/Records.h"
#include "store/ScoreBatchWriter.h"
#include "store/SqlExecutor.h"

#include <QStringList>

#include <memory>
#include <optional>

namespace webapp {

/// All SQL of the server, over SQLite or PostgreSQL through Qt Sql. Every value is bound as a
/// parameter. Calls block the caller until the database has answered; they are safe from any thread.
class Store
{
public:
    struct Options
    {
        int connections = 4; ///< connections for reads and small writes
        int maxScoreBatch = 256;
    };

    /// Connects and brings the schema up to date.
    static Result<std::unique_ptr<Store>> open(const QString& databaseUrl, const Options& options);
    static Result<std::unique_ptr<Store>> open(const QString& databaseUrl) { return open(databaseUrl, Options()); }

    SqlDialect dialect() const { return executor_->dialect(); }

    // Accounts.
    Result<std::optional<UserRecord>> findUser(const QString& userId);
    /// False when the id is taken.
    Result<bool> insertUser(const UserRecord& user);
    /// Inserts or replaces every field of the account.
    Status saveUser(const UserRecord& user);
    /// Changes the level from one value to another; false when the account is not at that level
    /// (or, with a group, not in that group).
    Result<bool> changeLevel(const QString& userId, const QString& from, const QString& to,
                             const std::optional<QString>& inGroup = std::nullopt);
    Result<QList<UserRecord>> listUsers(const std::optional<QString>& groupId = std::nullopt);
    Result<bool> groupHasAuthor(const QString& groupId);

    // Sessions.
    Status insertSession(const QString& tokenHash, const QString& userId, qint64 createdAt, qint64 expiresAt);
    /// The account of an unexpired session.
    Result<std::optional<UserRecord>> userOfSession(const QString& tokenHash, qint64 now);
    Status deleteExpiredSessions(qint64 now);

    // Catalogue.
    struct PackageSlot
    {
        qint64 id = 0;
        qint64 revision = 0;
        QString groupId;
    };
    /// The catalogue id for a guid, made (unlisted) when the guid is new.
    Result<PackageSlot> reservePackage(const QString& guid, const QString& groupId, const QString& uploader,
                                       qint64 now);
    /// Puts a new file revision in place with its details; false when another upload moved the
    /// revision on meanwhile.
    Result<bool> publishPackage(const PackageRecord& package, qint64 previousRevision);
    Result<std::optional<PackageRecord>> findPackage(qint64 id);
    /// Listed entries of a group, newest first, optionally only those whose title, subject or grade
    /// contains the search text.
    Result<PackagePage> listPackages(const QString& groupId, const QString& search, int offset, int limit);

    // Score records.
    /// Stores the record durably (group commit) and returns its id; a repeat of (user, guid)
    /// returns the first id.
    Result<qint64> writeScore(ScoreSubmission record);
    Result<std::optional<StoredScore>> findScore(qint64 id);
    Result<ScoreHistory> listScores(const QString& userId, int offset, int limit);
    Result<QList<GroupExam>> groupExams(const QString& groupId);
    Result<GroupExamReport> groupExamReport(const QString& groupId, const QString& examGuid);
    /// How many records and answer lines are stored, for the benchmark's check.
    Result<std::pair<qint64, qint64>> countScores();
    ScoreBatchWriter::Counters scoreWriterCounters() const { return scoreWriter_->counters(); }

    // Lists of the authoring window: the group's own, else the defaults.
    Result<QStringList> listItems(const QString& listName, const QString& groupId);
    Status setListItems(const QString& listName, const QString& groupId, const QStringList& items);

private:
    Store() = default;
    std::unique_ptr<SqlExecutor> executor_;
    std::unique_ptr<ScoreBatchWriter> scoreWriter_;
};

} // namespace webapp
