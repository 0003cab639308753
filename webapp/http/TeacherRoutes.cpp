/*
 * Serves the teacher page at /webapp/teacher.php. A GET with no session shows the sign-in form,
 * and a GET from a user who is not an author is refused. Otherwise a GET renders one exam's group
 * report when the query has "exam", or else the home page with group members and exams. A POST
 * either signs in (action "signin") or, with a session and a matching form token, approves a
 * student. Success on either POST path ends in a 303 redirect back to teacher.php, and most
 * approval refusals redraw the home page with the reason.
 */
#include "http/Cookies.h"
#include "http/FormBody.h"
#include "http/FormFields.h"
#include "http/Routes.h"
#include "pages/PageLayout.h"
#include "pages/TeacherPage.h"
#include "service/FieldRules.h"

#include <httplib.h>

namespace webapp {

namespace {

// A 303 makes the browser follow with a GET, so reloading the page it lands on does not resend the
// POST.
void redirect(httplib::Response& response, const std::string& location)
{
    response.status = 303;
    response.set_header("Location", location);
}

void showHome(RouteContext& context, const httplib::Request& request, httplib::Response& response,
              const UserRecord& teacher, const FormFields& form, const QString& error = {})
{
    // An "exam" query value switches the whole page to that exam's report; members, exams and the
    // approval notice are then never fetched.
    if (form.has(QStringLiteral("exam"))) {
        Outcome<GroupExamReport> report =
            context.app.scores().groupExamReport(teacher, form.value(QStringLiteral("exam")));
        if (!report) {
            ReplyRefusedPage(context, response, report.refused());
            return;
        }
        ReplyPage(response, 200, RenderExamReport(teacher, report.value()));
        return;
    }
    Outcome<QList<UserRecord>> members = context.app.accounts().groupMembers(teacher);
    if (!members) {
        ReplyRefusedPage(context, response, members.refused());
        return;
    }
    Outcome<QList<GroupExam>> exams = context.app.scores().groupExams(teacher);
    if (!exams) {
        ReplyRefusedPage(context, response, exams.refused());
        return;
    }
    QString notice;
    // The notice appears only when "approved" has the form of a user id, so an arbitrary query
    // value is not echoed into the page. For example, the redirect to teacher.php?approved=s01
    // shows the notice for s01.
    if (FieldRules::isUserId(form.value(QStringLiteral("approved")))) {
        notice = form.value(QStringLiteral("approved")) + QStringLiteral(" 학생을 승인했습니다.");
    }
    // The form token is derived from this request's session token, and post() compares the
    // submitted "csrf" field with the same derivation.
    ReplyPage(response, 200,
              RenderTeacherHome(teacher, members.value(), exams.value(),
                                SessionService::formToken(SessionTokenOf(request)), notice, error));
}

void get(RouteContext& context, const httplib::Request& request, httplib::Response& response)
{
    // A malformed query is refused as BadInput before the session is even looked up.
    Result<FormFields> form = FormFields::fromRequest(request);
    if (!form) {
        ReplyRefusedPage(context, response, {Refusal::BadInput, form.error()});
        return;
    }
    const std::optional<UserRecord> user = context.sessionUser(request);
    if (!user) {
        ReplyPage(response, 200, RenderTeacherSignIn({}));
        return;
    }
    if (!user->isAuthor()) {
        ReplyRefusedPage(context, response, {Refusal::Forbidden, QStringLiteral("선생님만 볼 수 있습니다.")});
        return;
    }
    showHome(context, request, response, *user, form.value());
}

// The user id is trimmed but the password is passed exactly as typed. A login error becomes an
// Internal refusal, while a rejected login and a non-author account both get 403 with the form
// redrawn. The cookie is set only after both checks pass.
void signIn(RouteContext& context, const FormFields& form, httplib::Response& response)
{
    Result<LoginOutcome> outcome =
        context.app.accounts().login(form.value(QStringLiteral("uid")).trimmed(), form.value(QStringLiteral("upwd")));
    if (!outcome) {
        ReplyRefusedPage(context, response, {Refusal::Internal, outcome.error()});
        return;
    }
    if (outcome->kind != LoginOutcome::Kind::Accepted) {
        ReplyPage(response, 403, RenderTeacherSignIn(QStringLiteral("아이디 또는 비밀번호가 올바르지 않습니다.")));
        return;
    }
    if (!outcome->user.isAuthor()) {
        ReplyPage(response, 403, RenderTeacherSignIn(QStringLiteral("선생님 계정으로 로그인하세요.")));
        return;
    }
    response.set_header("Set-Cookie", SessionCookieHeader(outcome->token));
    redirect(response, "teacher.php");
}

void post(RouteContext& context, const httplib::Request& request, httplib::Response& response,
          const httplib::ContentReader& reader)
{
    // When ReadSmallForm returns nothing it has already written the reply.
    const std::optional<FormFields> form = ReadSmallForm(context, request, reader, response, true);
    if (!form) {
        return;
    }
    const QString action = form->value(QStringLiteral("action"));
    // Sign-in is dispatched before the session and token checks, since a visitor has neither yet.
    if (action == QLatin1String("signin")) {
        signIn(context, *form, response);
        return;
    }
    const std::optional<UserRecord> teacher = context.sessionUser(request);
    if (!teacher) {
        ReplyNeedsSignInPage(response);
        return;
    }
    // A form from an older session carries a token that no longer matches, so it is refused as
    // Forbidden before the action is even examined.
    if (form->value(QStringLiteral("csrf")) != SessionService::formToken(SessionTokenOf(request))) {
        ReplyRefusedPage(context, response,
                         {Refusal::Forbidden, QStringLiteral("페이지가 오래되었습니다. 새로 고친 뒤 다시 하세요.")});
        return;
    }
    if (action != QLatin1String("approve")) {
        ReplyRefusedPage(context, response, {Refusal::BadInput, QStringLiteral("알 수 없는 요청입니다.")});
        return;
    }
    const QString studentId = form->value(QStringLiteral("uid"));
    Outcome<bool> approved = context.app.accounts().approve(*teacher, studentId);
    if (!approved) {
        // Internal and Forbidden refusals get the refusal page. Any other kind redraws the home
        // page with the message as its error. The empty FormFields mean neither an exam report nor
        // an approval notice appears.
        if (approved.refused().kind == Refusal::Internal || approved.refused().kind == Refusal::Forbidden) {
            ReplyRefusedPage(context, response, approved.refused());
            return;
        }
        showHome(context, request, response, *teacher, FormFields(), approved.refused().message);
        return;
    }
    // The student id is percent-encoded as code page 949 bytes so that it survives the query.
    redirect(response, ("teacher.php?approved=" + UrlEncodeCp949(studentId)).toStdString());
}

} // namespace

// Both handlers capture the context by reference, so it must outlive the server.
void AddTeacherRoutes(httplib::Server& server, RouteContext& context)
{
    server.Get(R"(/webapp/teacher\.php)", [&context](const httplib::Request& request, httplib::Response& response) {
        get(context, request, response);
    });
    server.Post(R"(/webapp/teacher\.php)",
                [&context](const httplib::Request& request, httplib::Response& response,
                           const httplib::ContentReader& reader) { post(context, request, response, reader); });
}

} // namespace webapp
