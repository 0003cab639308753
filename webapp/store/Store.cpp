/*
 * Keeps users, sessions, packages, score records and named lists in SQL, for either dialect. Every
 * call except writeScore packs its work into a lambda and hands it to executor_->run, which runs
 * it on one pooled connection and blocks until it returns. Writes go through inTransaction so they
 * commit or roll back as one, and score records go to the batch writer, which has its own
 * connection. The row helpers read columns by position, so each must match its paired column list,
 * and each query is finished after reading so its cached statement can be reused.
 */
#include "Store.h"

#include "store/Migrations.h"

#include <QSqlRecord>

namespace webapp {

namespace {

// userFrom reads these nine columns by position, so any change here must change it too.
const QString kUserColumns =
    QStringLiteral("u.user_id, u.password_hash, u.level, u.name, u.school, u.class_name, u.academy, u.group_id, "
                   "u.created_at");

// first is the index of u.user_id in the select list; columns after first + 8 are left to the
// caller.
UserRecord userFrom(const QSqlQuery& query, int first = 0)
{
    UserRecord user;
    user.userId = query.value(first + 0).toString();
    user.passwordHash = query.value(first + 1).toString();
    user.level = query.value(first + 2).toString();
    user.name = query.value(first + 3).toString();
    user.school = query.value(first + 4).toString();
    user.className = query.value(first + 5).toString();
    user.academy = query.value(first + 6).toString();
    user.groupId = query.value(first + 7).toString();
    user.createdAt = query.value(first + 8).toLongLong();
    return user;
}

/// The user of a lookup's first row, if any; the query is finished either way.
Result<std::optional<UserRecord>> firstUserOf(Result<QSqlQuery*>& q)
{
    if (!q) {
        return q.status();
    }
    std::optional<UserRecord> user;
    if (q.value()->next()) {
        user = userFrom(*q.value());
    }
    // The query is a cached statement; finishing it releases its rows now rather than at its next
    // use.
    q.value()->finish();
    return user;
}

const QString kPackageColumns =
    QStringLiteral("id, guid, group_id, uploader, title, subject, grade, revision, size, uploaded_at");

PackageRecord packageFrom(const QSqlQuery& query)
{
    // Reads the ten kPackageColumns in order; findPackage and listPackages both select exactly
    // that list.
    PackageRecord package;
    package.id = query.value(0).toLongLong();
    package.guid = query.value(1).toString();
    package.groupId = query.value(2).toString();
    package.uploader = query.value(3).toString();
    package.title = query.value(4).toString();
    package.subject = query.value(5).toString();
    package.grade = query.value(6).toString();
    package.revision = query.value(7).toLongLong();
    package.size = query.value(8).toLongLong();
    package.uploadedAt = query.value(9).toLongLong();
    return package;
}

// scoreFrom reads these fifteen columns as indexes 0 to 14; groupExamReport appends its own
// columns after them at 15, 16 and 17.
const QString kScoreColumns =
    QStringLiteral("r.id, r.user_id, r.guid, r.exam_guid, r.title, r.subject, r.academy, r.avrg, r.qtotal, r.ca, "
                   "r.na, r.choice_count, r.started_at, r.ended_at, r.received_at");

StoredScore scoreFrom(const QSqlQuery& query, int first = 0)
{
    StoredScore stored;
    stored.id = query.value(first + 0).toLongLong();
    ScoreSubmission& r = stored.record;
    r.userId = query.value(first + 1).toString();
    r.guid = query.value(first + 2).toString();
    r.examGuid = query.value(first + 3).toString();
    r.title = query.value(first + 4).toString();
    r.subject = query.value(first + 5).toString();
    r.academy = query.value(first + 6).toString();
    r.avrg = query.value(first + 7).toInt();
    r.qtotal = query.value(first + 8).toInt();
    r.ca = query.value(first + 9).toInt();
    r.na = query.value(first + 10).toInt();
    r.choiceCount = query.value(first + 11).toInt();
    r.startedAt = query.value(first + 12).toString();
    r.endedAt = query.value(first + 13).toString();
    stored.receivedAt = query.value(first + 14).toLongLong();
    return stored;
}

/// Runs a write inside one transaction, rolling back on failure.
template <typename Work> auto inTransaction(SqlConnection& connection, Work&& work) -> decltype(work())
{
    // A failed BEGIN returns its Status, which converts to the lambda's Result type; nothing was
    // started, so there is nothing to roll back.
    if (const Status begun = connection.beginWrite(); !begun) {
        return begun;
    }
    auto result = work();
    // A failed result from work rolls the whole transaction back, so the earlier statements in it
    // leave no trace.
    if (!result) {
        connection.rollback();
        return result;
    }
    // When COMMIT fails, the transaction is rolled back before the error is returned, and any
    // result that work produced is discarded.
    if (const Status committed = connection.commit(); !committed) {
        connection.rollback();
        return committed;
    }
    return result;
}

/// A LIKE pattern that finds the text anywhere, with the pattern characters taken literally.
QString containsPattern(const QString& text)
{
    // Example: the search 50%_A is lowercased and escaped to %50\%\_a%, which matches that literal
    // text anywhere. The backslash is the escape character named in the ESCAPE clause of
    // listPackages, and lowercasing pairs with LOWER on the columns.
    QString escaped;
    for (const QChar c : text.toLower()) {
        if (c == u'\\' || c == u'%' || c == u'_') {
            escaped += u'\\';
        }
        escaped += c;
    }
    return u'%' + escaped + u'%';
}

} // namespace

Result<std::unique_ptr<Store>> Store::open(const QString& databaseUrl, const Options& options)
{
    // The URL is parsed, the pool started and the schema migrated on one pooled connection. Only
    // then does the batch writer open its connection, so it starts against the migrated schema.
    // Any failure returns its status.
    Result<DatabaseUrl> url = DatabaseUrl::parse(databaseUrl);
    if (!url) {
        return url.status();
    }
    std::unique_ptr<Store> store(new Store());
    Result<std::unique_ptr<SqlExecutor>> executor = SqlExecutor::start(url.value(), options.connections);
    if (!executor) {
        return executor.status();
    }
    store->executor_ = std::move(executor).value();
    if (const Status migrated = store->executor_->run([](SqlConnection& c) { return Migrate(c); }); !migrated) {
        return migrated;
    }
    Result<std::unique_ptr<ScoreBatchWriter>> writer = ScoreBatchWriter::start(url.value(), options.maxScoreBatch);
    if (!writer) {
        return writer.status();
    }
    store->scoreWriter_ = std::move(writer).value();
    return store;
}

Result<std::optional<UserRecord>> Store::findUser(const QString& userId)
{
    // The lambdas capture by reference, which holds because executor_->run waits for the job to
    // finish before returning.
    return executor_->run([&](SqlConnection& c) -> Result<std::optional<UserRecord>> {
        Result<QSqlQuery*> q =
            c.run(QStringLiteral("SELECT %1 FROM users u WHERE u.user_id = ?").arg(kUserColumns), {userId});
        return firstUserOf(q);
    });
}

Result<bool> Store::insertUser(const UserRecord& user)
{
    return executor_->run([&](SqlConnection& c) {
        return inTransaction(c, [&]() -> Result<bool> {
            Result<QSqlQuery*> q = c.run(
                QStringLiteral("INSERT INTO users (user_id, password_hash, level, name, school, class_name, academy, "
                               "group_id, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) "
                               "ON CONFLICT (user_id) DO NOTHING"),
                {user.userId, user.passwordHash, user.level, user.name, user.school, user.className, user.academy,
                 user.groupId, user.createdAt});
            if (!q) {
                return q.status();
            }
            // ON CONFLICT DO NOTHING makes an existing user_id affect zero rows, so the result is
            // false for a taken id and true only when this row was added.
            return q.value()->numRowsAffected() == 1;
        });
    });
}

Status Store::saveUser(const UserRecord& user)
{
    Result<bool> saved = executor_->run([&](SqlConnection& c) {
        return inTransaction(c, [&]() -> Result<bool> {
            // This is an upsert: an existing user gets every field replaced except created_at,
            // which keeps its first value.
            Result<QSqlQuery*> q = c.run(
                QStringLiteral("INSERT INTO users (user_id, password_hash, level, name, school, class_name, academy, "
                               "group_id, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) "
                               "ON CONFLICT (user_id) DO UPDATE SET password_hash = excluded.password_hash, "
                               "level = excluded.level, name = excluded.name, school = excluded.school, "
                               "class_name = excluded.class_name, academy = excluded.academy, "
                               "group_id = excluded.group_id"),
                {user.userId, user.passwordHash, user.level, user.name, user.school, user.className, user.academy,
                 user.groupId, user.createdAt});
            if (!q) {
                return q.status();
            }
            return true;
        });
    });
    // Only the status is kept; the true from the lambda carries no information.
    return saved.status();
}

Result<bool> Store::changeLevel(const QString& userId, const QString& from, const QString& to,
                                const std::optional<QString>& inGroup)
{
    return executor_->run([&](SqlConnection& c) {
        return inTransaction(c, [&]() -> Result<bool> {
            // This is a compare-and-set: the row changes only while its level still equals from
            // and, when inGroup is given, its group matches. The result is therefore false for a
            // missing user, a level already changed, or another group.
            Result<QSqlQuery*> q =
                inGroup ? c.run(QStringLiteral(
                                    "UPDATE users SET level = ? WHERE user_id = ? AND level = ? AND group_id = ?"),
                                {to, userId, from, *inGroup})
                        : c.run(QStringLiteral("UPDATE users SET level = ? WHERE user_id = ? AND level = ?"),
                                {to, userId, from});
            if (!q) {
                return q.status();
            }
            return q.value()->numRowsAffected() == 1;
        });
    });
}

Result<QList<UserRecord>> Store::listUsers(const std::optional<QString>& groupId)
{
    return executor_->run([&](SqlConnection& c) -> Result<QList<UserRecord>> {
        // Without a group every user is listed, ordered by group first.
        Result<QSqlQuery*> q =
            groupId ? c.run(QStringLiteral("SELECT %1 FROM users u WHERE u.group_id = ? ORDER BY u.user_id")
                                .arg(kUserColumns),
                            {*groupId})
                    : c.run(QStringLiteral("SELECT %1 FROM users u ORDER BY u.group_id, u.user_id").arg(kUserColumns));
        if (!q) {
            return q.status();
        }
        QList<UserRecord> users;
        while (q.value()->next()) {
            users.append(userFrom(*q.value()));
        }
        q.value()->finish();
        return users;
    });
}

Result<bool> Store::groupHasAuthor(const QString& groupId)
{
    return executor_->run([&](SqlConnection& c) -> Result<bool> {
        Result<QSqlQuery*> q = c.run(
            QStringLiteral("SELECT COUNT(*) FROM users WHERE group_id = ? AND level IN ('T', 'W', 'S')"), {groupId});
        if (!q) {
            return q.status();
        }
        // COUNT(*) yields one row; any user of the group at one of the three listed levels makes
        // the result true.
        const bool found = q.value()->next() && q.value()->value(0).toLongLong() > 0;
        q.value()->finish();
        return found;
    });
}

Status Store::insertSession(const QString& tokenHash, const QString& userId, qint64 createdAt, qint64 expiresAt)
{
    Result<bool> inserted = executor_->run([&](SqlConnection& c) {
        return inTransaction(c, [&]() -> Result<bool> {
            Result<QSqlQuery*> q =
                c.run(QStringLiteral(
                          "INSERT INTO sessions (token_hash, user_id, created_at, expires_at) VALUES (?, ?, ?, ?)"),
                      {tokenHash, userId, createdAt, expiresAt});
            if (!q) {
                return q.status();
            }
            return true;
        });
    });
    return inserted.status();
}

Result<std::optional<UserRecord>> Store::userOfSession(const QString& tokenHash, qint64 now)
{
    return executor_->run([&](SqlConnection& c) -> Result<std::optional<UserRecord>> {
        // The check is strict, expires_at > now, while deleteExpiredSessions removes expires_at <=
        // now, so a session whose expiry equals now is refused here and deleted there.
        Result<QSqlQuery*> q = c.run(QStringLiteral("SELECT %1 FROM sessions s JOIN users u ON u.user_id = s.user_id "
                                                    "WHERE s.token_hash = ? AND s.expires_at > ?")
                                         .arg(kUserColumns),
                                     {tokenHash, now});
        return firstUserOf(q);
    });
}

Status Store::deleteExpiredSessions(qint64 now)
{
    Result<bool> deleted = executor_->run([&](SqlConnection& c) {
        return inTransaction(c, [&]() -> Result<bool> {
            Result<QSqlQuery*> q = c.run(QStringLiteral("DELETE FROM sessions WHERE expires_at <= ?"), {now});
            if (!q) {
                return q.status();
            }
            return true;
        });
    });
    return deleted.status();
}

Result<Store::PackageSlot> Store::reservePackage(const QString& guid, const QString& groupId, const QString& uploader,
                                                 qint64 now)
{
    return executor_->run([&](SqlConnection& c) {
        return inTransaction(c, [&]() -> Result<PackageSlot> {
            // The placeholder row has revision 0 and empty text fields. listPackages requires
            // revision > 0, so the row stays hidden until publishPackage fills it in. A guid
            // already present keeps its row untouched.
            Result<QSqlQuery*> q = c.run(
                QStringLiteral("INSERT INTO packages (guid, group_id, uploader, title, subject, grade, revision, size, "
                               "uploaded_at) VALUES (?, ?, ?, '', '', '', 0, 0, ?) ON CONFLICT (guid) DO NOTHING"),
                {guid, groupId, uploader, now});
            if (!q) {
                return q.status();
            }
            // The row is read back whether it was just inserted or already existed, so the caller
            // gets its id, revision and group_id and can compare the group itself.
            q = c.run(QStringLiteral("SELECT id, revision, group_id FROM packages WHERE guid = ?"), {guid});
            if (!q) {
                return q.status();
            }
            // The read follows the insert in the same transaction, so a missing row is reported as
            // a failure rather than as an empty slot.
            if (!q.value()->next()) {
                return Result<PackageSlot>::failure(QStringLiteral("catalogue entry vanished"));
            }
            PackageSlot slot{q.value()->value(0).toLongLong(), q.value()->value(1).toLongLong(),
                             q.value()->value(2).toString()};
            q.value()->finish();
            return slot;
        });
    });
}

Result<bool> Store::publishPackage(const PackageRecord& package, qint64 previousRevision)
{
    return executor_->run([&](SqlConnection& c) {
        return inTransaction(c, [&]() -> Result<bool> {
            // The update applies only while the row's revision still equals previousRevision; when
            // another upload moved it first, zero rows change and the result is false.
            Result<QSqlQuery*> q =
                c.run(QStringLiteral("UPDATE packages SET uploader = ?, title = ?, subject = ?, grade = ?, "
                                     "revision = ?, size = ?, uploaded_at = ? WHERE id = ? AND revision = ?"),
                      {package.uploader, package.title, package.subject, package.grade, package.revision, package.size,
                       package.uploadedAt, package.id, previousRevision});
            if (!q) {
                return q.status();
            }
            return q.value()->numRowsAffected() == 1;
        });
    });
}

Result<std::optional<PackageRecord>> Store::findPackage(qint64 id)
{
    return executor_->run([&](SqlConnection& c) -> Result<std::optional<PackageRecord>> {
        Result<QSqlQuery*> q = c.run(QStringLiteral("SELECT %1 FROM packages WHERE id = ?").arg(kPackageColumns), {id});
        if (!q) {
            return q.status();
        }
        std::optional<PackageRecord> package;
        if (q.value()->next()) {
            package = packageFrom(*q.value());
        }
        q.value()->finish();
        return package;
    });
}

Result<PackagePage> Store::listPackages(const QString& groupId, const QString& search, int offset, int limit)
{
    return executor_->run([&](SqlConnection& c) -> Result<PackagePage> {
        // where and values are built together and reused for both the count and the page, so their
        // placeholders stay in step. With a search, values are groupId then the pattern three
        // times, and limit and offset are appended last for the second query.
        QString where = QStringLiteral("group_id = ? AND revision > 0");
        QVariantList values{groupId};
        if (!search.isEmpty()) {
            where += QStringLiteral(" AND (LOWER(title) LIKE ? ESCAPE '\\' OR LOWER(subject) LIKE ? ESCAPE '\\' "
                                    "OR LOWER(grade) LIKE ? ESCAPE '\\')");
            const QString pattern = containsPattern(search);
            values << pattern << pattern << pattern;
        }
        PackagePage page;
        Result<QSqlQuery*> q = c.run(QStringLiteral("SELECT COUNT(*) FROM packages WHERE ") + where, values);
        if (!q) {
            return q.status();
        }
        // COUNT(*) returns one row; the fallback to 0 covers only a query that yields none.
        page.total = q.value()->next() ? q.value()->value(0).toLongLong() : 0;
        q.value()->finish();
        // id DESC breaks ties between equal upload times so that paging keeps a fixed order.
        q = c.run(QStringLiteral("SELECT %1 FROM packages WHERE %2 ORDER BY uploaded_at DESC, id DESC LIMIT ? OFFSET ?")
                      .arg(kPackageColumns, where),
                  values + QVariantList{limit, offset});
        if (!q) {
            return q.status();
        }
        while (q.value()->next()) {
            page.rows.append(packageFrom(*q.value()));
        }
        q.value()->finish();
        return page;
    });
}

Result<qint64> Store::writeScore(ScoreSubmission record)
{
    // Score writes bypass executor_ and wait in the batch writer until their transaction commits.
    return scoreWriter_->write(std::move(record));
}

Result<std::optional<StoredScore>> Store::findScore(qint64 id)
{
    return executor_->run([&](SqlConnection& c) -> Result<std::optional<StoredScore>> {
        Result<QSqlQuery*> q =
            c.run(QStringLiteral("SELECT %1 FROM score_records r WHERE r.id = ?").arg(kScoreColumns), {id});
        if (!q) {
            return q.status();
        }
        // A missing record gives an empty optional, not an error, and the answers are read only
        // for a found record.
        if (!q.value()->next()) {
            q.value()->finish();
            return std::optional<StoredScore>();
        }
        StoredScore stored = scoreFrom(*q.value());
        q.value()->finish();
        q = c.run(QStringLiteral("SELECT question_no, type_code, answer, answer_key, mark FROM score_answers "
                                 "WHERE record_id = ? ORDER BY question_no"),
                  {id});
        if (!q) {
            return q.status();
        }
        while (q.value()->next()) {
            stored.record.answers.append({q.value()->value(0).toInt(), q.value()->value(1).toString(),
                                          q.value()->value(2).toString(), q.value()->value(3).toString(),
                                          q.value()->value(4).toString()});
        }
        q.value()->finish();
        return std::optional<StoredScore>(std::move(stored));
    });
}

Result<ScoreHistory> Store::listScores(const QString& userId, int offset, int limit)
{
    return executor_->run([&](SqlConnection& c) -> Result<ScoreHistory> {
        ScoreHistory history;
        Result<QSqlQuery*> q = c.run(QStringLiteral("SELECT COUNT(*) FROM score_records WHERE user_id = ?"), {userId});
        if (!q) {
            return q.status();
        }
        history.total = q.value()->next() ? q.value()->value(0).toLongLong() : 0;
        q.value()->finish();
        // Rows come newest first by id, and the total is counted separately so the caller can
        // page.
        q = c.run(QStringLiteral("SELECT %1 FROM score_records r WHERE r.user_id = ? ORDER BY r.id DESC LIMIT ? "
                                 "OFFSET ?")
                      .arg(kScoreColumns),
                  {userId, limit, offset});
        if (!q) {
            return q.status();
        }
        while (q.value()->next()) {
            history.rows.append(scoreFrom(*q.value()));
        }
        q.value()->finish();
        return history;
    });
}

Result<QList<GroupExam>> Store::groupExams(const QString& groupId)
{
    return executor_->run([&](SqlConnection& c) -> Result<QList<GroupExam>> {
        // Each exam taken by the group's students gets one row. MAX picks one title and subject,
        // the counts give distinct students and all attempts, and the exams with the most recent
        // record come first, at most 500.
        Result<QSqlQuery*> q = c.run(
            QStringLiteral("SELECT r.exam_guid, MAX(r.title), MAX(r.subject), COUNT(DISTINCT r.user_id), COUNT(*), "
                           "MAX(r.received_at) FROM score_records r JOIN users u ON u.user_id = r.user_id "
                           "WHERE u.group_id = ? GROUP BY r.exam_guid ORDER BY MAX(r.id) DESC LIMIT 500"),
            {groupId});
        if (!q) {
            return q.status();
        }
        QList<GroupExam> exams;
        while (q.value()->next()) {
            exams.append({q.value()->value(0).toString(), q.value()->value(1).toString(),
                          q.value()->value(2).toString(), q.value()->value(3).toInt(), q.value()->value(4).toInt(),
                          q.value()->value(5).toLongLong()});
        }
        q.value()->finish();
        return exams;
    });
}

Result<GroupExamReport> Store::groupExamReport(const QString& groupId, const QString& examGuid)
{
    return executor_->run([&](SqlConnection& c) -> Result<GroupExamReport> {
        GroupExamReport report;
        report.examGuid = examGuid;
        // Each student's latest attempt speaks for them, so a retake does not count twice.
        const QString latest =
            QStringLiteral("SELECT MAX(r2.id) FROM score_records r2 JOIN users u2 ON u2.user_id = r2.user_id "
                           "WHERE r2.exam_guid = ? AND u2.group_id = ? GROUP BY r2.user_id");
        // latest is bound in both queries with examGuid and groupId in that order, matching its
        // two placeholders, and yields one record id per student. The correlated count covers
        // every attempt that student made at this exam, though only the latest row is returned.
        Result<QSqlQuery*> q =
            c.run(QStringLiteral("SELECT %1, u.name, u.class_name, (SELECT COUNT(*) FROM score_records r3 "
                                 "WHERE r3.user_id = r.user_id AND r3.exam_guid = r.exam_guid) "
                                 "FROM score_records r JOIN users u ON u.user_id = r.user_id "
                                 "WHERE r.id IN (%2) ORDER BY u.class_name, u.name, u.user_id")
                      .arg(kScoreColumns, latest),
                  {examGuid, groupId});
        if (!q) {
            return q.status();
        }
        while (q.value()->next()) {
            StudentResult student;
            student.latest = scoreFrom(*q.value());
            student.userId = student.latest.record.userId;
            // Indexes 15 to 17 follow the fifteen score columns read by scoreFrom: name,
            // class_name and the attempt count.
            student.name = q.value()->value(15).toString();
            student.className = q.value()->value(16).toString();
            student.attempts = q.value()->value(17).toInt();
            // The report takes its title from the first student in class and name order.
            if (report.title.isEmpty()) {
                report.title = student.latest.record.title;
            }
            report.students.append(student);
        }
        q.value()->finish();
        // For each question, over the latest attempts only, this counts the answers marked 'O' and
        // all answers.
        q = c.run(QStringLiteral("SELECT a.question_no, SUM(CASE WHEN a.mark = 'O' THEN 1 ELSE 0 END), COUNT(*) "
                                 "FROM score_answers a WHERE a.record_id IN (%1) "
                                 "GROUP BY a.question_no ORDER BY a.question_no")
                      .arg(latest),
                  {examGuid, groupId});
        if (!q) {
            return q.status();
        }
        while (q.value()->next()) {
            report.questions.append(
                {q.value()->value(0).toInt(), q.value()->value(1).toInt(), q.value()->value(2).toInt()});
        }
        q.value()->finish();
        return report;
    });
}

Result<std::pair<qint64, qint64>> Store::countScores()
{
    return executor_->run([&](SqlConnection& c) -> Result<std::pair<qint64, qint64>> {
        Result<QSqlQuery*> q =
            c.run(QStringLiteral("SELECT (SELECT COUNT(*) FROM score_records), (SELECT COUNT(*) FROM score_answers)"));
        if (!q) {
            return q.status();
        }
        // The pair is score records first, then answers; it stays zero if no row comes back.
        std::pair<qint64, qint64> counts{0, 0};
        if (q.value()->next()) {
            counts = {q.value()->value(0).toLongLong(), q.value()->value(1).toLongLong()};
        }
        q.value()->finish();
        return counts;
    });
}

Result<QStringList> Store::listItems(const QString& listName, const QString& groupId)
{
    // The bound values follow the placeholders: listName and groupId for the EXISTS test, then
    // groupId again as the chosen group. A group with no rows for the list therefore reads the
    // default rows instead.
    return executor_->run([&](SqlConnection& c) -> Result<QStringList> {
        // The group's own rows win; the defaults (group '') stand in when it has none.
        Result<QSqlQuery*> q = c.run(
            QStringLiteral("SELECT name FROM list_items WHERE list_name = ? AND group_id = "
                           "(SELECT CASE WHEN EXISTS (SELECT 1 FROM list_items WHERE list_name = ? AND group_id = ?) "
                           "THEN ? ELSE '' END) ORDER BY position"),
            {listName, listName, groupId, groupId});
        if (!q) {
            return q.status();
        }
        QStringList names;
        while (q.value()->next()) {
            names.append(q.value()->value(0).toString());
        }
        q.value()->finish();
        return names;
    });
}

Status Store::setListItems(const QString& listName, const QString& groupId, const QStringList& items)
{
    Result<bool> set = executor_->run([&](SqlConnection& c) {
        return inTransaction(c, [&]() -> Result<bool> {
            // The group's list is replaced whole inside one transaction. An empty items list just
            // deletes the group's rows, after which listItems falls back to the defaults.
            Result<QSqlQuery*> q = c.run(QStringLiteral("DELETE FROM list_items WHERE list_name = ? AND group_id = ?"),
                                         {listName, groupId});
            if (!q) {
                return q.status();
            }
            for (qsizetype i = 0; i < items.size(); ++i) {
                // Positions start at 1 and follow the order of items, which listItems reads back
                // with ORDER BY position.
                q = c.run(
                    QStringLiteral("INSERT INTO list_items (list_name, group_id, position, name) VALUES (?, ?, ?, ?)"),
                    {listName, groupId, static_cast<int>(i + 1), items.at(i)});
                if (!q) {
                    return q.status();
                }
            }
            return true;
        });
    });
    return set.status();
}

} // namespace webapp
