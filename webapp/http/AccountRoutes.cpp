/*
 * Serves the account routes: a program login answering in "<OK>" or "<ERR>" code page 949 text,
 * and a registration page answering in HTML. Both posts read their bodies through the FormBody
 * readers, hand the fields to the account service of context.app, and turn its outcome into a
 * reply. Login sets the session cookie only for an accepted account. A failed registration
 * re-renders the join page with the user's entries and the refusal's message.
 */
#include "http/Cookies.h"
#include "http/FormBody.h"
#include "http/FormFields.h"
#include "http/Routes.h"
#include "pages/JoinPage.h"
#include "pages/PageLayout.h"

#include <httplib.h>

namespace webapp {

// Builds "<OK>" followed by the seven fields, joined by commas in a fixed order. For example,
// level "2" and school "S" start the reply as "<OK>2,S,...".
QString LoginReply(const UserRecord& user)
{
    return QStringLiteral("<OK>") +
           QStringList{user.level, user.school, user.className, user.name, user.academy, user.userId, user.groupId}
               .join(u',');
}

namespace {

void login(RouteContext& context, const httplib::Request& request, httplib::Response& response,
           const httplib::ContentReader& reader)
{
    const std::optional<FormFields> form = ReadSmallForm(context, request, reader, response, false);
    if (!form) {
        return;
    }
    // Only presence is checked, so an empty uid or upwd still reaches the account service.
    if (!form->has(QStringLiteral("uid")) || !form->has(QStringLiteral("upwd"))) {
        ReplyText(response, 400, QStringLiteral("<ERR>uid and upwd are required"));
        return;
    }
    // The client sends the id exactly as typed; blanks around it are a slip, not part of any id.
    Result<LoginOutcome> outcome =
        context.app.accounts().login(form->value(QStringLiteral("uid")).trimmed(), form->value(QStringLiteral("upwd")));
    if (!outcome) {
        ReplyRefusedText(context, response, {Refusal::Internal, outcome.error()});
        return;
    }
    switch (outcome->kind) {
    case LoginOutcome::Kind::Refused:
        ReplyText(response, 403, QStringLiteral("<ERR>아이디 또는 비밀번호가 올바르지 않습니다."));
        return;
    // An account not yet approved gets its details with status 200 but no session cookie, so pages
    // that need a session still refuse it.
    case LoginOutcome::Kind::NotApproved:
        ReplyText(response, 200, LoginReply(outcome->user));
        return;
    case LoginOutcome::Kind::Accepted:
        response.set_header("Set-Cookie", SessionCookieHeader(outcome->token));
        ReplyText(response, 200, LoginReply(outcome->user));
        return;
    }
}

void join(RouteContext& context, const httplib::Request& request, httplib::Response& response,
          const httplib::ContentReader& reader)
{
    // The body is read here instead of through ReadSmallForm, so a bad body is answered with the
    // join page. Its status is the reader's 400 or 413; with no fileField set, every multipart
    // part counts as text.
    FormLimits limits;
    limits.maxFieldBytes = context.maxBodyBytes;
    const FormBody body = ReadFormBody(request, reader, limits);
    if (!body.ok) {
        ReplyPage(response, body.status,
                  RenderJoinPage({}, QStringLiteral("입력을 읽을 수 없습니다. 한글 입력을 확인하세요.")));
        return;
    }
    const FormFields* form = &body.fields;
    // These are the values echoed back into the page on failure. The id and group id are trimmed,
    // the rest are kept as typed, and neither password is included, so a re-rendered form never
    // carries them.
    const JoinFormValues shown{
        form->value(QStringLiteral("userid")).trimmed(), form->value(QStringLiteral("name")),
        form->value(QStringLiteral("school")),           form->value(QStringLiteral("class")),
        form->value(QStringLiteral("academy")),          form->value(QStringLiteral("group")).trimmed()};
    if (form->value(QStringLiteral("password")) != form->value(QStringLiteral("password2"))) {
        ReplyPage(response, 400, RenderJoinPage(shown, QStringLiteral("비밀번호 확인이 일치하지 않습니다.")));
        return;
    }
    NewAccount account;
    account.userId = shown.userId;
    account.password = form->value(QStringLiteral("password"));
    account.name = shown.name;
    account.school = shown.school;
    account.className = shown.className;
    account.academy = shown.academy;
    account.groupId = shown.groupId;
    Outcome<UserRecord> user = context.app.accounts().registerMember(account);
    if (!user) {
        // Internal failures are logged and shown as the apology page. Any other refusal keeps the
        // user on the join form with its message and status, e.g. Conflict gives 409.
        if (user.refused().kind == Refusal::Internal) {
            ReplyRefusedPage(context, response, user.refused());
            return;
        }
        ReplyPage(response, StatusOf(user.refused().kind), RenderJoinPage(shown, user.refused().message));
        return;
    }
    ReplyPage(response, 200, RenderJoinDone(user.value()));
}

} // namespace

void AddAccountRoutes(httplib::Server& server, RouteContext& context)
{
    server.Post(R"(/webapp/login\.php)",
                [&context](const httplib::Request& request, httplib::Response& response,
                           const httplib::ContentReader& reader) { login(context, request, response, reader); });
    server.Get(R"(/Join/join2-2\.php)", [](const httplib::Request&, httplib::Response& response) {
        ReplyPage(response, 200, RenderJoinPage({}, {}));
    });
    server.Post(R"(/Join/join2-2\.php)",
                [&context](const httplib::Request& request, httplib::Response& response,
                           const httplib::ContentReader& reader) { join(context, request, response, reader); });
}

} // namespace webapp
