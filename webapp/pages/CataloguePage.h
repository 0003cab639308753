#pragma once

#include "service/CatalogueService.h"

#include <QString>

namespace webapp {

/// The catalogue page: a search box, the group's packages as download links, paging. Each link is
/// "download.php?uid=…&id=…&filename=…" with the file name percent-encoded as code page 949 bytes
/// and ending in ".QTZ", which is what the client intercepts.
QString RenderCataloguePage(const CatalogueView& view);

/// The address of a package link, relative to the catalogue page.
QString DownloadLink(const QString& userId, const PackageRecord& package);

} // namespace webapp
