/*
 * Manages accounts on top of Store, PasswordHasher and SessionService: sign-in, self-registration,
 * the administrator's add, reset and approve commands, and a teacher's approval and member list.
 * Every path that creates an account runs accountProblem first, then makeRecord to hash the
 * password and fill the record, and then asks the store to insert or save it. Member and teacher
 * paths return Outcome with Korean refusal messages for the pages, while administrator paths
 * return Result with plain failures. createdAt comes from an optional injected clock, and the
 * system time is used when none is given.
 */
#include "AccountService.h"

#include "service/FieldRules.h"

#include <QDateTime>

namespace webapp {

namespace {

// The client's password box takes 16 characters; longer ones could never be typed there.
constexpr int kMemberMinPassword = 8;
constexpr int kMaxPassword = 16;
constexpr int kAdminMinPassword = 4;
constexpr int kMaxSubmittedPassword = 256;

} // namespace

AccountService::AccountService(Store& store, PasswordHasher& hasher, SessionService& sessions,
                               std::function<qint64()> clock)
    : store_(store), hasher_(hasher), sessions_(sessions), clock_(std::move(clock))
{
}

qint64 AccountService::now() const
{
    // An empty clock_ means no clock was given, so the system's current time in seconds is used.
    return clock_ ? clock_() : QDateTime::currentSecsSinceEpoch();
}

// Returns the default outcome, Kind Refused with no user and no token, for a malformed id, an
// empty or over-long password, an unknown account or a wrong password. Failures of the store or of
// opening a session come back as a failed Result instead.
Result<LoginOutcome> AccountService::login(const QString& userId, const QString& password)
{
    LoginOutcome outcome;
    // A password longer than any account may have is wrong; hashing it would only cost time.
    if (!FieldRules::isUserId(userId) || password.isEmpty() || password.size() > kMaxSubmittedPassword) {
        return outcome;
    }
    Result<std::optional<UserRecord>> found = store_.findUser(userId);
    if (!found) {
        return found.status();
    }
    // An unknown id still goes through the hasher via verifyNothing, then gets the same Refused
    // outcome as a wrong password.
    if (!found.value()) {
        hasher_.verifyNothing(password);
        return outcome;
    }
    const UserRecord& user = *found.value();
    if (!hasher_.verify(user.passwordHash, password)) {
        return outcome;
    }
    // The user is filled in before the approval check, so a NotApproved outcome names the account,
    // but no session is opened for it.
    outcome.user = user;
    if (!user.isApproved()) {
        outcome.kind = LoginOutcome::Kind::NotApproved;
        return outcome;
    }
    Result<QString> token = sessions_.open(user.userId);
    if (!token) {
        return token.status();
    }
    outcome.kind = LoginOutcome::Kind::Accepted;
    outcome.token = token.value();
    return outcome;
}

// Checks run in a fixed order, and the first problem found is returned: id, password length,
// password characters, level, group code, then the profile fields. With minPassword 8 and
// maxPassword 16, a seven-character password fails with the message naming 8 and 16.
QString AccountService::accountProblem(const NewAccount& account, int minPassword, int maxPassword) const
{
    if (!FieldRules::isUserId(account.userId)) {
        return QStringLiteral("아이디는 영문, 숫자, _ . - 로 16자까지 쓸 수 있습니다.");
    }
    if (account.password.size() < minPassword || account.password.size() > maxPassword) {
        return QStringLiteral("비밀번호는 %1자에서 %2자 사이로 입력하세요.").arg(minPassword).arg(maxPassword);
    }
    if (!FieldRules::isPlainText(account.password)) {
        return QStringLiteral("비밀번호에 쓸 수 없는 문자가 있습니다.");
    }
    if (!FieldRules::isLevel(account.level)) {
        return QStringLiteral("등급은 영문 대문자 한 글자입니다.");
    }
    if (!FieldRules::isGroupId(account.groupId)) {
        return QStringLiteral("그룹 코드는 영문, 숫자, _ . - 로 32자까지 쓸 수 있습니다.");
    }
    // Each entry holds a reference to a field of account, which outlives the loop. Only the name
    // is required. A problem comes back prefixed with the field's label, for example "이름: "
    // followed by the rule's message.
    const struct
    {
        const char16_t* label;
        const QString& value;
        bool required;
    } fields[] = {{u"이름", account.name, true},
                  {u"학교", account.school, false},
                  {u"반", account.className, false},
                  {u"학원", account.academy, false}};
    for (const auto& field : fields) {
        if (const QString problem = FieldRules::profileProblem(field.value, field.required); !problem.isEmpty()) {
            return QString::fromUtf16(field.label) + QStringLiteral(": ") + problem;
        }
    }
    return {};
}

Result<UserRecord> AccountService::makeRecord(const NewAccount& account)
{
    Result<QString> hash = hasher_.hash(account.password);
    if (!hash) {
        return hash.status();
    }
    // Profile fields are stored trimmed, while userId, level and groupId are stored exactly as
    // they were checked.
    UserRecord user;
    user.userId = account.userId;
    user.passwordHash = hash.value();
    user.level = account.level;
    user.name = account.name.trimmed();
    user.school = account.school.trimmed();
    user.className = account.className.trimmed();
    user.academy = account.academy.trimmed();
    user.groupId = account.groupId;
    user.createdAt = now();
    return user;
}

Outcome<UserRecord> AccountService::registerMember(const NewAccount& form)
{
    // The form's level is replaced with the pending level before any check, so a self-registered
    // account always starts as waiting for approval.
    NewAccount account = form;
    account.level = kPendingLevel;
    if (const QString problem = accountProblem(account, kMemberMinPassword, kMaxPassword); !problem.isEmpty()) {
        return Refused{Refusal::BadInput, problem};
    }
    // A group code is accepted only when the store reports a teacher in that group. This check
    // runs before the password is hashed.
    Result<bool> hasTeacher = store_.groupHasAuthor(account.groupId);
    if (!hasTeacher) {
        return Outcome<UserRecord>::internal(hasTeacher.status());
    }
    if (!hasTeacher.value()) {
        return Refused{Refusal::BadInput, QStringLiteral("그룹 코드를 확인하세요. 선생님께 받은 코드를 입력합니다.")};
    }
    Result<UserRecord> user = makeRecord(account);
    if (!user) {
        return Outcome<UserRecord>::internal(user.status());
    }
    Result<bool> inserted = store_.insertUser(user.value());
    if (!inserted) {
        return Outcome<UserRecord>::internal(inserted.status());
    }
    // A false insert means the id is already taken. By this point the password has already been
    // hashed.
    if (!inserted.value()) {
        return Refused{Refusal::Conflict, QStringLiteral("이미 사용 중인 아이디입니다.")};
    }
    return user.value();
}

Result<UserRecord> AccountService::addAccount(const NewAccount& account)
{
    // The administrator's limits allow passwords of 4 to 256 characters, wider than the member
    // form's 8 to 16.
    if (const QString problem = accountProblem(account, kAdminMinPassword, kMaxSubmittedPassword); !problem.isEmpty()) {
        return Result<UserRecord>::failure(problem);
    }
    Result<UserRecord> user = makeRecord(account);
    if (!user) {
        return user;
    }
    Result<bool> inserted = store_.insertUser(user.value());
    if (!inserted) {
        return inserted.status();
    }
    if (!inserted.value()) {
        return Result<UserRecord>::failure(QStringLiteral("the id %1 is taken").arg(account.userId));
    }
    return user;
}

Result<UserRecord> AccountService::resetAccount(const NewAccount& account)
{
    if (const QString problem = accountProblem(account, kAdminMinPassword, kMaxSubmittedPassword); !problem.isEmpty()) {
        return Result<UserRecord>::failure(problem);
    }
    Result<UserRecord> user = makeRecord(account);
    if (!user) {
        return user;
    }
    // Unlike addAccount, a taken id is not a failure here. The whole record, with a new hash and
    // createdAt, is handed to saveUser.
    if (const Status saved = store_.saveUser(user.value()); !saved) {
        return saved;
    }
    return user;
}

Outcome<bool> AccountService::approve(const UserRecord& teacher, const QString& studentId)
{
    if (!teacher.isAuthor()) {
        return Refused{Refusal::Forbidden, QStringLiteral("선생님만 승인할 수 있습니다.")};
    }
    if (!FieldRules::isUserId(studentId)) {
        return Refused{Refusal::BadInput, QStringLiteral("아이디가 올바르지 않습니다.")};
    }
    // changeLevel is given the pending level, the student level and the teacher's group. When it
    // reports no change, the request is refused as NotFound whatever the reason.
    Result<bool> changed = store_.changeLevel(studentId, kPendingLevel, kStudentLevel, teacher.groupId);
    if (!changed) {
        return Outcome<bool>::internal(changed.status());
    }
    if (!changed.value()) {
        return Refused{Refusal::NotFound, QStringLiteral("승인을 기다리는 우리 그룹 학생이 아닙니다.")};
    }
    return true;
}

Result<bool> AccountService::approve(const QString& userId)
{
    if (!FieldRules::isUserId(userId)) {
        return Result<bool>::failure(QStringLiteral("not a user id: %1").arg(userId));
    }
    // This is the same level change as the teacher's approval but without a group, so it can reach
    // a pending account in any group.
    return store_.changeLevel(userId, kPendingLevel, kStudentLevel);
}

Result<QList<UserRecord>> AccountService::listAccounts()
{
    return store_.listUsers();
}

Outcome<QList<UserRecord>> AccountService::groupMembers(const UserRecord& teacher)
{
    // Only teacher accounts may list members, and only the members of their own group.
    if (!teacher.isAuthor()) {
        return Refused{Refusal::Forbidden, QStringLiteral("선생님만 볼 수 있습니다.")};
    }
    Result<QList<UserRecord>> members = store_.listUsers(teacher.groupId);
    if (!members) {
        return Outcome<QList<UserRecord>>::internal(members.status());
    }
    return members.value();
}

} // namespace webapp
