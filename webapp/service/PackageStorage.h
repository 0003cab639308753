#pragma once

#include "app/Result.h"

#include <QFile>
#include <QString>

#include <memory>

namespace webapp {

/// An upload on its way to disk: a scratch file in the data folder, removed unless installed.
class IncomingPackage
{
public:
    explicit IncomingPackage(const QString& path);
    ~IncomingPackage();
    IncomingPackage(const IncomingPackage&) = delete;
    IncomingPackage& operator=(const IncomingPackage&) = delete;

    bool isOpen() const { return file_.isOpen(); }
    bool append(const char* data, size_t size);
    qint64 size() const { return size_; }
    QString path() const { return file_.fileName(); }
    /// Flushes the bytes to the disk and closes the file.
    Status finish();

private:
    friend class PackageStorage;
    QFile file_;
    qint64 size_ = 0;
    bool installed_ = false;
};

/// Package files in the data folder, named by catalogue id and revision, never by a name from a
/// request: packages/<id>-<revision>.qtz. Several servers may share the folder.
class PackageStorage
{
public:
    explicit PackageStorage(const QString& dataFolder);

    /// Creates the folders and removes scratch files that a crashed upload left over a day ago.
    Status prepare();

    QString filePath(qint64 id, qint64 revision) const;

    /// A new scratch file for an upload.
    Result<std::unique_ptr<IncomingPackage>> receive();

    /// Moves a finished upload into place, durably, under its id and revision.
    Status install(IncomingPackage& incoming, qint64 id, qint64 revision);

    /// Removes a revision nobody lists any more.
    void discard(qint64 id, qint64 revision) const;

    /// A revision number for a new upload: random, positive, so two uploads of one guid at the same
    /// moment never write the same file.
    static qint64 newRevision();

private:
    QString packagesFolder_;
    QString incomingFolder_;
};

} // namespace webapp
