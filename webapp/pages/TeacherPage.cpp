/*
 * Renders the teacher's pages as HTML: a sign-in form, a home page with waiting students, the
 * group's exams and its members, and one exam's report. Every function fills one Html body,
 * appending fixed HTML with markup() and record values with text() or number(), then wraps it with
 * RenderPage. The forms post back to teacher.php with an action field, and exam rows link to
 * teacher.php?exam=, so these functions only draw what the caller has already loaded. The share of
 * right answers comes from one helper and is compared with one threshold, both in the
 * weakest-question box and in the per-question table.
 */
#include "TeacherPage.h"

#include "pages/PageLayout.h"

#include <algorithm>

namespace webapp {

namespace {

// Questions that fewer than half the students got right are the ones to go over in class.
constexpr int kLowSharePercent = 50;

// Gives the integer percent of students who got the question right, truncated: 2 right of 3 gives
// 66, and 1 of 2 gives exactly 50. A question nobody answered gives 0, so it falls below the
// threshold and is listed among the weak ones.
int sharePercent(const QuestionShare& share)
{
    return share.total == 0 ? 0 : share.right * 100 / share.total;
}

} // namespace

// The error line is drawn only when error is non-empty, so a caller passing an empty string gets
// the bare form.
QString RenderTeacherSignIn(const QString& error)
{
    Html body;
    body.markup(QStringLiteral("<h1>선생님 페이지</h1>\n"));
    if (!error.isEmpty()) {
        body.markup(QStringLiteral("<p class=\"error\">")).text(error).markup(QStringLiteral("</p>\n"));
    }
    // The form posts uid and upwd to teacher.php together with action=signin.
    body.markup(QStringLiteral(
        "<form class=\"box\" method=\"post\" action=\"teacher.php\"><input type=\"hidden\" name=\"action\" "
        "value=\"signin\">\n<p><label for=\"uid\">아이디</label><input type=\"text\" id=\"uid\" name=\"uid\"></p>\n"
        "<p><label for=\"upwd\">비밀번호</label><input type=\"password\" id=\"upwd\" name=\"upwd\"></p>\n"
        "<p><button type=\"submit\">로그인</button></p></form>"));
    return RenderPage(QStringLiteral("선생님 페이지"), body);
}

// notice and error are each drawn only when non-empty. Both can appear at once, with notice first.
QString RenderTeacherHome(const UserRecord& teacher, const QList<UserRecord>& members, const QList<GroupExam>& exams,
                          const QString& csrfToken, const QString& notice, const QString& error)
{
    Html body;
    body.markup(QStringLiteral("<h1>선생님 페이지</h1>\n<p>"))
        .text(teacher.name)
        .markup(QStringLiteral(" 선생님 · 그룹 <b>"))
        .text(teacher.groupId)
        .markup(QStringLiteral("</b></p>\n"));
    if (!notice.isEmpty()) {
        body.markup(QStringLiteral("<p class=\"notice\">")).text(notice).markup(QStringLiteral("</p>\n"));
    }
    if (!error.isEmpty()) {
        body.markup(QStringLiteral("<p class=\"error\">")).text(error).markup(QStringLiteral("</p>\n"));
    }

    body.markup(QStringLiteral("<h2>승인 대기 학생</h2>\n"));
    // Waiting students are the members for whom isApproved is false, copied in the order members
    // gives them. The full members list is still used unchanged for the last table, so a waiting
    // student appears in both tables.
    QList<UserRecord> waiting;
    std::copy_if(members.begin(), members.end(), std::back_inserter(waiting),
                 [](const UserRecord& u) { return !u.isApproved(); });
    if (waiting.isEmpty()) {
        body.markup(QStringLiteral("<p>승인을 기다리는 학생이 없습니다.</p>\n"));
    } else {
        body.markup(QStringLiteral("<table><tr><th>아이디</th><th>이름</th><th>학교</th><th>반</th><th>학원</th>"
                                   "<th>가입일</th><th></th></tr>\n"));
        for (const UserRecord& user : waiting) {
            // Each waiting row gets its own small form that posts action=approve with that
            // student's id and the page's csrfToken, so one button approves exactly one student.
            body.markup(QStringLiteral("<tr>"))
                .textCells(
                    {user.userId, user.name, user.school, user.className, user.academy, LocalTimeText(user.createdAt)})
                .markup(QStringLiteral("<td><form class=\"inline\" method=\"post\" action=\"teacher.php\">"
                                       "<input type=\"hidden\" name=\"action\" value=\"approve\">"
                                       "<input type=\"hidden\" name=\"uid\" value=\""))
                .text(user.userId)
                .markup(QStringLiteral("\"><input type=\"hidden\" name=\"csrf\" value=\""))
                .text(csrfToken)
                .markup(QStringLiteral("\"><button type=\"submit\">승인</button></form></td></tr>\n"));
        }
        body.markup(QStringLiteral("</table>\n"));
    }

    body.markup(QStringLiteral("<h2>그룹의 시험 결과</h2>\n"));
    if (exams.isEmpty()) {
        body.markup(QStringLiteral("<p>아직 제출된 성적이 없습니다.</p>\n"));
    } else {
        body.markup(QStringLiteral("<table><tr><th>시험 제목</th><th>과목</th><th class=\"num\">응시 학생</th>"
                                   "<th class=\"num\">제출 수</th><th>마지막 제출</th></tr>\n"));
        // Each exam links to teacher.php?exam= with its GUID URL-encoded. When the title is empty,
        // the GUID is shown as the link text, so the link is never blank.
        for (const GroupExam& exam : exams) {
            body.markup(QStringLiteral("<tr><td><a href=\""))
                .text(QStringLiteral("teacher.php?exam=") + UrlEncodeCp949(exam.examGuid))
                .markup(QStringLiteral("\">"))
                .text(exam.title.isEmpty() ? exam.examGuid : exam.title)
                .markup(QStringLiteral("</a></td><td>"))
                .text(exam.subject)
                .markup(QStringLiteral("</td><td class=\"num\">"))
                .number(exam.students)
                .markup(QStringLiteral("</td><td class=\"num\">"))
                .number(exam.records)
                .markup(QStringLiteral("</td><td>"))
                .text(LocalTimeText(exam.lastReceivedAt))
                .markup(QStringLiteral("</td></tr>\n"));
        }
        body.markup(QStringLiteral("</table>\n"));
    }

    body.markup(QStringLiteral("<h2>그룹 구성원</h2>\n<table><tr><th>아이디</th><th>등급</th><th>이름</th>"
                               "<th>학교</th><th>반</th><th>학습 내역</th></tr>\n"));
    // Every member is listed here, approved or not, and each links to their score history by
    // encoded user id.
    for (const UserRecord& user : members) {
        body.markup(QStringLiteral("<tr>"))
            .textCells({user.userId, user.level, user.name, user.school, user.className})
            .markup(QStringLiteral("<td><a href=\""))
            .text(QStringLiteral("scorelist.php?userid=") + UrlEncodeCp949(user.userId))
            .markup(QStringLiteral("\">보기</a></td></tr>\n"));
    }
    body.markup(QStringLiteral("</table>\n"));
    return RenderPage(QStringLiteral("선생님 페이지"), body);
}

// The report has three parts: a box naming the weakest questions, one row per student taken from
// their latest submission, and one row per question with its share of right answers.
QString RenderExamReport(const UserRecord& teacher, const GroupExamReport& report)
{
    Html body;
    body.markup(QStringLiteral("<p><a href=\"teacher.php\">&laquo; 선생님 페이지</a></p>\n<h1>"))
        .text(report.title.isEmpty() ? report.examGuid : report.title)
        .markup(QStringLiteral("</h1>\n<p>그룹 "))
        .text(teacher.groupId)
        .markup(QStringLiteral(" · 학생 "))
        .number(report.students.size())
        .markup(QStringLiteral("명 (학생마다 마지막 응시 기준)</p>\n"));

    // The weakest list works on a copy, so report.questions keeps its order for the full table
    // below. stable_sort orders by rising percent and keeps the original order for ties, and
    // remove_if then drops every question at 50% or more without disturbing that order. With
    // shares 30, 80, 10 and 30 for questions 1 to 4, the box reads 3번(10%), 1번(30%), 4번(30%).
    QList<QuestionShare> weakest = report.questions;
    std::stable_sort(weakest.begin(), weakest.end(),
                     [](const QuestionShare& a, const QuestionShare& b) { return sharePercent(a) < sharePercent(b); });
    weakest.erase(std::remove_if(weakest.begin(), weakest.end(),
                                 [](const QuestionShare& q) { return sharePercent(q) >= kLowSharePercent; }),
                  weakest.end());
    body.markup(QStringLiteral("<div class=\"box\"><b>많이 틀린 문항:</b> "));
    if (weakest.isEmpty()) {
        body.markup(QStringLiteral("없음 (모든 문항 정답률 50% 이상)"));
    }
    // At most the first ten weak questions are written, separated by commas. Any further ones are
    // left out of the box but are still marked in the table below.
    for (qsizetype i = 0; i < weakest.size() && i < 10; ++i) {
        body.markup(i == 0 ? QString() : QStringLiteral(", "))
            .number(weakest.at(i).number)
            .markup(QStringLiteral("번("))
            .number(sharePercent(weakest.at(i)))
            .markup(QStringLiteral("%)"));
    }
    body.markup(
        QStringLiteral("</div>\n<h2>학생별 점수</h2>\n<table><tr><th>이름</th><th>아이디</th><th>반</th>"
                       "<th class=\"num\">점수</th><th class=\"num\">맞은 문항</th><th class=\"num\">응시 횟수</th>"
                       "<th>제출 시각</th><th>성적표</th></tr>\n"));
    // Each student row shows the score and end time of the latest record, with the attempt count
    // beside them, and links to that latest record's report card.
    for (const StudentResult& student : report.students) {
        const ScoreSubmission& r = student.latest.record;
        body.markup(QStringLiteral("<tr>"))
            .textCells({student.name, student.userId, student.className})
            .markup(QStringLiteral("<td class=\"num\">"))
            .number(r.avrg)
            .markup(QStringLiteral("점</td><td class=\"num\">"))
            .number(r.ca)
            .markup(QStringLiteral(" / "))
            .number(r.qtotal)
            .markup(QStringLiteral("</td><td class=\"num\">"))
            .number(student.attempts)
            .markup(QStringLiteral("</td><td>"))
            .text(r.endedAt)
            .markup(QStringLiteral("</td><td><a href=\""))
            .text(
                QStringLiteral("scoreview.php?uid=%1&id=%2").arg(UrlEncodeCp949(student.userId)).arg(student.latest.id))
            .markup(QStringLiteral("\">보기</a></td></tr>\n"));
    }
    body.markup(QStringLiteral("</table>\n<h2>문항별 정답률</h2>\n<table><tr><th class=\"num\">문항</th>"
                               "<th class=\"num\">맞힌 학생</th><th class=\"num\">응시 학생</th>"
                               "<th class=\"num\">정답률</th></tr>\n"));
    // Questions keep report order here. A question under kLowSharePercent gets the low class on
    // its row, judged by the same percent shown in the last cell.
    for (const QuestionShare& share : report.questions) {
        const int percent = sharePercent(share);
        body.markup(percent < kLowSharePercent ? QStringLiteral("<tr class=\"low\">") : QStringLiteral("<tr>"))
            .markup(QStringLiteral("<td class=\"num\">"))
            .number(share.number)
            .markup(QStringLiteral("</td><td class=\"num\">"))
            .number(share.right)
            .markup(QStringLiteral("</td><td class=\"num\">"))
            .number(share.total)
            .markup(QStringLiteral("</td><td class=\"num\">"))
            .number(percent)
            .markup(QStringLiteral("%</td></tr>\n"));
    }
    body.markup(QStringLiteral("</table>\n"));
    return RenderPage(QStringLiteral("시험 결과"), body);
}

} // namespace webapp
