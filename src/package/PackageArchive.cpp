/*
 * Reads and writes password-protected ZIP packages through libzip, with entry names kept in code
 * page 949. PackageReader::open checks the file, walks the central directory into ArchiveEntry
 * records while refusing bad names, methods, sizes and ratios, and opens the first encrypted entry
 * so a wrong password fails at once; the open handle, password bytes and entry list then stay in
 * Impl for the other calls. read, verifyAll and extractAll all pull data through streamEntry,
 * which holds each entry to its declared size and reads to the end so libzip checks the CRC.
 * extractAll unpacks into a scratch folder inside the target, optionally with helper threads that
 * each open the package themselves, and then renames the results into place. packFolder builds an
 * encrypted archive in a scratch file and renames it over the target.
 */
#include "package/PackageArchive.h"

#include "app/Cp949.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <zip.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// Large enough that per-call overhead in libzip's source layers vanishes, small enough that a
// picture never sits in memory whole.
constexpr qsizetype kChunkBytes = qsizetype{256} * 1024;

// Read() allocates the declared size up front only up to this much.
constexpr quint64 kReserveCapBytes = quint64{64} << 20;

// Below this much packed data a second thread costs more (another zip_open) than it saves.
constexpr quint64 kParallelFloorBytes = quint64{4} << 20;

// A few workers already keep the disk busy; more would only add seeks and zip_open calls.
constexpr unsigned kMaxWorkers = 4;

