#include "ScoreBatchWriter.h"

#include <QDateTime>

namespace webapp {

namespace {

// Rows per statement. Fewer, larger statements matter most on PostgreSQL, where every statement is
// a round trip; the largest (256 answer lines, 1536 values) stays far below both databases' limits.
constexpr int kRecordsPerStatement = 64;
constexpr int kAnswersPerStatement = 256;

QString valuesList(const QString& head, int rows, int columns)
{
    QString row = QStringLiteral("(?");
    for (int c = 1; c < columns; ++c) {
        row += QStringLiteral(", ?");
    }
    row += u')';
    QString sql = head;
    for (int i = 0; i < rows; ++i) {
        sql += i == 0 ? row : QStringLiteral(", ") + row;
    }
    return sql;
}

/// Splits n rows into statements of the largest power-of-two sizes up to max, so a few statement
/// shapes serve every count and each is prepared once per connection.
QList<int> chunksOf(qsizetype rows, int max)
{
    QList<int> chunks;
    for (int size = max; size >= 1; size /= 2) {
        while (rows >= size) {
            chunks.append(size);
            rows -= size;
        }
    }
    return chunks;
}

/// A PostgreSQL array literal of texts: every element quoted, quotes and backslashes escaped.
QString textArray(const QStringList& items)
{
    QString literal = QStringLiteral("{");
    for (qsizetype i = 0; i < items.size(); ++i) {
        QString item = items.at(i);
        item.replace(u'\\', QLatin1String("\\\\")).replace(u'"', QLatin1String("\\\""));
        literal += (i == 0 ? QStringLiteral("\"") : QStringLiteral(",\"")) + item + u'"';
    }
    return literal + u'}';
}

QString keyOf(const QString& userId, const QString& guid)
{
    return userId + QChar(0) + guid;
}

} // namespace

Result<QList<qint64>> InsertScoreRecords(SqlConnection& connection, const QList<const ScoreSubmission*>& records,
                                         qint64 receivedAt)
{
    // Records: one multi-row insert per chunk; a (user, guid) already stored is skipped and
    // answered below with the id it has.
    QHash<QString, qint64> ids;
    auto takeIds = [&ids](QSqlQuery* q) {
        while (q->next()) {
            ids.insert(keyOf(q->value(1).toString(), q->value(2).toString()), q->value(0).toLongLong());
        }
        q->finish();
    };
    const QString columns =
        QStringLiteral("INSERT INTO score_records (user_id, guid, exam_guid, title, subject, academy, "
                       "avrg, qtotal, ca, na, choice_count, started_at, ended_at, received_at) ");
    const QString onConflict = QStringLiteral(" ON CONFLICT (user_id, guid) DO NOTHING RETURNING id, user_id, guid");
    if (connection.dialect() == SqlDialect::Postgres) {
        // Every column as one array, so the statement stays small however many records wait.
        QList<QStringList> column(14);
        for (const ScoreSubmission* r : records) {
            const QStringList row = {r->userId,
                                     r->guid,
                                     r->examGuid,
                                     r->title,
                                     r->subject,
                                     r->academy,
                                     QString::number(r->avrg),
                                     QString::number(r->qtotal),
                                     QString::number(r->ca),
                                     QString::number(r->na),
                                     QString::number(r->choiceCount),
                                     r->startedAt,
                                     r->endedAt,
                                     QString::number(receivedAt)};
            for (int c = 0; c < 14; ++c) {
                column[c].append(row.at(c));
            }
        }
        static const char* const types[14] = {"text",    "text",    "text",    "text",    "text", "text", "integer",
                                              "integer", "integer", "integer", "integer", "text", "text", "bigint"};
        QString select = QStringLiteral("SELECT * FROM unnest(");
        QVariantList values;
        for (int c = 0; c < 14; ++c) {
            select += QStringLiteral("%1CAST(? AS %2[])")
                          .arg(c == 0 ? QString() : QStringLiteral(", "), QLatin1String(types[c]));
            values << textArray(column.at(c));
        }
        Result<QSqlQuery*> q = connection.run(columns + select + u')' + onConflict, values);
        if (!q) {
            return q.status();
        }
        takeIds(q.value());
    } else {
        // Records: one multi-row insert per chunk; a (user, guid) already stored is skipped and
        // answered below with the id it has.
        qsizetype next = 0;
        for (const int chunk : chunksOf(records.size(), kRecordsPerStatement)) {
            QVariantList values;
            values.reserve(qsizetype(chunk) * 14);
            for (int i = 0; i < chunk; ++i) {
                const ScoreSubmission& r = *records.at(next + i);
                values << r.userId << r.guid << r.examGuid << r.title << r.subject << r.academy << r.avrg << r.qtotal
                       << r.ca << r.na << r.choiceCount << r.startedAt << r.endedAt << receivedAt;
            }
            Result<QSqlQuery*> q =
                connection.run(valuesList(columns + QStringLiteral("VALUES "), chunk, 14) + onConflict, values);
            if (!q) {
                return q.status();
            }
            takeIds(q.value());
            next += chunk;
        }
    }
    // The first of several equal posts is the one inserted; only its answers are stored.
    QList<const ScoreSubmission*> inserted;
    QSet<QString> seen;
    for (const ScoreSubmission* r : records) {
        const QString key = keyOf(r->userId, r->guid);
        if (ids.contains(key) && !seen.contains(key)) {
            inserted.append(r);
        }
        seen.insert(key);
    }

    QList<qint64> result;
    result.reserve(records.size());
    for (const ScoreSubmission* r : records) {
        const QString key = keyOf(r->userId, r->guid);
        if (!ids.contains(key)) {
            // Stored before this batch: a retry, answered with the first record's id.
            Result<QSqlQuery*> q = connection.run(
                QStringLiteral("SELECT id FROM score_records WHERE user_id = ? AND guid = ?"), {r->userId, r->guid});
            if (!q) {
                return q.status();
            }
            if (!q.value()->next()) {
                return Result<QList<qint64>>::failure(QStringLiteral("score record neither inserted nor found"));
            }
            ids.insert(key, q.value()->value(0).toLongLong());
            q.value()->finish();
        }
        result.append(ids.value(key));
    }

    if (connection.dialect() == SqlDialect::Postgres) {
        // One statement for all answer lines: six arrays unnested into rows. Parsing thousands of
        // separate values costs PostgreSQL far more than parsing six arrays.
        QStringList recordIds;
        QStringList numbers;
        QStringList types;
        QStringList answers;
        QStringList keys;
        QStringList marks;
        for (const ScoreSubmission* r : inserted) {
            const QString id = QString::number(ids.value(keyOf(r->userId, r->guid)));
            for (const ScoreAnswer& a : r->answers) {
                recordIds << id;
                numbers << QString::number(a.number);
                types << a.type;
                answers << a.answer;
                keys << a.key;
                marks << a.mark;
            }
        }
        if (!recordIds.isEmpty()) {
            Result<QSqlQuery*> q = connection.run(
                QStringLiteral(
                    "INSERT INTO score_answers (record_id, question_no, type_code, answer, answer_key, mark) "
                    "SELECT * FROM unnest(CAST(? AS bigint[]), CAST(? AS integer[]), CAST(? AS text[]), "
                    "CAST(? AS text[]), CAST(? AS text[]), CAST(? AS text[]))"),
                {textArray(recordIds), textArray(numbers), textArray(types), textArray(answers), textArray(keys),
                 textArray(marks)});
            if (!q) {
                return q.status();
            }
        }
        return result;
    }
    QVariantList answers;
    qsizetype answerRows = 0;
    for (const ScoreSubmission* r : inserted) {
        const qint64 id = ids.value(keyOf(r->userId, r->guid));
        for (const ScoreAnswer& a : r->answers) {
            answers << id << a.number << a.type << a.answer << a.key << a.mark;
            ++answerRows;
        }
    }
    qsizetype offset = 0;
    for (const int chunk : chunksOf(answerRows, kAnswersPerStatement)) {
        Result<QSqlQuery*> q = connection.run(
            valuesList(QStringLiteral("INSERT INTO score_answers (record_id, question_no, type_code, answer, "
                                      "answer_key, mark) VALUES "),
                       chunk, 6),
            answers.mid(offset * 6, qsizetype(chunk) * 6));
        if (!q) {
            return q.status();
        }
        offset += chunk;
    }
    return result;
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
    auto inOneTransaction = [&](const QList<const ScoreSubmission*>& records) -> Result<QList<qint64>> {
        if (const Status begun = connection.beginWrite(); !begun) {
            return begun;
        }
        Result<QList<qint64>> ids = InsertScoreRecords(connection, records, now);
        if (!ids) {
            connection.rollback();
            return ids;
        }
        if (const Status committed = connection.commit(); !committed) {
            connection.rollback();
            return committed;
        }
        const std::lock_guard lock(mutex_);
        counters_.transactions += 1;
        counters_.records += records.size();
        return ids;
    };

    QList<const ScoreSubmission*> records;
    for (const Pending& pending : batch) {
        records.append(&pending.record);
    }
    if (Result<QList<qint64>> ids = inOneTransaction(records); ids) {
        for (qsizetype i = 0; i < ids->size(); ++i) {
            batch[i].id.set_value(ids->at(i));
        }
        return;
    }
    // One bad record must not sink the others: write each alone and answer each on its own.
    for (Pending& pending : batch) {
        connection.recoverIfBroken();
        Result<QList<qint64>> id = inOneTransaction({&pending.record});
        pending.id.set_value(id ? Result<qint64>(id->constFirst()) : Result<qint64>(id.status()));
    }
}

} // namespace webapp
