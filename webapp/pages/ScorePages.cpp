/*
 * Builds the student's score pages as HTML strings: one report card and a paged history of past
 * tests. Each function appends fixed HTML with markup() and record values with text() or number()
 * onto one Html body, then passes that body to RenderPage for the surrounding page. Each history
 * row links to scoreview.php by encoded user id and stored record id, and the report card links
 * back to scorelist.php, so the two pages point at each other.
 */
#include "ScorePages.h"

#include "pages/PageLayout.h"

namespace webapp {

// The code must match exactly, so an empty code, a code with spaces, or any value other than "1",
// "2" or "3" falls through to 기타.
QString TypeCodeLabel(const QString& typeCode)
{
    if (typeCode == QLatin1String("1")) {
        return QStringLiteral("객관식");
    }
    if (typeCode == QLatin1String("2")) {
        return QStringLiteral("주관식");
    }
    if (typeCode == QLatin1String("3")) {
        return QStringLiteral("모두선택");
    }
    return QStringLiteral("기타");
}

QString RenderReportCard(const StoredScore& score)
{
    const ScoreSubmission& r = score.record;
    // ElapsedText gets the two time strings as they were stored. When it returns empty, the cell
    // shows "-" instead of an empty pair of parentheses.
    const QString elapsed = ElapsedText(r.startedAt, r.endedAt);
    Html body;
    body.markup(QStringLiteral("<h1>성적표</h1>\n<table class=\"box\">"))
        .markup(QStringLiteral("<tr><th>시험 제목</th><td>"))
        .text(r.title)
        .markup(QStringLiteral("</td></tr><tr><th>과목</th><td>"))
        .text(r.subject)
        .markup(QStringLiteral("</td></tr><tr><th>시험 시간</th><td>"))
        .text(r.startedAt)
        .markup(QStringLiteral(" ~ "))
        .text(r.endedAt)
        .markup(QStringLiteral(" ("))
        .text(elapsed.isEmpty() ? QStringLiteral("-") : elapsed)
        .markup(QStringLiteral(")</td></tr><tr><th>점수</th><td><b>"))
        .number(r.avrg)
        .markup(QStringLiteral("점</b></td></tr><tr><th>문항 수</th><td>"))
        .number(r.qtotal)
        .markup(QStringLiteral("</td></tr><tr><th>맞은 문항</th><td>"))
        .number(r.ca)
        .markup(QStringLiteral("</td></tr><tr><th>틀린 문항</th><td>"))
        .number(r.na)
        .markup(QStringLiteral("</td></tr></table>\n<h2>문항별 결과</h2>\n<table><tr><th class=\"num\">번호</th>"
                               "<th>유형</th><th>내 답</th><th>정답</th><th>결과</th></tr>\n"));
    for (const ScoreAnswer& answer : r.answers) {
        // Only the exact mark "O" counts as right. Any other mark, including an empty one, is
        // shown as X with the x class.
        const bool right = answer.mark == QLatin1String("O");
        body.markup(QStringLiteral("<tr><td class=\"num\">"))
            .number(answer.number)
            .markup(QStringLiteral("</td><td>"))
            .text(TypeCodeLabel(answer.type))
            .markup(QStringLiteral("</td><td>"))
            .text(answer.answer)
            .markup(QStringLiteral("</td><td>"))
            .text(answer.key)
            .markup(right ? QStringLiteral("</td><td class=\"o\">") : QStringLiteral("</td><td class=\"x\">"))
            .text(right ? QStringLiteral("O") : QStringLiteral("X"))
            .markup(QStringLiteral("</td></tr>\n"));
    }
    // The user id is URL-encoded with UrlEncodeCp949 before it becomes the userid value of the
    // link back to the history.
    body.markup(QStringLiteral("</table>\n<p><a href=\"scorelist.php?userid="))
        .text(UrlEncodeCp949(r.userId))
        .markup(QStringLiteral("\">학습 내역 보기</a></p>"));
    return RenderPage(QStringLiteral("성적표"), body);
}

QString RenderScoreHistory(const HistoryView& view)
{
    Html body;
    body.markup(QStringLiteral("<h1>학습 내역</h1>\n<p>"))
        .text(view.owner.name)
        .markup(QStringLiteral(" ("))
        .text(view.owner.userId)
        .markup(QStringLiteral(") · 시험 "))
        .number(view.history.total)
        .markup(QStringLiteral("회</p>\n"));
    // With no rows the page ends here, with no table and no paging links. This also happens when
    // the page number is past the last page, which then shows the no-tests message even though
    // total is above zero.
    if (view.history.rows.isEmpty()) {
        body.markup(QStringLiteral("<p>아직 본 시험이 없습니다.</p>"));
        return RenderPage(QStringLiteral("학습 내역"), body);
    }
    body.markup(QStringLiteral("<table><tr><th>응시 일시</th><th>시험 제목</th><th>과목</th><th class=\"num\">점수</th>"
                               "<th class=\"num\">맞은 문항</th><th>성적표</th></tr>\n"));
    // Rows are written in the order view.history.rows holds them. Each row shows the right answers
    // over the question count and links to scoreview.php with the encoded user id and the row's
    // stored id.
    for (const StoredScore& row : view.history.rows) {
        const ScoreSubmission& r = row.record;
        body.markup(QStringLiteral("<tr>"))
            .textCells({r.endedAt, r.title, r.subject})
            .markup(QStringLiteral("<td class=\"num\">"))
            .number(r.avrg)
            .markup(QStringLiteral("점</td><td class=\"num\">"))
            .number(r.ca)
            .markup(QStringLiteral(" / "))
            .number(r.qtotal)
            .markup(QStringLiteral("</td><td><a href=\""))
            .text(QStringLiteral("scoreview.php?uid=%1&id=%2").arg(UrlEncodeCp949(r.userId)).arg(row.id))
            .markup(QStringLiteral("\">보기</a></td></tr>\n"));
    }
    body.markup(QStringLiteral("</table>\n"));
    // PagingLinks appends the page number after hrefBase, so the base must end in "&page=". For
    // user id kim on page 2 of 3, the links run from scorelist.php?userid=kim&page=1 to page=3.
    body.append(PagingLinks(QStringLiteral("scorelist.php?userid=") + UrlEncodeCp949(view.owner.userId) +
                                QStringLiteral("&page="),
                            view.page, view.pageCount));
    return RenderPage(QStringLiteral("학습 내역"), body);
}

} // namespace webapp