// Deleter for ZipHandle: zip_discard drops the handle without writing pending changes, so an early
// return from packFolder never saves a half-built archive.
struct ZipDiscard
{
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ZipHandle = std::unique_ptr<zip_t, ZipDiscard>;

// Deleter for ZipFileHandle, so every early return in streamEntry and the password probe in open
// closes the entry stream.
struct ZipFileClose
{
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using ZipFileHandle = std::unique_ptr<zip_file_t, ZipFileClose>;

// Paths in messages use the platform's separators, so "C:/x/p.zip" is shown as "C:\x\p.zip" on
// Windows.
QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// For failures where no archive handle exists yet, such as zip_open: libzip's text is built from
// the bare code and errno in a temporary zip_error_t, copied out, and the temporary finalised.
QString zipErrorText(int zipCode, int systemCode)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_error_set(&error, zipCode, systemCode);
    QString text = QString::fromLocal8Bit(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

// For errors already held by an archive or entry handle, which keeps ownership of the zip_error_t.
QString zipErrorText(zip_error_t* error)
{
    return QString::fromLocal8Bit(zip_error_strerror(error));
}

// Checks only the four-byte local header signature; a file that cannot be opened or is shorter
// than four bytes gives false.
bool startsLikeZip(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(4) == QByteArrayLiteral("PK\x03\x04");
}

// Turns a zip_open error code into a student-readable sentence; codes without their own case fall
// back to libzip's text together with the current errno.
QString describeOpenError(const QString& path, int zipCode)
{
    switch (zipCode) {
    case ZIP_ER_NOENT:
        return QStringLiteral("Package file '%1' does not exist.").arg(shown(path));
    case ZIP_ER_NOZIP:
        // A ZIP cut short loses its table of contents at the end but keeps its first local header.
        if (startsLikeZip(path)) {
            return QStringLiteral("Package '%1' is truncated or damaged: its table of contents is missing.")
                .arg(shown(path));
        }
        return QStringLiteral("'%1' is not a ZIP archive.").arg(shown(path));
    case ZIP_ER_INCONS:
        return QStringLiteral("Package '%1' is damaged: its table of contents is inconsistent.").arg(shown(path));
    case ZIP_ER_MULTIDISK:
        return QStringLiteral("Package '%1' is split over several files, which is not supported.").arg(shown(path));
    default:
        return QStringLiteral("Cannot open package '%1': %2.").arg(shown(path), zipErrorText(zipCode, errno));
    }
}

// Maps an entry-level libzip error to a sentence naming the entry. For encrypted entries the CRC
// and decompression cases mention the password, since a wrong traditional PKWARE key can surface
// as garbage data rather than as ZIP_ER_WRONGPASSWD.
QString describeEntryError(zip_error_t* error, const ArchiveEntry& entry)
{
    const QString name = entry.name;
    switch (zip_error_code_zip(error)) {
    case ZIP_ER_WRONGPASSWD:
        return QStringLiteral("Wrong package password: entry '%1' cannot be decrypted.").arg(name);
    case ZIP_ER_NOPASSWD:
        return QStringLiteral("Entry '%1' is encrypted but no package password was given.").arg(name);
    case ZIP_ER_CRC:
        // The password check byte lets about one wrong password in 256 through; the CRC then fails.
        if (entry.encrypted) {
            return QStringLiteral("Entry '%1' is damaged (CRC mismatch), or the package password is wrong.").arg(name);
        }
        return QStringLiteral("Entry '%1' is damaged (CRC mismatch).").arg(name);
    case ZIP_ER_ZLIB:
    case ZIP_ER_COMPRESSED_DATA:
        if (entry.encrypted) {
            return QStringLiteral("Entry '%1' cannot be unpacked: the package password may be wrong or the "
                                  "package is damaged.")
                .arg(name);
        }
        return QStringLiteral("Entry '%1' is damaged (invalid compressed data).").arg(name);
    case ZIP_ER_INCONS:
        return QStringLiteral("Entry '%1' is damaged: its data does not match its header.").arg(name);
    case ZIP_ER_EOF:
        return QStringLiteral("Package is truncated: entry '%1' is cut short.").arg(name);
    case ZIP_ER_COMPNOTSUPP:
        return QStringLiteral("Entry '%1' uses an unsupported compression method.").arg(name);
    case ZIP_ER_ENCRNOTSUPP:
        return QStringLiteral("Entry '%1' uses an unsupported encryption method.").arg(name);
    default:
        return QStringLiteral("Cannot read entry '%1': %2.").arg(name, zipErrorText(error));
    }
}

// Opens read-only plus the caller's flags (open passes ZIP_CHECKCONS, the helper threads in
// extractAll pass 0). On failure returns null and writes the reason to *error, which must not be
// null.
ZipHandle openArchive(const QString& path, const QByteArray& password, int flags, QString* error)
{
    int code = ZIP_ER_OK;
    ZipHandle archive(zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | flags, &code));
    if (!archive) {
        *error = describeOpenError(path, code);
        return nullptr;
    }
    // The default password covers every entry later opened with flags 0. An empty password sets
    // none, so encrypted entries then fail with ZIP_ER_NOPASSWD.
    if (!password.isEmpty() && zip_set_default_password(archive.get(), password.constData()) != 0) {
        *error = QStringLiteral("Cannot use the package password: %1.").arg(zipErrorText(zip_get_error(archive.get())));
        return nullptr;
    }
    return archive;
}

using Sink = std::function<Status(const char* data, qsizetype size)>;

// Streams a whole entry through the sink. Reading on to libzip's end-of-data is what makes its CRC
// layer compare checksums, so the loop never stops early on success.
Status streamEntry(zip_t* archive, int index, const ArchiveEntry& entry, std::vector<char>& buffer, const Sink& sink)
{
    ZipFileHandle file(zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0));
    if (!file) {
        return Status::failure(describeEntryError(zip_get_error(archive), entry));
    }
    // Counts bytes delivered so far, to hold the entry to entry.size in both directions.
    quint64 total = 0;
    for (;;) {
        const zip_int64_t got = zip_fread(file.get(), buffer.data(), buffer.size());
        if (got < 0) {
            return Status::failure(describeEntryError(zip_file_get_error(file.get()), entry));
        }
        // Zero bytes is libzip's end of data; by then its CRC layer has compared the checksum, and
        // a mismatch would have come back as a negative count above.
        if (got == 0) {
            break;
        }
        total += static_cast<quint64>(got);
        // The limits were judged on the declared size; a header that lies must not get past them.
        if (total > entry.size) {
            return Status::failure(
                QStringLiteral("Entry '%1' holds more data than its header declares; the package is damaged.")
                    .arg(entry.name));
        }
        // A failing sink stops the stream and its Status is passed back unchanged, e.g. a write
        // error or cancellation from extractOne.
        if (Status written = sink(buffer.data(), static_cast<qsizetype>(got)); !written) {
            return written;
        }
    }
    // A short entry is refused even when its CRC matched: a header declaring 1000 bytes whose data
    // ends after 600 fails here.
    if (total != entry.size) {
        return Status::failure(
            QStringLiteral("Entry '%1' is damaged: it holds less data than its header declares.").arg(entry.name));
    }
    return {};
}

// open already refuses file entries whose bare name is empty, so among opened entries this in
// effect leaves out only folders.
bool isUsableEntry(const ArchiveEntry& entry)
{
    return !entry.isFolder && !entry.bareName.isEmpty();
}

} // namespace

