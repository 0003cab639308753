/*
 * Shared page frame and formatting. RenderPage wraps a built body in a full document that declares
 * euc-kr and inlines kStyle, and RenderMessagePage fills that frame with a title and one message.
 * LocalTimeText and SizeText format values for tables. PagingLinks builds previous and next links
 * plus a window of page numbers around the current page.
 */
#include "PageLayout.h"

#include <QDateTime>

namespace webapp {

namespace {

// The stylesheet is inlined into every page, so a page needs no second request. It defines the
// classes the renderers use, such as num, box, error, notice and paging.
const QString kStyle = QStringLiteral(
    "body{font-family:'Nanum Gothic','NanumGothic','Malgun Gothic',sans-serif;margin:16px;color:#222;"
    "background:#f7f8fa;font-size:14px}"
    "h1{font-size:20px;margin:0 0 12px}h2{font-size:16px;margin:20px 0 8px}"
    "table{border-collapse:collapse;background:#fff;width:100%}"
    "th,td{border:1px solid #d5d9e0;padding:5px 8px;text-align:left}th{background:#eef1f6}"
    "td.num,th.num{text-align:right}td.o{color:#0a6;font-weight:bold}td.x{color:#c22;font-weight:bold}"
    "tr.low td{background:#fff0f0}.box{background:#fff;border:1px solid #d5d9e0;padding:12px;margin-bottom:12px}"
    ".error{color:#c22}.notice{color:#0a6}.paging a,.paging b{margin-right:6px}"
    "form.inline{display:inline}label{display:inline-block;min-width:110px}"
    "input[type=text],input[type=password]{width:220px}");

} // namespace

QString RenderPage(const QString& title, const Html& body)
{
    Html page;
    // Only the title is escaped here; the body is appended exactly as its builder produced it.
    page.markup(QStringLiteral("<!DOCTYPE html>\n<html lang=\"ko\"><head><meta charset=\"euc-kr\">"
                               "<meta name=\"viewport\" content=\"width=device-width\"><title>"))
        .text(title)
        .markup(QStringLiteral("</title><style>"))
        .markup(kStyle)
        .markup(QStringLiteral("</style></head><body>\n"))
        .append(body)
        .markup(QStringLiteral("\n</body></html>\n"));
    return page.str();
}

QString RenderMessagePage(const QString& title, const QString& message)
{
    Html body;
    body.markup(QStringLiteral("<h1>"))
        .text(title)
        .markup(QStringLiteral("</h1><p>"))
        .text(message)
        .markup(QStringLiteral("</p>"));
    return RenderPage(title, body);
}

QString LocalTimeText(qint64 secondsSinceEpoch)
{
    // fromSecsSinceEpoch gives local time, so dates follow the server's time zone.
    return QDateTime::fromSecsSinceEpoch(secondsSinceEpoch).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

QString SizeText(qint64 bytes)
{
    // Sizes below 1 MiB round up to whole KB, with a minimum of one: 0 gives "1 KB" and 1025 gives
    // "2 KB". Larger sizes show one decimal in MB, so 1572864 gives "1.5 MB".
    if (bytes < qint64(1024) * 1024) {
        return QStringLiteral("%1 KB").arg(std::max<qint64>(1, (bytes + 1023) / 1024));
    }
    return QStringLiteral("%1 MB").arg(static_cast<double>(bytes) / (1024.0 * 1024.0), 0, 'f', 1);
}

Html PagingLinks(const QString& hrefBase, int page, int pageCount)
{
    Html links;
    // With one page or none, an empty fragment is returned and nothing is added to the page.
    if (pageCount <= 1) {
        return links;
    }
    links.markup(QStringLiteral("<p class=\"paging\">"));
    if (page > 1) {
        links.markup(QStringLiteral("<a href=\""))
            .text(hrefBase + QString::number(page - 1))
            .markup(QStringLiteral("\">&laquo; 이전</a>"));
    }
    // A window of pages around the current one keeps long catalogues readable.
    const int first = std::max(1, page - 5);
    // The window reaches up to five pages each side, clamped to the range. Page 3 of 20 shows 1 to
    // 8, and page 18 of 20 shows 13 to 20.
    const int last = std::min(pageCount, page + 5);
    for (int n = first; n <= last; ++n) {
        // The current page is shown in bold rather than as a link.
        if (n == page) {
            links.markup(QStringLiteral("<b>")).number(n).markup(QStringLiteral("</b>"));
        } else {
            links.markup(QStringLiteral("<a href=\""))
                .text(hrefBase + QString::number(n))
                .markup(QStringLiteral("\">"))
                .number(n)
                .markup(QStringLiteral("</a>"));
        }
    }
    if (page < pageCount) {
        links.markup(QStringLiteral("<a href=\""))
            .text(hrefBase + QString::number(page + 1))
            .markup(QStringLiteral("\">다음 &raquo;</a>"));
    }
    links.markup(QStringLiteral("</p>"));
    return links;
}

} // namespace webapp
