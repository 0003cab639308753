/*
 * Turns outcomes into HTTP replies. Text and HTML bodies are encoded as code page 949 and labelled
 * EUC-KR, and refusals map to status codes. Internal failures are logged through the route
 * context, while the user sees only an apology. RouteContext::sessionUser resolves the session
 * cookie through the app's session service.
 */
#include "HttpReplies.h"

#include "app/Cp949.h"
#include "http/Cookies.h"
#include "pages/Html.h"
#include "pages/PageLayout.h"

#include <httplib.h>

namespace webapp {

namespace {

// WHATWG's "EUC-KR" is code page 949 in every browser, and the name every HTTP stack knows.
constexpr const char* kTextType = "text/plain; charset=EUC-KR";
constexpr const char* kHtmlType = "text/html; charset=EUC-KR";

QString apology()
{
    return QStringLiteral("서버에 문제가 생겼습니다. 잠시 후 다시 시도하세요.");
}

} // namespace

std::optional<UserRecord> RouteContext::sessionUser(const httplib::Request& request) const
{
    const QString token = SessionTokenOf(request);
    // With no cookie, the session store is not asked at all.
    if (token.isEmpty()) {
        return std::nullopt;
    }
    Result<std::optional<UserRecord>> user = app.sessions().resolve(token);
    if (!user) {
        log(QStringLiteral("session lookup failed: ") + user.error());
        return std::nullopt;
    }
    return user.value();
}

int StatusOf(Refusal refusal)
{
    switch (refusal) {
    case Refusal::BadInput:
        return 400;
    case Refusal::NotSignedIn:
    case Refusal::Forbidden:
        return 403;
    case Refusal::NotFound:
        return 404;
    case Refusal::Conflict:
        return 409;
    case Refusal::Internal:
        return 500;
    }
    // Reached only for a value outside the listed cases.
    return 500;
}

void ReplyText(httplib::Response& response, int status, const QString& text)
{
    response.status = status;
    const QByteArray bytes = Cp949::encode(text);
    response.set_content(bytes.constData(), static_cast<size_t>(bytes.size()), kTextType);
}

void ReplyPage(httplib::Response& response, int status, const QString& html)
{
    response.status = status;
    const QByteArray bytes = HtmlBytesCp949(html);
    response.set_content(bytes.constData(), static_cast<size_t>(bytes.size()), kHtmlType);
    // Pages are never cached and never content-sniffed. The policy loads resources only from this
    // origin and allows inline styles.
    response.set_header("Cache-Control", "no-store");
    response.set_header("X-Content-Type-Options", "nosniff");
    response.set_header("Content-Security-Policy", "default-src 'self'; style-src 'unsafe-inline'");
}

void ReplyRefusedPage(const RouteContext& context, httplib::Response& response, const Refused& refused)
{
    if (refused.kind == Refusal::Internal) {
        context.log(QStringLiteral("internal error: ") + refused.message);
        ReplyPage(response, 500, RenderMessagePage(QStringLiteral("오류"), apology()));
        return;
    }
    // NotFound and BadInput get their own titles, while NotSignedIn, Forbidden and Conflict share
    // one title. Each kind keeps its own status from StatusOf.
    const QString title = refused.kind == Refusal::NotFound   ? QStringLiteral("찾을 수 없음")
                          : refused.kind == Refusal::BadInput ? QStringLiteral("잘못된 요청")
                                                              : QStringLiteral("접근 거부");
    ReplyPage(response, StatusOf(refused.kind), RenderMessagePage(title, refused.message));
}

void ReplyRefusedText(const RouteContext& context, httplib::Response& response, const Refused& refused)
{
    if (refused.kind == Refusal::Internal) {
        context.log(QStringLiteral("internal error: ") + refused.message);
        // The internal message stays in the log; the client gets "<ERR>" with the apology and
        // status 500.
        ReplyText(response, 500, QStringLiteral("<ERR>") + apology());
        return;
    }
    ReplyText(response, StatusOf(refused.kind), QStringLiteral("<ERR>") + refused.message);
}

void ReplyNeedsSignInPage(httplib::Response& response)
{
    // Always 403, the same status StatusOf gives NotSignedIn.
    ReplyPage(response, 403,
              RenderMessagePage(QStringLiteral("로그인 필요"),
                                QStringLiteral("로그인이 필요합니다. 프로그램에서 다시 로그인하세요.")));
}

} // namespace webapp