// archive stays null until open succeeds, which is how the other methods detect that no package is
// open. path and password are kept so extractAll's helper threads can open their own handles.
struct PackageReader::Impl
{
    QString path;
    QByteArray password;
    ZipHandle archive;
    QList<ArchiveEntry> entries;

    // const and given its own handle and buffer, so several threads can run it at once while only
    // reading entries.
    Status extractOne(zip_t* zip, int index, const QString& stagePath, std::vector<char>& buffer,
                      const std::atomic<bool>& cancelled) const;
};

PackageReader::PackageReader() : d(std::make_unique<Impl>()) {}

PackageReader::~PackageReader() = default;

Status PackageReader::open(const QString& path, const QString& password, const ArchiveLimits& limits)
{
    // Resetting first means a failed open leaves no package open, even if an earlier open had
    // succeeded.
    d = std::make_unique<Impl>();

    const QFileInfo info(path);
    if (!info.exists()) {
        return Status::failure(QStringLiteral("Package file '%1' does not exist.").arg(shown(path)));
    }
    if (!info.isFile()) {
        return Status::failure(QStringLiteral("'%1' is not a file.").arg(shown(path)));
    }
    // libzip would take an empty file for an empty archive.
    if (info.size() == 0) {
        return Status::failure(QStringLiteral("'%1' is not a ZIP archive (the file is empty).").arg(shown(path)));
    }

    // The key is matched as bytes, so the password is encoded to code page 949 the same way
    // packFolder encodes it.
    const QByteArray passwordBytes = Cp949::encode(password);
    QString error;
    ZipHandle archive = openArchive(path, passwordBytes, ZIP_CHECKCONS, &error);
    if (!archive) {
        return Status::failure(error);
    }

    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    QList<ArchiveEntry> entries;
    entries.reserve(static_cast<qsizetype>(count));
    quint64 total = 0;
    int firstEncrypted = -1;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        // ENC_RAW: the default guess would read code page 949 bytes as code page 437.
        if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW, &st) != 0) {
            return Status::failure(
                QStringLiteral("Package '%1' is damaged: entry %2 cannot be read (%3).")
                    .arg(shown(path), QString::number(i + 1), zipErrorText(zip_get_error(archive.get()))));
        }
        ArchiveEntry entry;
        entry.rawName = QByteArray(st.name != nullptr ? st.name : "");
        entry.name = Cp949::decode(entry.rawName);
        // Either separator marks a folder entry, as BareEntryName also accepts both.
        entry.isFolder = entry.rawName.endsWith('/') || entry.rawName.endsWith('\\');
        entry.bareName = entry.isFolder ? QString() : BareEntryName(entry.name);
        entry.size = st.size;
        entry.compressedSize = st.comp_size;
        entry.crc = st.crc;
        entry.encrypted = st.encryption_method != ZIP_EM_NONE;

        // A file entry whose name leaves no bare name, such as "a/.." or "C:", fails the whole
        // open rather than being skipped.
        if (!entry.isFolder && entry.bareName.isEmpty()) {
            return Status::failure(
                QStringLiteral("Package '%1' holds an entry with a hostile entry name '%2': it does not name a file.")
                    .arg(shown(path), entry.name));
        }
        if (st.comp_method != ZIP_CM_STORE && st.comp_method != ZIP_CM_DEFLATE) {
            return Status::failure(QStringLiteral("Entry '%1' uses an unsupported compression method (%2).")
                                       .arg(entry.name, QString::number(st.comp_method)));
        }
        if (st.encryption_method != ZIP_EM_NONE && st.encryption_method != ZIP_EM_TRAD_PKWARE) {
            return Status::failure(QStringLiteral("Entry '%1' uses an unsupported encryption method (%2).")
                                       .arg(entry.name, QString::number(st.encryption_method)));
        }
        // Subtracting from the limit instead of adding to total cannot overflow, since total never
        // exceeds maxTotalBytes. With the 1 GiB default and 900 MiB already counted, a 200 MiB
        // entry fails because 200 MiB > 124 MiB.
        if (entry.size > limits.maxTotalBytes - total) {
            return Status::failure(
                QStringLiteral("Package '%1' would unpack to more than %2 bytes, which exceeds the limit.")
                    .arg(shown(path), QString::number(limits.maxTotalBytes)));
        }
        total += entry.size;
        // Only entries above ratioFloorBytes (8 MiB by default) are judged; max with 1 avoids
        // dividing by zero. 100 MiB from 400 KiB gives 104857600 / 409600 = 256 > 200, so it is
        // refused; the integer division rounds down.
        if (entry.size > limits.ratioFloorBytes &&
            entry.size / std::max<quint64>(entry.compressedSize, 1) > limits.maxRatio) {
            return Status::failure(QStringLiteral("Entry '%1' would unpack %2 bytes from %3, a compression ratio "
                                                  "over %4; the package looks like a compression bomb.")
                                       .arg(entry.name, QString::number(entry.size),
                                            QString::number(entry.compressedSize), QString::number(limits.maxRatio)));
        }
        // Only the first encrypted file entry is kept; one probe is enough because one password
        // covers the whole package.
        if (entry.encrypted && !entry.isFolder && firstEncrypted < 0) {
            firstEncrypted = static_cast<int>(i);
        }
        entries.append(entry);
    }

    // Opening one entry decrypts its header, which catches a wrong password before any unpacking.
    if (firstEncrypted >= 0) {
        // The probe is never read; the handle closes at the end of this block.
        ZipFileHandle probe(zip_fopen_index(archive.get(), static_cast<zip_uint64_t>(firstEncrypted), 0));
        if (!probe) {
            return Status::failure(describeEntryError(zip_get_error(archive.get()), entries[firstEncrypted]));
        }
    }

    // State is committed only after every check has passed.
    d->path = path;
    d->password = passwordBytes;
    d->archive = std::move(archive);
    d->entries = std::move(entries);
    return {};
}

