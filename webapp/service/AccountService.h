#pragma once

#include "app/Result.h"
#include "service/Outcome.h"
#include "service/PasswordHasher.h"
#include "service/SessionService.h"
#include "store/Store.h"

#include <QList>
#include <QString>

#include <functional>

namespace webapp {

/// What a login comes to.
struct LoginOutcome
{
    enum class Kind
    {
        Accepted,    ///< signed in; token holds the session cookie value
        NotApproved, ///< right password, but the account waits for approval: no session
        Refused      ///< unknown id or wrong password
    };
    Kind kind = Kind::Refused;
    UserRecord user;
    QString token;
};

/// The fields of a new account.
struct NewAccount
{
    QString userId;
    QString password;
    QString level;
    QString name;
    QString school;
    QString className;
    QString academy;
    QString groupId;
};

/// The level an approved student gets.
inline const QString kStudentLevel = QStringLiteral("M");
/// The level of an account that waits for approval.
inline const QString kPendingLevel = QStringLiteral("X");

/// Accounts: sign-in, self-registration, approval by a teacher, and the administrator's commands.
class AccountService
{
public:
    AccountService(Store& store, PasswordHasher& hasher, SessionService& sessions, std::function<qint64()> clock = {});

    Result<LoginOutcome> login(const QString& userId, const QString& password);

    /// Self-registration from the member page: a student account that waits for approval in a
    /// group that has a teacher. Refusals carry Korean messages for the page.
    Outcome<UserRecord> registerMember(const NewAccount& form);

    /// An account made by the administrator, at any level. Fails when the id is taken.
    Result<UserRecord> addAccount(const NewAccount& account);
    /// Creates or overwrites an account (the demo's fixed accounts).
    Result<UserRecord> resetAccount(const NewAccount& account);

    /// A teacher approves a waiting student of their own group.
    Outcome<bool> approve(const UserRecord& teacher, const QString& studentId);
    /// The administrator approves a waiting account.
    Result<bool> approve(const QString& userId);

    Result<QList<UserRecord>> listAccounts();
    Outcome<QList<UserRecord>> groupMembers(const UserRecord& teacher);

private:
    /// Why the account cannot be stored as given, or empty.
    QString accountProblem(const NewAccount& account, int minPassword, int maxPassword) const;
    Result<UserRecord> makeRecord(const NewAccount& account);
    qint64 now() const;

    Store& store_;
    PasswordHasher& hasher_;
    SessionService& sessions_;
    std::function<qint64()> clock_;
};

} // namespace webapp
