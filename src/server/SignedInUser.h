#pragma once

#include <QString>

/// The user of this session, as the login reply describes them. Every request that concerns a
/// user sends `userId`; the main window shows the rest.
struct SignedInUser
{
    bool signedIn = false;
    QString level; ///< one letter; "X" means the account is not approved yet
    QString school;
    QString className;
    QString name;
    QString academy;
    QString userId;
    QString groupId;
};
