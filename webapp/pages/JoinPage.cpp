/*
 * Builds the registration form and its confirmation page. field() writes one labelled input whose
 * id and name are the same fixed name. The form posts to join2-2.php, and its values come back
 * from JoinFormValues after a refusal.
 */
#include "JoinPage.h"

#include "pages/PageLayout.h"

namespace webapp {

namespace {

// name is written as markup without escaping, so callers pass fixed identifiers; the label, value
// and hint are all escaped.
void field(Html& body, const QString& label, const char* name, const QString& value, const QString& type,
           const QString& hint)
{
    // Giving the label's "for" the same name as the input id ties the label to its input.
    body.markup(QStringLiteral("<p><label for=\"%1\">").arg(QLatin1String(name)))
        .text(label)
        .markup(
            QStringLiteral("</label><input type=\"%1\" id=\"%2\" name=\"%2\" value=\"").arg(type, QLatin1String(name)))
        .text(value)
        .markup(QStringLiteral("\"> <small>"))
        .text(hint)
        .markup(QStringLiteral("</small></p>\n"));
}

} // namespace

QString RenderJoinPage(const JoinFormValues& values, const QString& error)
{
    const QString text = QStringLiteral("text");
    const QString password = QStringLiteral("password");
    Html body;
    body.markup(QStringLiteral("<h1>회원 가입</h1>\n"));
    // The error paragraph is written only when there is a reason to show.
    if (!error.isEmpty()) {
        body.markup(QStringLiteral("<p class=\"error\">")).text(error).markup(QStringLiteral("</p>\n"));
    }
    body.markup(QStringLiteral("<form class=\"box\" method=\"post\" action=\"join2-2.php\">\n"));
    field(body, QStringLiteral("아이디"), "userid", values.userId, text, QStringLiteral("영문, 숫자 16자까지"));
    // Both password fields are always given empty values, so a refused form never sends a password
    // back to the browser.
    field(body, QStringLiteral("비밀번호"), "password", {}, password, QStringLiteral("8~16자"));
    field(body, QStringLiteral("비밀번호 확인"), "password2", {}, password, {});
    field(body, QStringLiteral("이름"), "name", values.name, text, {});
    field(body, QStringLiteral("학교"), "school", values.school, text, {});
    field(body, QStringLiteral("반"), "class", values.className, text, {});
    field(body, QStringLiteral("학원"), "academy", values.academy, text, {});
    field(body, QStringLiteral("그룹 코드"), "group", values.groupId, text, QStringLiteral("선생님께 받은 코드"));
    body.markup(QStringLiteral("<p><button type=\"submit\">가입 신청</button></p>\n</form>\n"
                               "<p>가입 후 선생님이 승인하면 로그인할 수 있습니다.</p>"));
    return RenderPage(QStringLiteral("회원 가입"), body);
}

// The member's name and id are both escaped into the confirmation text.
QString RenderJoinDone(const UserRecord& user)
{
    Html body;
    body.markup(QStringLiteral("<h1>가입 신청 완료</h1>\n<p class=\"notice\">"))
        .text(user.name)
        .markup(QStringLiteral("님, 아이디 <b>"))
        .text(user.userId)
        .markup(
            QStringLiteral("</b>로 가입 신청이 접수되었습니다.</p>\n<p>선생님이 승인하면 로그인할 수 있습니다.</p>"));
    return RenderPage(QStringLiteral("가입 신청 완료"), body);
}

} // namespace webapp
