#pragma once

#include "service/Outcome.h"
#include "service/PackageStorage.h"
#include "store/Records.h"
#include "store/Store.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace webapp {

/// One page of a group's catalogue.
struct CatalogueView
{
    QString userId;
    QString search;
    int page = 1; ///< 1-based
    int pageCount = 1;
    qint64 total = 0;
    QList<PackageRecord> rows;
};

/// A package ready to be sent.
struct DownloadTicket
{
    PackageRecord package;
    QString filePath;
};

/// The text fields of an upload form.
using FormValues = QHash<QString, QString>;

/// The exam catalogue of each group: listing, downloads, uploads and the authoring lists.
class CatalogueService
{
public:
    static constexpr int kPageSize = 20;

    CatalogueService(Store& store, PackageStorage& storage, QString packagePassword);

    /// The catalogue page of the viewer's group; requestedUserId is the id the page was asked for.
    Outcome<CatalogueView> catalogue(const UserRecord& viewer, const QString& requestedUserId, const QString& search,
                                     int page);

    /// A package of the viewer's group, for the viewer named in the request.
    Outcome<DownloadTicket> download(const UserRecord& viewer, const QString& requestedUserId, qint64 packageId);

    /// Checks an upload and lists it: only authors, only for their own group, only a package that
    /// opens with the package password and carries the guid of the form. An upload with a guid the
    /// group already has replaces that entry.
    Outcome<PackageRecord> upload(const UserRecord& uploader, const FormValues& form, IncomingPackage& file);

    /// A scratch file for an upload on its way in.
    Result<std::unique_ptr<IncomingPackage>> receive() { return storage_.receive(); }

    Result<QStringList> categories(const QString& groupId);
    Result<QStringList> grades(const QString& groupId);

    /// The file name a catalogue link carries: the title made safe for a file name, then ".QTZ".
    static QString downloadFileName(const PackageRecord& package);

private:
    Store& store_;
    PackageStorage& storage_;
    QString packagePassword_;
};

} // namespace webapp
