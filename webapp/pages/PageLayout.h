#pragma once

#include "pages/Html.h"

#include <QString>

namespace webapp {

/// A whole page around the body: code page 949 charset, Korean, one small style sheet.
QString RenderPage(const QString& title, const Html& body);

/// A page that only says something: errors, refusals, confirmations.
QString RenderMessagePage(const QString& title, const QString& message);

/// Seconds since the epoch as local "YYYY-MM-DD HH:NN".
QString LocalTimeText(qint64 secondsSinceEpoch);

/// A byte count for people: "532 KB", "1.4 MB".
QString SizeText(qint64 bytes);

/// Links to pages 1..pageCount; hrefBase ends where "page=N" is appended.
Html PagingLinks(const QString& hrefBase, int page, int pageCount);

} // namespace webapp
