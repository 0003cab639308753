#include "DatabaseCopier.h"

#include "store/Migrations.h"

#include <QFileInfo>
#include <QSqlError>

#include <algorithm>
#include <array>

namespace webapp {

/// A table as the copy reads it: the primary key's columns come first, in key order, so a batch
/// continues after the key of the previous batch's last row.
struct DatabaseCopier::Table
{
    QString name;
    QStringList columns;
    int keyColumns = 1;
};

namespace {

using Table = DatabaseCopier::Table;

// Parents before children, so every reference points at a row already copied.
const Table kUsers{QStringLiteral("users"),
                   {QStringLiteral("user_id"), QStringLiteral("password_hash"), QStringLiteral("level"),
                    QStringLiteral("name"), QStringLiteral("school"), QStringLiteral("class_name"),
                    QStringLiteral("academy"), QStringLiteral("group_id"), QStringLiteral("created_at")},
                   1};
const Table kPackages{QStringLiteral("packages"),
                      {QStringLiteral("id"), QStringLiteral("guid"), QStringLiteral("group_id"),
                       QStringLiteral("uploader"), QStringLiteral("title"), QStringLiteral("subject"),
                       QStringLiteral("grade"), QStringLiteral("revision"), QStringLiteral("size"),
                       QStringLiteral("uploaded_at")},
                      1};
const Table kScoreRecords{QStringLiteral("score_records"),
                          {QStringLiteral("id"), QStringLiteral("user_id"), QStringLiteral("guid"),
                           QStringLiteral("exam_guid"), QStringLiteral("title"), QStringLiteral("subject"),
                           QStringLiteral("academy"), QStringLiteral("avrg"), QStringLiteral("qtotal"),
                           QStringLiteral("ca"), QStringLiteral("na"), QStringLiteral("choice_count"),
                           QStringLiteral("started_at"), QStringLiteral("ended_at"), QStringLiteral("received_at")},
                          1};
const Table kScoreAnswers{QStringLiteral("score_answers"),
                          {QStringLiteral("record_id"), QStringLiteral("question_no"), QStringLiteral("type_code"),
                           QStringLiteral("answer"), QStringLiteral("answer_key"), QStringLiteral("mark")},
                          2};
const Table kListItems{
    QStringLiteral("list_items"),
    {QStringLiteral("list_name"), QStringLiteral("group_id"), QStringLiteral("position"), QStringLiteral("name")},
    3};

// The tables whose auto-numbered ids must stay ahead of the copied ones.
const QStringList kNumberedTables = {QStringLiteral("packages"), QStringLiteral("score_records")};

QString oneLine(const QString& text)
{
    return text.simplified();
}

QString placeholders(int count)
{
    QStringList marks;
    for (int i = 0; i < count; ++i) {
        marks << QStringLiteral("?");
    }
    return marks.join(QStringLiteral(", "));
}

/// The next batch in key order; with a key, the rows after it.
QString batchSelect(const Table& table, bool afterKey)
{
    const QStringList key = table.columns.mid(0, table.keyColumns);
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(table.columns.join(QStringLiteral(", ")), table.name);
    if (afterKey) {
        sql += table.keyColumns == 1 ? QStringLiteral(" WHERE %1 > ?").arg(key.first())
                                     : QStringLiteral(" WHERE (%1) > (%2)")
                                           .arg(key.join(QStringLiteral(", ")), placeholders(table.keyColumns));
    }
    return sql + QStringLiteral(" ORDER BY %1 LIMIT ?").arg(key.join(QStringLiteral(", ")));
}

QString batchInsert(const Table& table, qsizetype rows)
{
    const QString row = u'(' + placeholders(static_cast<int>(table.columns.size())) + u')';
    QStringList allRows;
    for (qsizetype i = 0; i < rows; ++i) {
        allRows << row;
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
        .arg(table.name, table.columns.join(QStringLiteral(", ")), allRows.join(QStringLiteral(", ")));
}

QString loopbackAsOne(const QString& host)
{
    const QString lower = host.toLower();
    const bool loopback = lower == QLatin1String("localhost") || lower == QLatin1String("127.0.0.1") ||
                          lower == QLatin1String("::1") || lower == QLatin1String("[::1]");
    return loopback ? QStringLiteral("localhost") : lower;
}

} // namespace

DatabaseCopier::DatabaseCopier(QString fromUrl, QString toUrl, Options options)
    : fromText_(std::move(fromUrl)), toText_(std::move(toUrl)), options_(options)
{
    options_.batchRows = std::max(1, options_.batchRows);
}

DatabaseCopier::~DatabaseCopier() = default;

Result<CopyCounts> DatabaseCopier::run()
{
    Result<DatabaseUrl> from = DatabaseUrl::parse(fromText_);
    if (!from) {
        return Status::failure(QStringLiteral("--from: ") + from.error());
    }
    Result<DatabaseUrl> to = DatabaseUrl::parse(toText_);
    if (!to) {
        return Status::failure(QStringLiteral("--to: ") + to.error());
    }
    from_ = from.value();
    to_ = to.value();
    if (fromText_ == toText_) {
        return Status::failure(QStringLiteral("--from and --to name the same database"));
    }
    // Opening a missing SQLite file would make an empty database and "copy" nothing from it.
    if (from_.kind == DatabaseUrl::Kind::Sqlite && !QFileInfo(from_.sqlitePath).isFile()) {
        return Status::failure(QStringLiteral("the source %1 does not exist").arg(from_.redacted()));
    }
    if (Status opened = openBoth(); !opened) {
        return opened;
    }
    if (Status different = refuseSameDatabase(); !different) {
        return different;
    }
    if (Status migrated = Migrate(*source_); !migrated) {
        return Status::failure(QStringLiteral("cannot update the schema of the source: ") + oneLine(migrated.error()));
    }
    if (Status migrated = Migrate(*target_); !migrated) {
        return Status::failure(QStringLiteral("cannot update the schema of the target: ") + oneLine(migrated.error()));
    }
    return copyAll();
}

Status DatabaseCopier::openBoth()
{
    // The source first: when it cannot be read, the target is never touched.
    Result<std::unique_ptr<SqlConnection>> source = SqlConnection::open(from_);
    if (!source) {
        return Status::failure(QStringLiteral("source: ") + oneLine(source.error()));
    }
    source_ = std::move(source).value();
    Result<std::unique_ptr<SqlConnection>> target = SqlConnection::open(to_);
    if (!target) {
        return Status::failure(QStringLiteral("target: ") + oneLine(target.error()));
    }
    target_ = std::move(target).value();
    return {};
}

Result<QString> DatabaseCopier::identityOf(SqlConnection& connection, const DatabaseUrl& url)
{
    if (url.kind == DatabaseUrl::Kind::Sqlite) {
        const QFileInfo file(url.sqlitePath);
        const QString canonical = file.canonicalFilePath();
        return QStringLiteral("sqlite:") + (canonical.isEmpty() ? file.absoluteFilePath() : canonical);
    }
    // The schema a connection really works in, also when the address names none.
    Result<QSqlQuery*> q = connection.run(QStringLiteral("SELECT current_database(), current_schema()"));
    if (!q) {
        return q.status();
    }
    QString database = url.database;
    QString schema = url.schema;
    if (q.value()->next()) {
        database = q.value()->value(0).toString();
        schema = q.value()->value(1).isNull() ? schema : q.value()->value(1).toString();
    }
    q.value()->finish();
    return QStringLiteral("postgresql://%1:%2/%3/%4").arg(loopbackAsOne(url.host)).arg(url.port).arg(database, schema);
}

Status DatabaseCopier::refuseSameDatabase()
{
    const Result<QString> source = identityOf(*source_, from_);
    const Result<QString> target = identityOf(*target_, to_);
    if (!source || !target) {
        return Status::failure(oneLine(source ? target.error() : source.error()));
    }
    if (source.value() == target.value()) {
        return Status::failure(QStringLiteral("--from and --to name the same database (%1)").arg(from_.redacted()));
    }
    return {};
}

Result<qint64> DatabaseCopier::countRows(SqlConnection& connection, const QString& table)
{
    Result<QSqlQuery*> q = connection.run(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table));
    if (!q) {
        return q.status();
    }
    const qint64 count = q.value()->next() ? q.value()->value(0).toLongLong() : 0;
    q.value()->finish();
    return count;
}

Status DatabaseCopier::refuseFilledTarget()
{
    const Result<qint64> users = countRows(*target_, kUsers.name);
    const Result<qint64> packages = countRows(*target_, kPackages.name);
    const Result<qint64> records = countRows(*target_, kScoreRecords.name);
    for (const Result<qint64>* count : {&users, &packages, &records}) {
        if (!*count) {
            return count->status();
        }
    }
    if (users.value() + packages.value() + records.value() == 0) {
        return {};
    }
    return Status::failure(QStringLiteral("the target %1 already holds %2 accounts, %3 packages and %4 score records; "
                                          "copy-db only fills an empty database and never merges")
                               .arg(to_.redacted())
                               .arg(users.value())
                               .arg(packages.value())
                               .arg(records.value()));
}

Result<CopyCounts> DatabaseCopier::copyAll()
{
    // One snapshot of the source, so answers never arrive without their record.
    const QString snapshot = source_->dialect() == SqlDialect::Sqlite
                                 ? QStringLiteral("BEGIN")
                                 : QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
    if (Status begun = source_->runPlain(snapshot); !begun) {
        return Status::failure(QStringLiteral("cannot read the source: ") + oneLine(begun.error()));
    }
    if (Status begun = target_->beginWrite(); !begun) {
        source_->rollback();
        return Status::failure(QStringLiteral("cannot write the target: ") + oneLine(begun.error()));
    }
    auto fail = [this](const QString& message) {
        target_->rollback();
        source_->rollback();
        return Result<CopyCounts>::failure(oneLine(message));
    };
    if (Status empty = refuseFilledTarget(); !empty) {
        return fail(empty.error());
    }
    CopyCounts counts;
    const Result<qint64> sessions = countRows(*source_, QStringLiteral("sessions"));
    if (!sessions) {
        return fail(sessions.error());
    }
    counts.sessionsLeftBehind = sessions.value();
    // Only the migration's default lists can be here, as the target holds no accounts.
    if (Result<QSqlQuery*> cleared = target_->run(QStringLiteral("DELETE FROM list_items")); !cleared) {
        return fail(QStringLiteral("cannot clear the target's lists: ") + cleared.error());
    }
    const std::array<std::pair<const Table*, qint64*>, 5> plan = {{{&kUsers, &counts.users},
                                                                   {&kPackages, &counts.packages},
                                                                   {&kScoreRecords, &counts.scoreRecords},
                                                                   {&kScoreAnswers, &counts.scoreAnswers},
                                                                   {&kListItems, &counts.listItems}}};
    for (const auto& [table, count] : plan) {
        Result<qint64> copied = copyTable(*table);
        if (!copied) {
            return fail(QStringLiteral("copying %1: %2").arg(table->name, copied.error()));
        }
        *count = copied.value();
    }
    if (Status moved = moveSequencesPastCopiedIds(); !moved) {
        return fail(moved.error());
    }
    if (Status committed = target_->commit(); !committed) {
        return fail(QStringLiteral("cannot commit the copy: ") + committed.error());
    }
    source_->rollback();
    return counts;
}

Result<qint64> DatabaseCopier::copyTable(const Table& table)
{
    const auto columnCount = static_cast<int>(table.columns.size());
    qint64 copied = 0;
    QVariantList lastKey;
    for (;;) {
        QVariantList bound = lastKey;
        bound << options_.batchRows;
        Result<QSqlQuery*> read = source_->run(batchSelect(table, !lastKey.isEmpty()), bound);
        if (!read) {
            return read.status();
        }
        QSqlQuery* rows = read.value();
        QVariantList values;
        qsizetype rowCount = 0;
        while (rows->next()) {
            for (int c = 0; c < columnCount; ++c) {
                values << rows->value(c);
            }
            ++rowCount;
        }
        // A driver that streams rows reports a broken read only here.
        const QSqlError readError = rows->lastError();
        rows->finish();
        if (readError.isValid()) {
            return Status::failure(readError.text());
        }
        if (rowCount == 0) {
            return copied;
        }
        if (Result<QSqlQuery*> written = target_->run(batchInsert(table, rowCount), values); !written) {
            return written.status();
        }
        copied += rowCount;
        lastKey = values.mid((rowCount - 1) * columnCount, table.keyColumns);
        if (rowCount < options_.batchRows) {
            return copied;
        }
    }
}

Status DatabaseCopier::moveSequencesPastCopiedIds()
{
    // SQLite's AUTOINCREMENT already moved past every id inserted; PostgreSQL's sequences did not.
    if (target_->dialect() != SqlDialect::Postgres) {
        return {};
    }
    for (const QString& table : kNumberedTables) {
        Result<QSqlQuery*> moved = target_->run(
            QStringLiteral("SELECT setval(pg_get_serial_sequence(?, 'id'), COALESCE(MAX(id), 0) + 1, false) FROM %1")
                .arg(table),
            {table});
        if (!moved) {
            return Status::failure(QStringLiteral("cannot move the id sequence of %1: %2").arg(table, moved.error()));
        }
        const bool set = moved.value()->next() && !moved.value()->value(0).isNull();
        moved.value()->finish();
        if (!set) {
            return Status::failure(QStringLiteral("%1.id has no sequence to move").arg(table));
        }
    }
    return {};
}

} // namespace webapp
