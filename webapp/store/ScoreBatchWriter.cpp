#include "ScoreBatchWriter.h"

#include <QDateTime>

namespace webapp {

namespace {

QString answersInsert(int rows)
{
    QString sql = QStringLiteral(
        "INSERT INTO score_answers (record_id, question_no, type_code, answer, answer_key, mark) VALUES ");
    for (int i = 0; i < rows; ++i) {
        sql += i == 0 ? QStringLiteral("(?, ?, ?, ?, ?, ?)") : QStringLiteral(", (?, ?, ?, ?, ?, ?)");
    }
    return sql;
}

Status insertAnswers(SqlConnection& connection, qint64 recordId, const QList<ScoreAnswer>& answers)
{
    // Rows go in chunks of 64, 32, ... 1, so a few statement shapes serve every question count.
    qsizetype next = 0;
    for (int chunk = 64; chunk >= 1; chunk /= 2) {
        while (answers.size() - next >= chunk) {
            QVariantList values;
            values.reserve(chunk * 6);
            for (int i = 0; i < chunk; ++i) {
                const ScoreAnswer& answer = answers.at(next + i);
                values << recordId << answer.number << answer.type << answer.answer << answer.key << answer.mark;
            }
            if (Result<QSqlQuery*> ran = connection.run(answersInsert(chunk), values); !ran) {
                return ran.status();
            }
            next += chunk;
        }
    }
    return {};
}

} // namespace

Result<qint64> InsertScoreRecord(SqlConnection& connection, const ScoreSubmission& record, qint64 receivedAt)
{
    Result<QSqlQuery*> inserted = connection.run(
        QStringLiteral("INSERT INTO score_records (user_id, guid, exam_guid, title, subject, academy, avrg, qtotal, "
                       "ca, na, choice_count, started_at, ended_at, received_at) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
                       "ON CONFLICT (user_id, guid) DO NOTHING RETURNING id"),
        {record.userId, record.guid, record.examGuid, record.title, record.subject, record.academy, record.avrg,
         record.qtotal, record.ca, record.na, record.choiceCount, record.startedAt, record.endedAt, receivedAt});
    if (!inserted) {
        return inserted.status();
    }
    if (inserted.value()->next()) {
        const qint64 id = inserted.value()->value(0).toLongLong();
        inserted.value()->finish();
        if (const Status answers = insertAnswers(connection, id, record.answers); !answers) {
            return answers;
        }
        return id;
    }
    inserted.value()->finish();
    // The same user already stored this guid: a retry, answered with the first record's id.
    Result<QSqlQuery*> existing =
        connection.run(QStringLiteral("SELECT id FROM score_records WHERE user_id = ? AND guid = ?"),
                       {record.userId, record.guid});
    if (!existing) {
        return existing.status();
    }
    if (!existing.value()->next()) {
        return Result<qint64>::failure(QStringLiteral("score record neither inserted nor found"));
    }
    const qint64 id = existing.value()->value(0).toLongLong();
    existing.value()->finish();
    return id;
}

Result<std::unique_ptr<ScoreBatchWriter>> ScoreBatchWriter::start(const DatabaseUrl& url, int maxBatch)
{
    std::unique_ptr<ScoreBatchWriter> writer(new ScoreBatchWriter(std::max(1, maxBatch)));
    std::promise<Status> opened;
    std::future<Status> openedFuture = opened.get_future();
    writer->thread_ = std::thread([&self = *writer, url, &opened] {
        Result<std::unique_ptr<SqlConnection>> connection = SqlConnection::open(url);
        if (!connection) {
            opened.set_value(connection.status());
            return;
        }
        opened.set_value(Status());
        self.serve(std::move(connection).value());
    });
    if (const Status status = openedFuture.get(); !status) {
        return status;
    }
    return writer;
}

ScoreBatchWriter::~ScoreBatchWriter()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) {
        thread_.join();
    }
    for (Pending& pending : pending_) {
        pending.id.set_value(Result<qint64>::failure(QStringLiteral("the server is stopping")));
    }
}

Result<qint64> ScoreBatchWriter::write(ScoreSubmission record)
{
    std::future<Result<qint64>> id;
    {
        const std::lock_guard lock(mutex_);
        if (stopping_) {
            return Result<qint64>::failure(QStringLiteral("the server is stopping"));
        }
        pending_.push_back({std::move(record), {}});
        id = pending_.back().id.get_future();
    }
    wake_.notify_one();
    return id.get();
}

ScoreBatchWriter::Counters ScoreBatchWriter::counters() const
{
    const std::lock_guard lock(mutex_);
    return counters_;
}

void ScoreBatchWriter::serve(std::unique_ptr<SqlConnection> connection)
{
    for (;;) {
        std::deque<Pending> batch;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
            if (pending_.empty()) {
                return;
            }
            while (!pending_.empty() && static_cast<int>(batch.size()) < maxBatch_) {
                batch.push_back(std::move(pending_.front()));
                pending_.pop_front();
            }
        }
        writeBatch(*connection, batch);
        connection->recoverIfBroken();
    }
}

void ScoreBatchWriter::writeBatch(SqlConnection& connection, std::deque<Pending>& batch)
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    auto inOneTransaction = [&](auto first, auto last, QList<qint64>& ids) -> Status {
        if (const Status begun = connection.beginWrite(); !begun) {
            return begun;
        }
        for (auto it = first; it != last; ++it) {
            Result<qint64> id = InsertScoreRecord(connection, it->record, now);
            if (!id) {
                connection.rollback();
                return id.status();
            }
            ids.append(id.value());
        }
        if (const Status committed = connection.commit(); !committed) {
            connection.rollback();
            return committed;
        }
        return {};
    };

    QList<qint64> ids;
    if (inOneTransaction(batch.begin(), batch.end(), ids)) {
        {
            const std::lock_guard lock(mutex_);
            counters_.transactions += 1;
            counters_.records += static_cast<qint64>(batch.size());
        }
        for (qsizetype i = 0; i < ids.size(); ++i) {
            batch[i].id.set_value(ids.at(i));
        }
        return;
    }
    // One bad record must not sink the others: write each alone and answer each on its own.
    for (auto it = batch.begin(); it != batch.end(); ++it) {
        connection.recoverIfBroken();
        QList<qint64> single;
        const Status written = inOneTransaction(it, std::next(it), single);
        if (written) {
            const std::lock_guard lock(mutex_);
            counters_.transactions += 1;
            counters_.records += 1;
        }
        it->id.set_value(written ? Result<qint64>(single.constFirst()) : Result<qint64>(written));
    }
}

} // namespace webapp
