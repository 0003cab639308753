#pragma once

#include "app/Result.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

/// One entry of a package archive as its central directory describes it.
struct ArchiveEntry
{
    QByteArray rawName; ///< the name bytes as stored (code page 949)
    QString name;       ///< rawName decoded from code page 949
    QString bareName;   ///< name without folder or drive part; empty for a folder entry
    quint64 size = 0;   ///< declared uncompressed size
    quint64 compressedSize = 0;
    quint32 crc = 0;
    bool encrypted = false;
    bool isFolder = false;
};

/// Limits that keep a hostile archive from filling the disk.
struct ArchiveLimits
{
    quint64 maxTotalBytes = quint64(1) << 30; ///< all entries unpacked together
    quint64 maxRatio = 200;                   ///< uncompressed / compressed, for entries above ratioFloorBytes
    quint64 ratioFloorBytes = quint64(8) << 20;
};

/// Reads an exam package: a ZIP whose entries are encrypted with the traditional PKWARE
/// scheme under one password, deflated or stored. Every read checks the entry's CRC.
class PackageReader
{
public:
    PackageReader();
    ~PackageReader();
    PackageReader(const PackageReader&) = delete;
    PackageReader& operator=(const PackageReader&) = delete;

    /// Opens the archive and reads its central directory. Refuses archives over the limits.
    Status open(const QString& path, const QString& password, const ArchiveLimits& limits = {});
    const QList<ArchiveEntry>& entries() const;

    /// Index of the file entry whose bare name equals the given one (case-insensitive), or -1. When names
    /// repeat it is the last such entry, the one extractAll() leaves in the folder.
    int indexOf(const QString& bareName) const;

    /// Reads one entry fully into memory, CRC checked.
    Result<QByteArray> read(int index) const;

    /// Unpacks every file entry into the folder under its bare name. Either every file lands
    /// or none does: on failure nothing new is left in the folder.
    Status extractAll(const QString& targetFolder) const;

    /// Reads every entry and lists each one that fails (bad CRC, wrong password, damage).
    QStringList verifyAll() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

/// Writes an exam package.
class PackageWriter
{
public:
    /// Packs every file directly inside the folder, under its bare name, deflated and encrypted
    /// with the traditional PKWARE scheme. Writes a scratch file beside the target and moves it
    /// into place only when complete, so a failure never destroys an existing target.
    static Status packFolder(const QString& folder, const QString& targetPath, const QString& password);
};

/// The bare file name of an archive entry name: folder and drive parts dropped.
/// Empty when nothing usable is left ("", ".", "..", a folder entry).
QString BareEntryName(const QString& entryName);
