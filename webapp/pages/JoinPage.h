#pragma once

#include "store/Records.h"

#include <QString>

namespace webapp {

/// What the registration form shows again after a refusal. Passwords are never echoed.
struct JoinFormValues
{
    QString userId;
    QString name;
    QString school;
    QString className;
    QString academy;
    QString groupId;
};

/// The member registration form, with the reason of a refusal when there is one.
QString RenderJoinPage(const JoinFormValues& values, const QString& error);

/// The confirmation after registering: the account waits for a teacher.
QString RenderJoinDone(const UserRecord& user);

} // namespace webapp
