/*
 * Parses posted score records and serves them back under access rules. parseSubmission checks
 * every form field and cross-checks the counts against the per-question marks; submit then
 * requires the posted user id to be the poster's before storing. reportCard and history go through
 * ownerFor, which admits the owner or an author of the owner's group. The group exam views are
 * limited to authors and their own group, and store failures become Internal outcomes.
 */
#include "ScoreService.h"

#include "scoring/Scoring.h"
#include "service/FieldRules.h"

#include <QDateTime>
#include <QRegularExpression>

namespace webapp {

namespace {

constexpr int kMaxText = 200;
constexpr int kMaxAnswer = 500;
constexpr int kMaxGuid = 100;

const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

/// A whole number made of digits only, within bounds.
std::optional<int> readCount(const QString& text, int max)
{
    // At most seven digits keeps toInt far from int overflow; signs, spaces and empty text are
    // refused before the bound check.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,7}$"));
    if (!digits.match(text).hasMatch()) {
        return std::nullopt;
    }
    const int value = text.toInt();
    // For example, readCount("1001", 1000) is nullopt and readCount("0", 10) is 0; callers reject
    // zero where it does not fit.
    return value <= max ? std::optional<int>(value) : std::nullopt;
}

Result<ScoreSubmission> refuse(const QString& message)
{
    return Result<ScoreSubmission>::failure(message);
}

} // namespace

QString ElapsedText(const QString& start, const QString& end)
{
    const QDateTime from = QDateTime::fromString(start, kTimeFormat);
    const QDateTime to = QDateTime::fromString(end, kTimeFormat);
    if (!from.isValid() || !to.isValid()) {
        return {};
    }
    // Both are the client's local wall-clock times; counting them as UTC keeps DST out of it.
    QDateTime fromUtc = from;
    fromUtc.setTimeSpec(Qt::UTC);
    QDateTime toUtc = to;
    toUtc.setTimeSpec(Qt::UTC);
    // Negative spans become 0 and the result wraps at 24 hours. A span of 90061 seconds (one day,
    // one hour, one minute, one second) shows as 01:01:01, and an end before the start shows as
    // 00:00:00.
    const qint64 seconds = std::max<qint64>(0, fromUtc.secsTo(toUtc)) % (qint64(24) * 3600);
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

ScoreService::ScoreService(Store& store) : store_(store) {}

Result<ScoreSubmission> ScoreService::parseSubmission(const FormValues& form)
{
    // field returns nullopt only for an absent key; a present but empty value comes back as an
    // empty string.
    auto field = [&form](const char* name) -> std::optional<QString> {
        const auto it = form.constFind(QLatin1String(name));
        return it == form.constEnd() ? std::nullopt : std::optional<QString>(*it);
    };
    // All thirteen header fields must be present before any is read, so the later dereferences of
    // field(...) never meet an empty optional.
    for (const char* name : {"guid", "title", "subject", "userid", "academy", "avrg", "qtotal", "ca", "na", "st", "et",
                             "qmaxno", "qnotype"}) {
        if (!field(name)) {
            return refuse(QStringLiteral("missing field %1").arg(QLatin1String(name)));
        }
    }
    ScoreSubmission s;
    // The user id is kept exactly as posted, untrimmed; submit compares it with the poster's id.
    s.userId = *field("userid");
    s.guid = field("guid")->trimmed();
    s.title = *field("title");
    s.subject = *field("subject");
    s.academy = field("academy")->trimmed();
    static const QRegularExpression guidShape(QStringLiteral("^[A-Za-z0-9_\\-]+$"));
    if (s.guid.isEmpty() || s.guid.size() > kMaxGuid || !guidShape.match(s.guid).hasMatch()) {
        return refuse(QStringLiteral("guid must be letters, digits, _ and -, at most %1").arg(kMaxGuid));
    }
    // The exam guid is the text before the first underscore, or the whole guid when there is none:
    // "ab12_3" gives "ab12".
    s.examGuid = s.guid.section(u'_', 0, 0);
    for (const QString* text : {&s.title, &s.subject, &s.academy}) {
        if (text->size() > kMaxText || !FieldRules::isPlainText(*text)) {
            return refuse(QStringLiteral("title, subject and academy must be plain text of at most %1").arg(kMaxText));
        }
    }
    const std::optional<int> qtotal = readCount(*field("qtotal"), kMaxQuestions);
    const std::optional<int> qmaxno = readCount(*field("qmaxno"), kMaxQuestions);
    const std::optional<int> ca = readCount(*field("ca"), kMaxQuestions);
    const std::optional<int> na = readCount(*field("na"), kMaxQuestions);
    const std::optional<int> avrg = readCount(*field("avrg"), 100);
    const std::optional<int> choices = readCount(*field("qnotype"), 10);
    if (!qtotal || *qtotal < 1) {
        return refuse(QStringLiteral("qtotal must be a number of questions from 1 to %1").arg(kMaxQuestions));
    }
    if (!qmaxno || *qmaxno != *qtotal) {
        return refuse(QStringLiteral("qmaxno must equal qtotal"));
    }
    // With qtotal 20, ca 15 and na 5 pass, while ca 15 and na 4 are refused.
    if (!ca || !na || *ca + *na != *qtotal) {
        return refuse(QStringLiteral("ca and na must be counts adding up to qtotal"));
    }
    // avrg must equal PercentRight(ca, qtotal); for 15 right out of 20 that is 75.
    if (!avrg || *avrg != PercentRight(*ca, *qtotal)) {
        return refuse(QStringLiteral("avrg must be the whole percentage of ca in qtotal"));
    }
    if (!choices || *choices < 1) {
        return refuse(QStringLiteral("qnotype must be the number of choices, 1 to 10"));
    }
    s.qtotal = *qtotal;
    s.ca = *ca;
    s.na = *na;
    s.avrg = *avrg;
    s.choiceCount = *choices;
    s.startedAt = field("st")->trimmed();
    s.endedAt = field("et")->trimmed();
    // st and et need only parse here; ElapsedText clamps a reversed pair to zero.
    if (!QDateTime::fromString(s.startedAt, kTimeFormat).isValid() ||
        !QDateTime::fromString(s.endedAt, kTimeFormat).isValid()) {
        return refuse(QStringLiteral("st and et must be times written YYYY-MM-DD HH:NN:SS"));
    }
    int right = 0;
    s.answers.reserve(s.qtotal);
    for (int i = 1; i <= s.qtotal; ++i) {
        const QString n = QString::number(i);
        const auto type = form.constFind(u'Q' + n);
        const auto answer = form.constFind(u'A' + n);
        const auto key = form.constFind(QStringLiteral("SA") + n);
        const auto mark = form.constFind(QStringLiteral("OX") + n);
        if (type == form.constEnd() || answer == form.constEnd() || key == form.constEnd() || mark == form.constEnd()) {
            return refuse(QStringLiteral("question %1 lacks one of Q%1, A%1, SA%1, OX%1").arg(i));
        }
        static const QRegularExpression typeShape(QStringLiteral("^[0-9]$"));
        if (!typeShape.match(*type).hasMatch()) {
            return refuse(QStringLiteral("Q%1 must be a type code digit").arg(i));
        }
        if (*mark != QLatin1String("O") && *mark != QLatin1String("X")) {
            return refuse(QStringLiteral("OX%1 must be O or X").arg(i));
        }
        if (answer->size() > kMaxAnswer || key->size() > kMaxAnswer || !FieldRules::isPlainText(*answer) ||
            !FieldRules::isPlainText(*key)) {
            return refuse(QStringLiteral("A%1 and SA%1 must be plain text of at most %2").arg(i).arg(kMaxAnswer));
        }
        // The O marks are counted as posted and must add up to ca after the loop, so marks that
        // disagree with the totals refuse the whole record.
        right += *mark == QLatin1String("O") ? 1 : 0;
        s.answers.append({i, *type, *answer, *key, *mark});
    }
    if (right != s.ca) {
        return refuse(QStringLiteral("ca must count the O marks"));
    }
    return s;
}

Outcome<qint64> ScoreService::submit(const UserRecord& poster, const FormValues& form)
{
    Result<ScoreSubmission> submission = parseSubmission(form);
    if (!submission) {
        // Parse errors pass on parseSubmission's English message as a BadInput refusal.
        return Refused{Refusal::BadInput, submission.error()};
    }
    if (submission->userId != poster.userId) {
        return Refused{Refusal::Forbidden, QStringLiteral("userid is not the signed-in user")};
    }
    Result<qint64> id = store_.writeScore(std::move(submission).value());
    if (!id) {
        return Outcome<qint64>::internal(id.status());
    }
    return id.value();
}

Outcome<UserRecord> ScoreService::ownerFor(const UserRecord& viewer, const QString& userId)
{
    // Viewing one's own records needs no store lookup, even for an id that isUserId would reject.
    if (userId == viewer.userId) {
        return viewer;
    }
    const Refused forbidden{Refusal::Forbidden, QStringLiteral("다른 사용자의 성적은 볼 수 없습니다.")};
    // A non-author or a malformed id gets the same Forbidden refusal as an unknown user or one
    // from another group, so the reply does not show whether the id exists.
    if (!viewer.isAuthor() || !FieldRules::isUserId(userId)) {
        return forbidden;
    }
    Result<std::optional<UserRecord>> owner = store_.findUser(userId);
    if (!owner) {
        return Outcome<UserRecord>::internal(owner.status());
    }
    if (!owner.value() || owner.value()->groupId != viewer.groupId) {
        return forbidden;
    }
    return *owner.value();
}

Outcome<StoredScore> ScoreService::reportCard(const UserRecord& viewer, const QString& userId, const QString& recordId)
{
    Outcome<UserRecord> owner = ownerFor(viewer, userId);
    if (!owner) {
        return owner.refused();
    }
    const Refused missing{Refusal::NotFound, QStringLiteral("성적표를 찾을 수 없습니다.")};
    bool isNumber = false;
    const qint64 id = recordId.toLongLong(&isNumber);
    // Unparsable, zero and negative ids give the same NotFound as a missing record, without a
    // store call.
    if (!isNumber || id <= 0) {
        return missing;
    }
    Result<std::optional<StoredScore>> found = store_.findScore(id);
    if (!found) {
        return Outcome<StoredScore>::internal(found.status());
    }
    // A record that belongs to someone other than the checked owner is reported as missing, not
    // forbidden.
    if (!found.value() || found.value()->record.userId != owner->userId) {
        return missing;
    }
    return *found.value();
}

Outcome<HistoryView> ScoreService::history(const UserRecord& viewer, const QString& userId, int page)
{
    Outcome<UserRecord> owner = ownerFor(viewer, userId);
    if (!owner) {
        return owner.refused();
    }
    HistoryView view;
    view.owner = owner.value();
    // Pages below 1 become 1; page 3 starts at offset 60 with 30 rows per page.
    view.page = std::max(1, page);
    Result<ScoreHistory> history =
        store_.listScores(owner->userId, (view.page - 1) * kHistoryPageSize, kHistoryPageSize);
    if (!history) {
        return Outcome<HistoryView>::internal(history.status());
    }
    view.history = history.value();
    // Ceiling division with a floor of one page: 61 records give 3 pages, and 0 records give 1.
    view.pageCount = std::max<qint64>(1, (view.history.total + kHistoryPageSize - 1) / kHistoryPageSize);
    return view;
}

Outcome<QList<GroupExam>> ScoreService::groupExams(const UserRecord& teacher)
{
    if (!teacher.isAuthor()) {
        return Refused{Refusal::Forbidden, QStringLiteral("선생님만 볼 수 있습니다.")};
    }
    Result<QList<GroupExam>> exams = store_.groupExams(teacher.groupId);
    if (!exams) {
        return Outcome<QList<GroupExam>>::internal(exams.status());
    }
    return exams.value();
}

Outcome<GroupExamReport> ScoreService::groupExamReport(const UserRecord& teacher, const QString& examGuid)
{
    if (!teacher.isAuthor()) {
        return Refused{Refusal::Forbidden, QStringLiteral("선생님만 볼 수 있습니다.")};
    }
    Result<GroupExamReport> report = store_.groupExamReport(teacher.groupId, examGuid);
    if (!report) {
        return Outcome<GroupExamReport>::internal(report.status());
    }
    // An exam with no stored scores for the group is a NotFound refusal rather than an empty
    // report.
    if (report->students.isEmpty()) {
        return Refused{Refusal::NotFound, QStringLiteral("이 시험의 성적이 없습니다.")};
    }
    return report.value();
}

} // namespace webapp
