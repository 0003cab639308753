/*
 * Serves the score routes: a program post that stores a result and two signed-in pages, a report
 * card and a paged history. The post reads its body before it checks the session, and answers with
 * "<LID>id</LID>" or "<ERR>" text. The pages get their viewer and query fields from
 * SignedInPageRequest. Each route hands the fields to the score service of context.app and turns
 * refusals into text or error pages.
 */
#include "http/FormBody.h"
#include "http/FormFields.h"
#include "http/PageRequest.h"
#include "http/Routes.h"
#include "pages/ScorePages.h"

#include <httplib.h>

namespace webapp {

namespace {

void scoreWrite(RouteContext& context, const httplib::Request& request, httplib::Response& response,
                const httplib::ContentReader& reader)
{
    // The body is read first in every case, so even a refusal leaves the connection in step.
    const std::optional<FormFields> form = ReadSmallForm(context, request, reader, response, false);
    if (!form) {
        return;
    }
    // Without a session this route answers with 403 "<ERR>" text rather than the sign-in page,
    // keeping to the text markers the post's other replies use.
    const std::optional<UserRecord> poster = context.sessionUser(request);
    if (!poster) {
        ReplyText(response, 403, QStringLiteral("<ERR>로그인이 필요합니다."));
        return;
    }
    // The whole decoded field map goes to the service, untrimmed.
    Outcome<qint64> id = context.app.scores().submit(*poster, form->values());
    if (!id) {
        ReplyRefusedText(context, response, id.refused());
        return;
    }
    // For example, a stored id of 42 replies "<LID>42</LID>".
    ReplyText(response, 200, QStringLiteral("<LID>%1</LID>").arg(id.value()));
}

void scoreView(RouteContext& context, const httplib::Request& request, httplib::Response& response)
{
    const std::optional<PageRequest> signedIn = SignedInPageRequest(context, request, response);
    if (!signedIn) {
        return;
    }
    const UserRecord& viewer = signedIn->viewer;
    const FormFields& form = signedIn->form;
    // Both values are trimmed and passed as text, the id included.
    Outcome<StoredScore> score = context.app.scores().reportCard(viewer, form.value(QStringLiteral("uid")).trimmed(),
                                                                 form.value(QStringLiteral("id")).trimmed());
    if (!score) {
        ReplyRefusedPage(context, response, score.refused());
        return;
    }
    ReplyPage(response, 200, RenderReportCard(score.value()));
}

void scoreList(RouteContext& context, const httplib::Request& request, httplib::Response& response)
{
    const std::optional<PageRequest> signedIn = SignedInPageRequest(context, request, response);
    if (!signedIn) {
        return;
    }
    const UserRecord& viewer = signedIn->viewer;
    const FormFields& form = signedIn->form;
    bool ok = false;
    const int page = form.value(QStringLiteral("page")).toInt(&ok);
    // A missing or non-numeric page gives 1; other values are clamped into 1..1000000, as on the
    // catalogue page.
    Outcome<HistoryView> history = context.app.scores().history(viewer, form.value(QStringLiteral("userid")).trimmed(),
                                                                ok ? std::clamp(page, 1, 1000000) : 1);
    if (!history) {
        ReplyRefusedPage(context, response, history.refused());
        return;
    }
    ReplyPage(response, 200, RenderScoreHistory(history.value()));
}

} // namespace

void AddScoreRoutes(httplib::Server& server, RouteContext& context)
{
    server.Post(R"(/webapp/scorewrite\.php)",
                [&context](const httplib::Request& request, httplib::Response& response,
                           const httplib::ContentReader& reader) { scoreWrite(context, request, response, reader); });
    server.Get(R"(/webapp/scoreview\.php)", [&context](const httplib::Request& request, httplib::Response& response) {
        scoreView(context, request, response);
    });
    server.Get(R"(/webapp/scorelist\.php)", [&context](const httplib::Request& request, httplib::Response& response) {
        scoreList(context, request, response);
    });
}

} // namespace webapp
