#pragma once

#include "app/Result.h"
#include "store/DatabaseUrl.h"
#include "store/Records.h"
#include "store/SqlConnection.h"

#include <condition_variable>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

namespace webapp {

/// Writes score records through one connection, committing every record that waits at the
/// moment in a single transaction (group commit): one flush to disk serves many students, and
/// each caller still gets its id only after its record is durable.
class ScoreBatchWriter
{
public:
    static Result<std::unique_ptr<ScoreBatchWriter>> start(const DatabaseUrl& url, int maxBatch = 256);
    ~ScoreBatchWriter();
    ScoreBatchWriter(const ScoreBatchWriter&) = delete;
    ScoreBatchWriter& operator=(const ScoreBatchWriter&) = delete;

    /// Stores the record, or finds the one the same user stored under the same guid, and returns
    /// its id once committed.
    Result<qint64> write(ScoreSubmission record);

    struct Counters
    {
        qint64 transactions = 0;
        qint64 records = 0;
    };
    Counters counters() const;

private:
    struct Pending
    {
        ScoreSubmission record;
        std::promise<Result<qint64>> id;
    };

    explicit ScoreBatchWriter(int maxBatch) : maxBatch_(maxBatch) {}
    void serve(std::unique_ptr<SqlConnection> connection);
    void writeBatch(SqlConnection& connection, std::deque<Pending>& batch);

    const int maxBatch_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Pending> pending_;
    bool stopping_ = false;
    Counters counters_;
    std::thread thread_;
};

/// Inserts score records and their answers inside the caller's transaction and returns their ids in
/// order; a record whose user already stored its guid gets that record's id and is not stored again.
Result<QList<qint64>> InsertScoreRecords(SqlConnection& connection, const QList<const ScoreSubmission*>& records,
                                         qint64 receivedAt);

} // namespace webapp
