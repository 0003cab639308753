#pragma once

#include "server/FormField.h"
#include "server/SignedInUser.h"

#include <QString>

/// What a login reply means for the user.
struct LoginOutcome
{
    enum class Kind
    {
        Failed,      ///< no "<OK>": wrong id or password, or no usable reply
        NotApproved, ///< "<OK>" with level "X"
        SignedIn
    };
    Kind kind = Kind::Failed;
    SignedInUser user; ///< with SignedIn: every field filled; otherwise signed out with level "X"
};

/// Shown when a login fails for any reason.
inline const QString kLoginFailedMessage = QStringLiteral("\r\n           로그인에 실패했습니다.            \r\n\r\n   "
                                                          "        아이디와 비번을 다시 입력하세요.         \r\n");
/// Shown when the account exists but is not approved yet.
inline const QString kNotApprovedMessage =
    QStringLiteral("\r\n           현재 회원님의 상태는 미승인 상태 입니다.            \r\n\r\n           "
                   "담당 선생님이나 고객센터로 연락하시기 바랍니다.         \r\n");

/// The login form, in the order the server reads it: "cmd" = "-", "uid", "upwd", both as typed.
FormFields LoginFormFields(const QString& userId, const QString& password);

/// Reads a login reply. After the "<OK>" marker come the fields separated by ",": level, school,
/// class, name, academy, user id and group id. The last three lose surrounding blanks and control
/// characters; missing fields are empty.
LoginOutcome ParseLoginReply(const QString& reply);

/// Text without leading and trailing blanks and control characters.
QString TrimBlanksAndControls(const QString& text);
