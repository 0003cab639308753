/*
 * Page turning on 1-based page numbers: next and previous stop at the ends instead of wrapping
 * around.
 */
#include "PageNavigation.h"

std::optional<int> NextPage(int current, int pages)
{
    // A current past the end also gives none, as page 6 of 5 does.
    if (current >= pages) {
        return std::nullopt;
    }
    return current + 1;
}

std::optional<int> PreviousPage(int current)
{
    if (current <= 1) {
        return std::nullopt;
    }
    return current - 1;
}

QString PageLabelText(int current, int pages)
{
    return QString::number(current) + QStringLiteral(" / ") + QString::number(pages);
}
