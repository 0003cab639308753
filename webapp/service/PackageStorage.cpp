/*
 * Keeps uploaded package files on disk. receive creates a randomly named .part scratch file in
 * packages/incoming, and the caller appends bytes to the IncomingPackage. install then finishes,
 * syncs and renames it to packages/<id>-<revision>.qtz, marking it installed so its destructor
 * keeps the file. prepare must run first to create the folders.
 */
#include "PackageStorage.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <sodium.h>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace webapp {

namespace {

bool syncFile(QFile& file)
{
#ifdef Q_OS_UNIX
    // On Unix, fsync forces the bytes onto the disk; elsewhere only Qt's buffer is flushed.
    return ::fsync(file.handle()) == 0;
#else
    return file.flush();
#endif
}

void syncFolder(const QString& folder)
{
#ifdef Q_OS_UNIX
    // Syncing the folder makes the rename itself durable; if the folder cannot be opened, the sync
    // is skipped silently.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(folder);
#endif
}

} // namespace

IncomingPackage::IncomingPackage(const QString& path) : file_(path)
{
    // NewOnly makes the open fail when the path already exists, so a clash leaves the file closed
    // and receive reports a failure.
    file_.open(QIODevice::WriteOnly | QIODevice::NewOnly);
}

IncomingPackage::~IncomingPackage()
{
    // Until install succeeds, the scratch file is closed and deleted here, so an abandoned upload
    // leaves nothing in incoming.
    if (!installed_) {
        file_.close();
        QFile::remove(file_.fileName());
    }
}

bool IncomingPackage::append(const char* data, size_t size)
{
    const qint64 wanted = static_cast<qint64>(size);
    if (file_.write(data, wanted) != wanted) {
        return false;
    }
    size_ += wanted;
    return true;
}

Status IncomingPackage::finish()
{
    if (!file_.isOpen()) {
        // An already closed file counts as finished, so a second finish returns success without
        // touching the disk.
        return {};
    }
    if (!file_.flush() || !syncFile(file_)) {
        return Status::failure(QStringLiteral("cannot write %1: %2").arg(file_.fileName(), file_.errorString()));
    }
    file_.close();
    return {};
}

PackageStorage::PackageStorage(const QString& dataFolder)
    : packagesFolder_(QDir(dataFolder).filePath(QStringLiteral("packages"))),
      incomingFolder_(QDir(dataFolder).filePath(QStringLiteral("packages/incoming")))
{
}

Status PackageStorage::prepare()
{
    if (!QDir().mkpath(incomingFolder_)) {
        return Status::failure(QStringLiteral("cannot create %1").arg(incomingFolder_));
    }
    // Another server sharing the folder may be receiving right now, so only old leftovers go.
    const QDateTime dayAgo = QDateTime::currentDateTimeUtc().addDays(-1);
    const QDir incoming(incomingFolder_);
    for (const QFileInfo& file : incoming.entryInfoList({QStringLiteral("*.part")}, QDir::Files)) {
        if (file.lastModified().toUTC() < dayAgo) {
            QFile::remove(file.absoluteFilePath());
        }
    }
    return {};
}

QString PackageStorage::filePath(qint64 id, qint64 revision) const
{
    return QDir(packagesFolder_).filePath(QStringLiteral("%1-%2.qtz").arg(id).arg(revision));
}

Result<std::unique_ptr<IncomingPackage>> PackageStorage::receive()
{
    unsigned char random[16];
    // 16 random bytes give a 32-character hex name, keeping concurrent uploads on servers that
    // share the folder apart.
    randombytes_buf(random, sizeof random);
    const QString name = QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(random), sizeof random).toHex()) +
                         QStringLiteral(".part");
    auto incoming = std::make_unique<IncomingPackage>(QDir(incomingFolder_).filePath(name));
    if (!incoming->isOpen()) {
        return Result<std::unique_ptr<IncomingPackage>>::failure(
            QStringLiteral("cannot create a scratch file in %1").arg(incomingFolder_));
    }
    return incoming;
}

Status PackageStorage::install(IncomingPackage& incoming, qint64 id, qint64 revision)
{
    if (Status finished = incoming.finish(); !finished) {
        return finished;
    }
    const QString target = filePath(id, revision);
    // QFile::rename refuses an existing target, so a revision's file is not overwritten; on
    // failure installed_ stays false and the destructor deletes the scratch file.
    if (!QFile::rename(incoming.path(), target)) {
        return Status::failure(QStringLiteral("cannot move the upload to %1").arg(target));
    }
    incoming.installed_ = true;
    syncFolder(packagesFolder_);
    return {};
}

qint64 PackageStorage::newRevision()
{
    quint64 random = 0;
    randombytes_buf(&random, sizeof random);
    // 62 bits: positive in every database's BIGINT, and never 0, which means "no file".
    return static_cast<qint64>(random >> 2) + 1;
}

void PackageStorage::discard(qint64 id, qint64 revision) const
{
    // Revision 0 or below means there is no file, so nothing is removed.
    if (revision > 0) {
        QFile::remove(filePath(id, revision));
    }
}

} // namespace webapp
