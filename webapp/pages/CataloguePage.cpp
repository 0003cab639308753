/*
 * Renders the catalogue page, which has three parts. The first is a GET search form to splist.php
 * that carries the user id in the hidden field UIDKEY. The second is a table where each package
 * title links through DownloadLink, and the third is the paging links. Every value goes through
 * Html::text or textCells, and values in query strings are also percent-encoded as code page 949
 * bytes.
 */
#include "CataloguePage.h"

#include "pages/PageLayout.h"

namespace webapp {

QString DownloadLink(const QString& userId, const PackageRecord& package)
{
    // The numeric id goes in as is, while the user id and the file name are percent-encoded. The
    // caller then HTML-escapes the whole link into href, so "&" becomes "&amp;".
    return QStringLiteral("download.php?uid=%1&id=%2&filename=%3")
        .arg(UrlEncodeCp949(userId))
        .arg(package.id)
        .arg(UrlEncodeCp949(CatalogueService::downloadFileName(package)));
}

QString RenderCataloguePage(const CatalogueView& view)
{
    Html body;
    body.markup(QStringLiteral("<h1>시험지 목록</h1>\n<form class=\"box\" method=\"get\" action=\"splist.php\">"
                               "<input type=\"hidden\" name=\"UIDKEY\" value=\""))
        .text(view.userId)
        .markup(QStringLiteral("\"><input type=\"text\" name=\"q\" placeholder=\"제목, 과목, 학년 검색\" value=\""))
        .text(view.search)
        .markup(QStringLiteral("\"> <button type=\"submit\">검색</button>"));
    // The show-all link appears only while a search is active, and it drops the search term.
    if (!view.search.isEmpty()) {
        body.markup(QStringLiteral(" <a href=\"splist.php?UIDKEY="))
            .text(UrlEncodeCp949(view.userId))
            .markup(QStringLiteral("\">전체 보기</a>"));
    }
    body.markup(QStringLiteral("</form>\n"));
    // With no rows there is no table or paging, only a message that depends on whether a search
    // was made.
    if (view.rows.isEmpty()) {
        body.markup(view.search.isEmpty() ? QStringLiteral("<p>아직 올라온 시험지가 없습니다.</p>")
                                          : QStringLiteral("<p>찾는 시험지가 없습니다.</p>"));
        return RenderPage(QStringLiteral("시험지 목록"), body);
    }
    // view.total is the count across all pages, while view.rows holds only the current page.
    body.markup(QStringLiteral("<p>시험지 "))
        .number(view.total)
        .markup(QStringLiteral(
            "개 · 제목을 누르면 시험지를 받습니다.</p>\n<table><tr><th>제목</th><th>과목</th><th>학년</th>"
            "<th>올린 날짜</th><th class=\"num\">크기</th></tr>\n"));
    // An untitled package is labelled with its download file name instead.
    for (const PackageRecord& package : view.rows) {
        body.markup(QStringLiteral("<tr><td><a href=\""))
            .text(DownloadLink(view.userId, package))
            .markup(QStringLiteral("\">"))
            .text(package.title.isEmpty() ? CatalogueService::downloadFileName(package) : package.title)
            .markup(QStringLiteral("</a></td>"))
            .textCells({package.subject, package.grade, LocalTimeText(package.uploadedAt)})
            .markup(QStringLiteral("<td class=\"num\">"))
            .text(SizeText(package.size))
            .markup(QStringLiteral("</td></tr>\n"));
    }
    body.markup(QStringLiteral("</table>\n"));
    // Paging links keep the user id and the search. For example, base
    // "splist.php?UIDKEY=u1&q=math" plus "&page=" becomes "…&page=3" in PagingLinks.
    QString base = QStringLiteral("splist.php?UIDKEY=") + UrlEncodeCp949(view.userId);
    if (!view.search.isEmpty()) {
        base += QStringLiteral("&q=") + UrlEncodeCp949(view.search);
    }
    body.append(PagingLinks(base + QStringLiteral("&page="), view.page, view.pageCount));
    return RenderPage(QStringLiteral("시험지 목록"), body);
}

} // namespace webapp
