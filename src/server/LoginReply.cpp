/*
 * Builds the login form and reads the server's reply into a LoginOutcome. ParseLoginReply splits
 * the text from the OK marker onward with ExtractField and cleans the last three fields with
 * TrimBlanksAndControls.
 */
#include "LoginReply.h"

#include "app/SharedHelpers.h"
#include "server/ServerReply.h"

namespace {

bool isBlankOrControl(QChar c)
{
    // Counts the space and every code point below it, which takes in tab, CR and LF but not DEL.
    return c.unicode() <= 0x20;
}

} // namespace

FormFields LoginFormFields(const QString& userId, const QString& password)
{
    return {{QStringLiteral("cmd"), QStringLiteral("-")},
            {QStringLiteral("uid"), userId},
            {QStringLiteral("upwd"), password}};
}

QString TrimBlanksAndControls(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Both ends move inward and never cross, so text made only of blanks comes back empty.
    while (begin < end && isBlankOrControl(text.at(begin))) {
        ++begin;
    }
    while (end > begin && isBlankOrControl(text.at(end - 1))) {
        --end;
    }
    return text.mid(begin, end - begin);
}

LoginOutcome ParseLoginReply(const QString& reply)
{
    LoginOutcome outcome;
    // The outcome starts as kind Failed with level "X", and that is exactly what a reply without
    // the marker returns.
    outcome.user.level = QStringLiteral("X");
    const qsizetype marker = reply.indexOf(QLatin1String(ReplyMarkers::kOk));
    if (marker < 0) {
        return outcome;
    }
    // Fields are counted from the marker, so a blank line or byte-order mark the server prints
    // before it cannot shift the level letter.
    const QString fields = reply.mid(marker);
    // Field 1 still begins with the marker's four characters, which mid(4) drops: a reply starting
    // "<OK>A," gives level "A".
    const QString level = ExtractField(fields, u',', 1).mid(4);
    outcome.user.level = level;
    if (level == QLatin1String("X")) {
        outcome.kind = LoginOutcome::Kind::NotApproved;
        return outcome;
    }
    outcome.kind = LoginOutcome::Kind::SignedIn;
    SignedInUser& user = outcome.user;
    user.school = ExtractField(fields, u',', 2);
    user.className = ExtractField(fields, u',', 3);
    user.name = ExtractField(fields, u',', 4);
    user.academy = TrimBlanksAndControls(ExtractField(fields, u',', 5));
    user.userId = TrimBlanksAndControls(ExtractField(fields, u',', 6));
    user.groupId = TrimBlanksAndControls(ExtractField(fields, u',', 7));
    user.signedIn = true;
    return outcome;
}
