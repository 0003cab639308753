#pragma once

#include <QString>

#include <optional>

/// The page after current, or none on the last page: paging never wraps around.
std::optional<int> NextPage(int current, int pages);

/// The page before current, or none on the first page.
std::optional<int> PreviousPage(int current);

/// The page counter's text: page 2 of 5 reads "2 / 5".
QString PageLabelText(int current, int pages);