const QList<ArchiveEntry>& PackageReader::entries() const
{
    return d->entries;
}

// Searching from the end makes the last of repeated names win, matching extractAll, where later
// entries overwrite earlier ones in its table.
int PackageReader::indexOf(const QString& bareName) const
{
    for (qsizetype i = d->entries.size() - 1; i >= 0; --i) {
        const ArchiveEntry& entry = d->entries[i];
        if (isUsableEntry(entry) && entry.bareName.compare(bareName, Qt::CaseInsensitive) == 0) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Reads through the handle shared with verifyAll and the main worker of extractAll, so it assumes
// no concurrent use of the same reader.
Result<QByteArray> PackageReader::read(int index) const
{
    if (!d->archive) {
        return Result<QByteArray>::failure(QStringLiteral("No package is open."));
    }
    if (index < 0 || index >= d->entries.size()) {
        return Result<QByteArray>::failure(QStringLiteral("The package has no entry number %1.").arg(index));
    }
    const ArchiveEntry& entry = d->entries[index];
    if (entry.isFolder) {
        return Result<QByteArray>::failure(QStringLiteral("Entry '%1' is a folder, not a file.").arg(entry.name));
    }
    QByteArray data;
    // The declared size may lie; trust it only as far as a modest allocation.
    data.reserve(static_cast<qsizetype>(std::min<quint64>(entry.size, kReserveCapBytes)));
    std::vector<char> buffer(kChunkBytes);
    const Status status = streamEntry(d->archive.get(), index, entry, buffer, [&data](const char* bytes, qsizetype n) {
        data.append(bytes, n);
        return Status();
    });
    if (!status) {
        return status;
    }
    return data;
}

// Keeps going past failures, collecting one message per failing file entry; an empty list means
// every file entry read fully with matching CRC.
QStringList PackageReader::verifyAll() const
{
    if (!d->archive) {
        return {QStringLiteral("No package is open.")};
    }
    QStringList problems;
    std::vector<char> buffer(kChunkBytes);
    // Data is thrown away: only the reading, with its size and CRC checks, matters here.
    const Sink discard = [](const char*, qsizetype) {
        return Status();
    };
    for (qsizetype i = 0; i < d->entries.size(); ++i) {
        if (d->entries[i].isFolder) {
            continue;
        }
        if (Status status = streamEntry(d->archive.get(), static_cast<int>(i), d->entries[i], buffer, discard);
            !status) {
            problems.append(status.error());
        }
    }
    return problems;
}

Status PackageReader::Impl::extractOne(zip_t* zip, int index, const QString& stagePath, std::vector<char>& buffer,
                                       const std::atomic<bool>& cancelled) const
{
    const ArchiveEntry& entry = entries[index];
    // The name is the bare name, so entries from different folders in the package land side by
    // side in the stage folder.
    QFile out(stagePath + QLatin1Char('/') + entry.bareName);
    // Unbuffered because data already arrives in 256 KiB chunks; Truncate covers a name already
    // written earlier in the same stage.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        return Status::failure(QStringLiteral("Cannot create '%1': %2.").arg(entry.bareName, out.errorString()));
    }
    return streamEntry(zip, index, entry, buffer, [&](const char* bytes, qsizetype n) {
        // Checked once per chunk, so another worker's failure stops this one after at most one
        // more chunk. This "cancelled" message never becomes the reported error, because cancelled
        // is set only after firstError has been filled.
        if (cancelled.load(std::memory_order_relaxed)) {
            return Status::failure(QStringLiteral("cancelled"));
        }
        if (out.write(bytes, n) != n) {
            return Status::failure(QStringLiteral("Cannot write '%1': %2.").arg(entry.bareName, out.errorString()));
        }
        return Status();
    });
}

Status PackageReader::extractAll(const QString& targetFolder) const
{
    if (!d->archive) {
        return Status::failure(QStringLiteral("No package is open."));
    }
    // Read-only from here on, also from the worker threads.
    const QList<ArchiveEntry>& entries = d->entries;

    // Later entries win over earlier ones of the same bare name, as they would when unpacked in order.
    QHash<QString, int> lastByName;
    // QHash keys compare exactly, so names differing only in case become separate jobs, while
    // indexOf matches them case-insensitively.
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (isUsableEntry(entries[i])) {
            lastByName.insert(entries[i].bareName, static_cast<int>(i));
        }
    }
    // One job per distinct bare name, holding the index of its last entry.
    std::vector<int> jobs(lastByName.cbegin(), lastByName.cend());
    // Largest first, so the workers finish close together.
    std::sort(jobs.begin(), jobs.end(), [&entries](int a, int b) {
        // Equal packed sizes fall back to entry order so the job list is the same on every run.
        return entries[a].compressedSize != entries[b].compressedSize
                   ? entries[a].compressedSize > entries[b].compressedSize
                   : a < b;
    });

    // Records whether this call made the folder, so fail removes it again; rmdir only removes an
    // empty folder.
    bool createdTarget = false;
    QDir target(targetFolder);
    if (!target.exists()) {
        if (!QDir().mkpath(targetFolder)) {
            return Status::failure(QStringLiteral("Cannot create folder '%1'.").arg(shown(targetFolder)));
        }
        createdTarget = true;
    }
    // Everything is unpacked into a hidden scratch folder beside the results, so the final moves are
    // renames within one file system and a failure leaves nothing behind.
    std::optional<QTemporaryDir> stage;
    // Shared cleanup for every failure from here on: the stage folder goes with all its contents,
    // then a folder this call created.
    const auto fail = [&](const QString& message) {
        if (stage) {
            stage->remove();
        }
        if (createdTarget) {
            QDir().rmdir(targetFolder);
        }
        return Status::failure(message);
    };

    // A folder in the way would stop the final moves half done, so refuse before writing anything.
    std::vector<bool> replaces(entries.size(), false);
    for (int index : jobs) {
        const QFileInfo existing(target.filePath(entries[index].bareName));
        if (existing.isDir() && !existing.isSymLink()) {
            return fail(QStringLiteral("Cannot unpack '%1': a folder of that name is in the way in '%2'.")
                            .arg(entries[index].bareName, shown(targetFolder)));
        }
        // isSymLink also catches a dangling link, for which exists() is false.
        replaces[index] = existing.exists() || existing.isSymLink();
    }

    // QTemporaryDir fills in the XXXXXX; being created inside the target keeps the later renames
    // on one file system.
    stage.emplace(target.filePath(QStringLiteral(".zeltar-unpack-XXXXXX")));
    if (!stage->isValid()) {
        return fail(QStringLiteral("Cannot create a scratch folder in '%1': %2.")
                        .arg(shown(targetFolder), stage->errorString()));
    }
    // Workers get plain strings: QDir keeps lazily filled caches that threads must not share.
    const QString stagePath = stage->path();

    quint64 packedBytes = 0;
    for (int index : jobs) {
        packedBytes += entries[index].compressedSize;
    }
    // With 10 MiB packed in 3 jobs on 8 cores: clamp gives 4, the job count lowers it to 3. Under
    // 4 MiB, or with a single job, one worker does everything.
    unsigned workers = 1;
    if (packedBytes >= kParallelFloorBytes && jobs.size() > 1) {
        workers = std::clamp(std::thread::hardware_concurrency(), 1u, kMaxWorkers);
        workers = std::min<unsigned>(workers, static_cast<unsigned>(jobs.size()));
    }

    // next is the shared queue cursor; each increment hands out one job index exactly once across
    // all workers.
    std::atomic<size_t> next{0};
    std::atomic<bool> cancelled{false};
    std::mutex errorMutex;
    QString firstError;
    // Only the first message is kept under the mutex; setting cancelled afterwards stops every
    // worker at its next chunk or job.
    const auto report = [&](const QString& message) {
        const std::lock_guard lock(errorMutex);
        if (firstError.isEmpty()) {
            firstError = message;
        }
        cancelled = true;
    };
    // Each worker has its own buffer and handle; it leaves when the queue is empty, when another
    // worker has failed, or after its own first failure.
    const auto drain = [&](zip_t* zip) {
        std::vector<char> buffer(kChunkBytes);
        for (size_t job = next++; job < jobs.size() && !cancelled; job = next++) {
            if (Status status = d->extractOne(zip, jobs[job], stagePath, buffer, cancelled); !status) {
                report(status.error());
                return;
            }
        }
    };

    // libzip handles are not shared between threads: every helper opens the package itself.
    std::vector<std::thread> helpers;
    // Starts workers - 1 helpers; the calling thread is the last worker and uses the handle from
    // open.
    for (unsigned i = 1; i < workers; ++i) {
        try {
            helpers.emplace_back([&] {
                QString error;
                // Flags 0: the package was already checked for consistency when open succeeded.
                ZipHandle own = openArchive(d->path, d->password, 0, &error);
                if (!own) {
                    report(error);
                    return;
                }
                drain(own.get());
            });
        } catch (const std::system_error&) {
            break; // fewer threads only means slower; the queue is drained by whoever runs
        }
    }
    // The calling thread works too, so all jobs get done even if no helper could start.
    drain(d->archive.get());
    for (std::thread& helper : helpers) {
        helper.join();
    }
    // Any failure, from a helper's open or any entry, throws away everything unpacked and leaves
    // the target as it was.
    if (cancelled) {
        return fail(firstError);
    }

    namespace fs = std::filesystem;
    // moved lists the entries already renamed, for the rollback below.
    std::vector<int> moved;
    for (int index : jobs) {
        const QString& name = entries[index].bareName;
        std::error_code ec;
        // Renaming within one file system replaces an existing file at that name in one step.
        fs::rename(fs::path(QFile::encodeName(stagePath + QLatin1Char('/') + name).toStdString()),
                   fs::path(QFile::encodeName(target.filePath(name)).toStdString()), ec);
        if (ec) {
            // Undo what can be undone: files that were new go again; replaced ones cannot come back.
            for (int done : moved) {
                if (!replaces[done]) {
                    QFile::remove(target.filePath(entries[done].bareName));
                }
            }
            return fail(QStringLiteral("Cannot move '%1' into '%2': %3.")
                            .arg(name, shown(targetFolder), QString::fromStdString(ec.message())));
        }
        moved.push_back(index);
    }
    // The now empty stage folder is removed when the QTemporaryDir is destroyed.
    return {};
}

// Checks run before anything is written, so most refusals leave the disk untouched.
Status PackageWriter::packFolder(const QString& folder, const QString& targetPath, const QString& password)
{
    const QFileInfo source(folder);
    if (!source.isDir()) {
        return Status::failure(QStringLiteral("Source folder '%1' does not exist.").arg(shown(folder)));
    }
    const QFileInfo target(targetPath);
    const QDir targetDir = target.absoluteDir();
    if (!targetDir.exists()) {
        return Status::failure(QStringLiteral("Cannot write '%1': folder '%2' does not exist.")
                                   .arg(shown(targetPath), shown(targetDir.path())));
    }
    if (target.isDir()) {
        return Status::failure(QStringLiteral("Cannot write '%1': it is a folder.").arg(shown(targetPath)));
    }
    if (password.isEmpty()) {
        return Status::failure(QStringLiteral("A package password is required."));
    }
    // The second argument asks whether libzip can encrypt, not only decrypt, with this method.
    if (zip_encryption_method_supported(ZIP_EM_TRAD_PKWARE, 1) == 0) {
        return Status::failure(QStringLiteral("This libzip cannot encrypt with the traditional PKWARE method."));
    }

    // Symbolic links are left out so a package never picks up files from elsewhere.
    QFileInfoList files =
        QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks | QDir::NoDotAndDotDot, QDir::NoSort);
    // canonicalFilePath is empty when the target does not exist yet, and then nothing is removed;
    // otherwise a target inside the folder is kept out of its own package.
    const QString targetCanonical = target.canonicalFilePath();
    files.removeIf([&](const QFileInfo& file) {
        return !targetCanonical.isEmpty() && file.canonicalFilePath() == targetCanonical;
    });
    // Sorting by name gives the same entry order regardless of directory order.
    std::sort(files.begin(), files.end(),
              [](const QFileInfo& a, const QFileInfo& b) { return a.fileName() < b.fileName(); });
    if (files.isEmpty()) {
        return Status::failure(QStringLiteral("Folder '%1' holds no files to pack.").arg(shown(folder)));
    }
    for (const QFileInfo& file : files) {
        // Every name is checked before the archive exists, so one bad name fails the call with
        // nothing written.
        if (!Cp949::canEncode(file.fileName())) {
            return Status::failure(
                QStringLiteral("File name '%1' cannot be stored in code page 949.").arg(file.fileName()));
        }
    }

    // The scratch file sits beside the target so the final rename stays on one file system.
    QTemporaryFile scratch(targetDir.filePath(target.fileName() + QStringLiteral(".part-XXXXXX")));
    if (!scratch.open()) {
        return Status::failure(QStringLiteral("Cannot create a scratch file in '%1': %2.")
                                   .arg(shown(targetDir.path()), scratch.errorString()));
    }
    // Closed so libzip can open the path itself; the QTemporaryFile still deletes the file on
    // every early return below.
    scratch.close();
    const QString scratchPath = scratch.fileName();

    int code = ZIP_ER_OK;
    // ZIP_TRUNCATE because the scratch file already exists, empty.
    ZipHandle archive(zip_open(QFile::encodeName(scratchPath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code));
    if (!archive) {
        return Status::failure(
            QStringLiteral("Cannot create '%1': %2.").arg(shown(scratchPath), zipErrorText(code, errno)));
    }
    const QByteArray passwordBytes = Cp949::encode(password);
    // Reads the archive's own error, so it must run before the ZipHandle discards the archive on
    // return.
    const auto zipFailure = [&](const QString& what) {
        return Status::failure(
            QStringLiteral("Cannot pack %1: %2.").arg(what, zipErrorText(zip_get_error(archive.get()))));
    };
    for (const QFileInfo& file : files) {
        const QString quoted = QStringLiteral("'%1'").arg(file.fileName());
        zip_source_t* data = zip_source_file(archive.get(), QFile::encodeName(file.filePath()).constData(), 0, 0);
        if (data == nullptr) {
            return zipFailure(quoted);
        }
        // CP437 stores the code page 949 bytes untouched and without the UTF-8 flag, as Korean tools expect.
        const zip_int64_t index =
            zip_file_add(archive.get(), Cp949::encode(file.fileName()).constData(), data, ZIP_FL_ENC_CP437);
        if (index < 0) {
            // zip_file_add did not take the source when it failed, so it is freed here.
            zip_source_free(data);
            return zipFailure(quoted);
        }
        const auto entry = static_cast<zip_uint64_t>(index);
        // Compression and encryption are only recorded here; the work happens in zip_close.
        if (zip_set_file_compression(archive.get(), entry, ZIP_CM_DEFLATE, 6) != 0 ||
            zip_file_set_encryption(archive.get(), entry, ZIP_EM_TRAD_PKWARE, passwordBytes.constData()) != 0 ||
            zip_file_set_mtime(archive.get(), entry, static_cast<time_t>(file.lastModified().toSecsSinceEpoch()), 0) !=
                0) {
            return zipFailure(quoted);
        }
    }
    // zip_close reads, deflates and encrypts everything. It frees the handle only when it succeeds.
    zip_t* closing = archive.release();
    if (zip_close(closing) != 0) {
        const QString reason = zipErrorText(zip_get_error(closing));
        zip_discard(closing);
        return Status::failure(QStringLiteral("Cannot pack into '%1': %2.").arg(shown(targetPath), reason));
    }

    // The scratch file was made private; a package is an ordinary document.
    const QFileDevice::Permissions permissions = target.exists() ? target.permissions()
                                                                 : QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                                       QFileDevice::ReadGroup | QFileDevice::ReadOther;
    QFile::setPermissions(scratchPath, permissions);

    // rename(2) replaces the target in one step, so readers see either the old or the new package.
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(QFile::encodeName(scratchPath).toStdString()),
                            std::filesystem::path(QFile::encodeName(targetPath).toStdString()), ec);
    if (ec) {
        return Status::failure(QStringLiteral("Cannot move the new package to '%1': %2.")
                                   .arg(shown(targetPath), QString::fromStdString(ec.message())));
    }
    // The file now lives under targetPath, so auto-removal is turned off to keep the destructor
    // from acting on it.
    scratch.setAutoRemove(false);
    return {};
}

// Examples: "dir\sub/Q1.bmp" gives "Q1.bmp", "C:x.txt" gives "x.txt", "a/.." and "dir/" give an
// empty string.
QString BareEntryName(const QString& entryName)
{
    // Both separators: packages come from Windows tools as well as from Unix ones.
    const qsizetype slash = std::max(entryName.lastIndexOf(QLatin1Char('/')), entryName.lastIndexOf(QLatin1Char('\\')));
    // With no separator lastIndexOf gives -1, so mid(0) keeps the whole name.
    QString bare = entryName.mid(slash + 1);
    // A drive ("C:name"); Windows would also read a later colon as a stream name, never a plain file.
    bare = bare.mid(bare.lastIndexOf(QLatin1Char(':')) + 1);
    if (bare == QLatin1String(".") || bare == QLatin1String("..")) {
        return {};
    }
    return bare;
}
