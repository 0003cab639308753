/*
 * Exercises PackageReader and PackageWriter against fixture packages, packages packed on the fly
 * and byte copies damaged in place. The helpers parse the ZIP central directory straight from the
 * file bytes, so tests can check stored names, flags and methods, and can corrupt data or headers
 * before the reader opens the file. Failure tests first seed the target folder with a known file,
 * then compare raw directory listings, so any file left behind by a failed extract or pack shows
 * up. The round-trip test also runs the external unzip program and compares its output with the
 * reader's.
 */
#include "package/PackageArchive.h"

#include "app/Cp949.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

// Password for every fixture and for every package packed here; only the wrong-password row passes
// a different one.
const QString kPassword = QStringLiteral("7301@2646@0915");

QString fixture(const QString& name)
{
    // ZELTAR_TEST_DATA is pasted next to a string literal, so the macro must expand to a string
    // literal itself.
    return QStringLiteral(ZELTAR_TEST_DATA "/packages/") + name;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // A marker instead of an empty array, so a file that cannot be read never matches an
        // expected empty content such as empty.txt.
        return {"<unreadable>"};
    }
    return file.readAll();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // Counts as success only when the whole buffer was written; a short write returns false.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QByteArray randomBytes(qsizetype size, quint32 seed)
{
    // A fixed seed gives the same bytes on every run, so a failure can be repeated with identical
    // data.
    QRandomGenerator generator(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    // fillRange writes size / 4 words; every caller passes a multiple of 4, so each byte is
    // filled.
    generator.fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
    return bytes;
}

// Raw name bytes of everything in a folder, hidden entries included: names unpacked by Info-ZIP are
// code page 949 bytes, which a QString cannot carry through the file system.
QSet<QByteArray> rawListing(const QString& folder)
{
    QSet<QByteArray> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(QFile::encodeName(folder).toStdString())) {
        // native() gives the bytes the file system stores, so names that are not UTF-8 survive
        // without decoding.
        names.insert(QByteArray::fromStdString(entry.path().filename().native()));
    }
    return names;
}

// Turns expected QString names into UTF-8 bytes, matching what rawListing reports for files this
// process creates, so both sides of a comparison are byte sets.
QSet<QByteArray> utf8Names(const QStringList& names)
{
    QSet<QByteArray> set;
    for (const QString& name : names) {
        set.insert(name.toUtf8());
    }
    return set;
}

QByteArray readRaw(const QString& folder, const QByteArray& rawName)
{
    // The path is joined from raw bytes, so names in code page 949 can be opened without passing
    // through QString.
    std::ifstream in(fs::path(QFile::encodeName(folder).toStdString()) / rawName.toStdString(), std::ios::binary);
    return QByteArray::fromStdString(std::string(std::istreambuf_iterator<char>(in), {}));
}

quint32 le32(const QByteArray& bytes, qsizetype at)
{
    // No bounds check: callers must pass offsets that lie inside the archive bytes.
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

quint16 le16(const QByteArray& bytes, qsizetype at)
{
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

// One central directory entry as read from the bytes: flags bit 0 marks an encrypted entry and bit
// 11 the UTF-8 name flag, method 8 is deflate and 0 is stored, recordAt is the offset of this
// central record and localAt that of its local header.
struct CentralRecord
{
    QByteArray rawName;
    quint16 flags = 0;
    quint16 method = 0;
    quint32 compressedSize = 0;
    qsizetype recordAt = 0;
    qsizetype localAt = 0;
};

// Walks the central directory of a small ZIP (no ZIP64) without libzip, so the tests see the bytes
// as another tool would.
QList<CentralRecord> centralDirectory(const QByteArray& zip)
{
    QList<CentralRecord> records;
    // The end-of-central-directory signature is searched from the back, where that record sits in
    // an archive without a trailing comment.
    const qsizetype end = zip.lastIndexOf(QByteArrayLiteral("PK\x05\x06"));
    if (end < 0) {
        // No signature gives an empty list, so flipDataByte and understateSize return false and
        // the calling QVERIFY fails.
        return records;
    }
    // Offset 16 of the end record holds where the central directory starts; offset 10 holds the
    // entry count.
    qsizetype at = le32(zip, end + 16);
    for (int i = 0; i < le16(zip, end + 10); ++i) {
        CentralRecord record;
        // Fixed central record layout: flags at 8, method at 10, compressed size at 20, name
        // length at 28, local header offset at 42, name at 46.
        record.flags = le16(zip, at + 8);
        record.method = le16(zip, at + 10);
        record.compressedSize = le32(zip, at + 20);
        record.localAt = le32(zip, at + 42);
        record.recordAt = at;
        const quint16 nameLength = le16(zip, at + 28);
        record.rawName = zip.mid(at + 46, nameLength);
        records.append(record);
        // The next record starts after the 46 fixed bytes, the name, the extra field and the
        // comment; a 12-byte name with no extra field or comment advances 58 bytes.
        at += 46 + nameLength + le16(zip, at + 30) + le16(zip, at + 32);
    }
    return records;
}

// Flips one byte in the middle of an entry's stored data, past the encryption header.
bool flipDataByte(QByteArray& zip, const QByteArray& rawName)
{
    for (const CentralRecord& record : centralDirectory(zip)) {
        if (record.rawName == rawName) {
            // A local header has 30 fixed bytes followed by the name (length at 26) and the extra
            // field (length at 28); the entry's data starts after both.
            const qsizetype data =
                record.localAt + 30 + le16(zip, record.localAt + 26) + le16(zip, record.localAt + 28);
            // An encrypted entry starts with a 12-byte encryption header that is counted in
            // compressedSize.
            const qsizetype header = (record.flags & 1) != 0 ? 12 : 0;
            // Skipping the header keeps the password check intact, so the reader reports damaged
            // data and not a wrong password. For compressedSize 1012 on an encrypted entry, the
            // flipped byte is data + 12 + 500.
            zip[data + header + (record.compressedSize - header) / 2] ^= 0x5a;
            return true;
        }
    }
    return false;
}

// Makes the local and central headers of the first entry declare a smaller size than the data holds.
bool understateSize(QByteArray& zip, quint32 declared)
{
    const QList<CentralRecord> records = centralDirectory(zip);
    if (records.isEmpty()) {
        return false;
    }
    // The uncompressed size sits at offset 22 of the local header and at offset 24 of the central
    // record; changing both keeps the two headers in agreement, so only the inflated data can show
    // the mismatch.
    qToLittleEndian(declared, zip.data() + records[0].localAt + 22);
    qToLittleEndian(declared, zip.data() + records[0].recordAt + 24);
    return true;
}

struct ProcessResult
{
    // -1 stands for a timeout or a crash, so neither can pass as a clean exit.
    int exitCode = -1;
    QString output;
};

ProcessResult run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Pins the child's locale to C so its behaviour does not depend on the machine it runs on.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    process.setProcessEnvironment(environment);
    // stderr is merged into output, so a failed check can print the child's error messages.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // Waits at most 120000 ms, two minutes, before giving up.
    if (!process.waitForFinished(120000)) {
        return {-1, QStringLiteral("did not finish: ") + process.errorString()};
    }
    // An exit code counts only after a normal exit; a crashed child reports -1.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAll())};
}

// Contents of TestInfo.Inf in the fixtures, with CRLF line ends and a title stored as code page
// 949 bytes.
const QByteArray kTestInfo = QByteArrayLiteral("[TestInfo]\r\nTitle=\xbd\xc3\xc7\xe8\r\nCount=3\r\n");
// 18 bytes repeated 200 times, 3600 bytes: the audio entry of the fixtures.
const QByteArray kAudio = QByteArrayLiteral("ID3-fixture-audio\n").repeated(200);
// Lowercase hex SHA-256 of the fixture's picture.jpg, compared against toHex() output.
const QByteArray kPictureSha256 = "f6e6d69e6085115db536b3cf10e186916241c06cdacc188d3ff45b9ecef1ab4b";
// Stored name bytes of the fixtures' audio entry; kAudioName is the name the reader must report
// for that same entry.
const QByteArray kAudioRaw = QByteArrayLiteral("\xb5\xe8\xb1\xe2.mp3");
const QString kAudioName = QStringLiteral(u"듣기.mp3");

} // namespace

class TestPackageArchive : public QObject
{
    Q_OBJECT

private slots:
    void bareEntryName_data();
    void bareEntryName();
    void readsInfoZipPackages_data();
    void readsInfoZipPackages();
    void roundTripThroughWriterAndInfoZip();
    void brokenPackagesLeaveNothing_data();
    void brokenPackagesLeaveNothing();
    void hostileNamesLandInsideTarget();
    void extractReplacesExistingFiles();
    void extractRefusesFolderInTheWay();
    void parallelExtractionFailureLeavesNothing();
    void verifyAllListsDamagedEntries();
    void writerFailuresKeepTarget_data();
    void writerFailuresKeepTarget();
    void writerReplacesExistingTarget();
};

void TestPackageArchive::bareEntryName_data()
{
    // Pins down how BareEntryName reduces an entry name to a single file name: slash and backslash
    // both separate folders, a drive prefix is dropped, a leading dot is kept, and a name ending
    // in a separator, ".", ".." or nothing gives an empty result.
    QTest::addColumn<QString>("entryName");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain") << "TestInfo.Inf"
                           << "TestInfo.Inf";
    QTest::newRow("hangul") << QStringLiteral(u"듣기.mp3") << QStringLiteral(u"듣기.mp3");
    QTest::newRow("hidden file kept") << ".profile"
                                      << ".profile";
    QTest::newRow("folders") << "a/b/c.jpg"
                             << "c.jpg";
    QTest::newRow("backslash folders") << "a\\b\\c.jpg"
                                       << "c.jpg";
    QTest::newRow("mixed separators") << "a\\b/c.jpg"
                                      << "c.jpg";
    QTest::newRow("parent") << "../evil.txt"
                            << "evil.txt";
    QTest::newRow("absolute") << "/abs/x"
                              << "x";
    QTest::newRow("drive and folders") << "C:\\x\\y.jpg"
                                       << "y.jpg";
    QTest::newRow("drive only") << "C:y.jpg"
                                << "y.jpg";
    QTest::newRow("folder entry") << "folder/"
                                  << "";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("dot") << "."
                         << "";
    QTest::newRow("dot dot") << ".."
                             << "";
    QTest::newRow("dot dot in folder") << "a/.."
                                       << "";
    QTest::newRow("dot after backslash") << "a\\."
                                         << "";
    QTest::newRow("drive with nothing after") << "C:"
                                              << "";
}

void TestPackageArchive::bareEntryName()
{
    QFETCH(QString, entryName);
    QFETCH(QString, expected);
    QCOMPARE(BareEntryName(entryName), expected);
}

void TestPackageArchive::readsInfoZipPackages_data()
{
    QTest::addColumn<QString>("package");
    // Same three entries in two fixtures, one deflated and one stored, so both decoding paths are
    // read.
    QTest::newRow("deflated") << "infozip-deflate.qtz";
    QTest::newRow("stored") << "infozip-stored.qtz";
}

void TestPackageArchive::readsInfoZipPackages()
{
    QFETCH(QString, package);
    PackageReader reader;
    const Status opened = reader.open(fixture(package), kPassword);
    QVERIFY2(opened.ok(), qPrintable(opened.error()));

    // Entries keep archive order; index 1 is the audio entry, whose raw and decoded names are both
    // checked.
    QCOMPARE(reader.entries().size(), 3);
    QCOMPARE(reader.entries()[1].rawName, kAudioRaw);
    QCOMPARE(reader.entries()[1].name, kAudioName);
    for (const ArchiveEntry& entry : reader.entries()) {
        QVERIFY(entry.encrypted);
        QVERIFY(!entry.isFolder);
    }

    // indexOf ignores case here: "testinfo.inf" finds the entry stored as TestInfo.Inf.
    const Result<QByteArray> info = reader.read(reader.indexOf(QStringLiteral("testinfo.inf")));
    QVERIFY2(info.ok(), qPrintable(info.error()));
    QCOMPARE(info.value(), kTestInfo);
    const Result<QByteArray> picture = reader.read(reader.indexOf(QStringLiteral("picture.jpg")));
    QVERIFY2(picture.ok(), qPrintable(picture.error()));
    QCOMPARE(QCryptographicHash::hash(picture.value(), QCryptographicHash::Sha256).toHex(), kPictureSha256);
    // An empty list means every entry passed verification.
    QCOMPARE(reader.verifyAll(), QStringList());

    QTemporaryDir target;
    const Status extracted = reader.extractAll(target.path());
    QVERIFY2(extracted.ok(), qPrintable(extracted.error()));
    // Hidden entries are listed too, so any stray file left by extraction would show.
    QCOMPARE(QDir(target.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
             QStringList({"TestInfo.Inf", "picture.jpg", kAudioName}));
    QCOMPARE(readFile(target.filePath("TestInfo.Inf")), kTestInfo);
    QCOMPARE(readFile(target.filePath(kAudioName)), kAudio);
    QCOMPARE(readFile(target.filePath("picture.jpg")), picture.value());
}

void TestPackageArchive::roundTripThroughWriterAndInfoZip()
{
    QTemporaryDir root;
    const QString source = root.filePath("source");
    // The nested folder and the symbolic link below sit in the source but are missing from the
    // expected stored names, so the writer must skip both.
    QVERIFY(QDir().mkpath(source + "/nested"));
    const QMap<QString, QByteArray> files = {
        {"TestInfo.Inf", kTestInfo},
        {kAudioName, kAudio},
        {"empty.txt", QByteArray()},
        // Two large entries push extraction onto several threads.
        {"big.bin", randomBytes(5 << 20, 1)},
        {"photo.jpg", randomBytes(3 << 20, 2)},
    };
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        QVERIFY(writeFile(QDir(source).filePath(it.key()), it.value()));
    }
    QVERIFY(writeFile(source + "/nested/inner.txt", "not packed"));
    QVERIFY(QFile::link(source + "/TestInfo.Inf", source + "/link.txt"));

    const QString package = root.filePath("out.qtz");
    const Status packed = PackageWriter::packFolder(source, package, kPassword);
    QVERIFY2(packed.ok(), qPrintable(packed.error()));

    // The stored bytes, as any ZIP tool sees them: sorted bare names in code page 949, encrypted,
    // deflated, and never flagged UTF-8.
    const QList<CentralRecord> records = centralDirectory(readFile(package));
    QList<QByteArray> storedNames;
    for (const CentralRecord& record : records) {
        storedNames.append(record.rawName);
        QVERIFY2((record.flags & 0x0001) != 0, record.rawName.constData());
        QVERIFY2((record.flags & 0x0800) == 0, record.rawName.constData());
        if (record.rawName == kAudioRaw) {
            QCOMPARE(record.method, quint16(8));
        }
    }
    // Names are compared as stored bytes, in the writer's order: uppercase T before the lowercase
    // names, and the name that is not ASCII last.
    QCOMPARE(storedNames, QList<QByteArray>({"TestInfo.Inf", "big.bin", "empty.txt", "photo.jpg", kAudioRaw}));

    PackageReader reader;
    const Status opened = reader.open(package, kPassword);
    QVERIFY2(opened.ok(), qPrintable(opened.error()));
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        // Every packed file reads back exactly, the empty one included.
        const Result<QByteArray> data = reader.read(reader.indexOf(it.key()));
        QVERIFY2(data.ok(), qPrintable(data.error()));
        QVERIFY2(data.value() == it.value(), qPrintable(it.key()));
    }
    const QString ours = root.filePath("ours");
    const Status extracted = reader.extractAll(ours);
    QVERIFY2(extracted.ok(), qPrintable(extracted.error()));
    // The reader writes the decoded names as UTF-8 and creates nothing beyond the packed files.
    QCOMPARE(rawListing(ours), utf8Names(files.keys()));
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        QVERIFY2(readFile(QDir(ours).filePath(it.key())) == it.value(), qPrintable(it.key()));
    }

    const QString theirs = root.filePath("theirs");
    // -qq keeps unzip quiet, -o overwrites without asking, -P passes the password and -d sets the
    // output folder.
    const ProcessResult unzip = run("unzip", {"-qq", "-o", "-P", kPassword, package, "-d", theirs});
    QVERIFY2(unzip.exitCode == 0, qPrintable(unzip.output));
    QSet<QByteArray> expectedRaw;
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        expectedRaw.insert(Cp949::encode(it.key()));
    }
    // unzip writes the stored code page 949 bytes as file names, so the expected names are encoded
    // the same way.
    QCOMPARE(rawListing(theirs), expectedRaw);
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        QVERIFY2(readRaw(theirs, Cp949::encode(it.key())) == it.value(), qPrintable(it.key()));
    }
    // QTemporaryDir cannot remove names that are not UTF-8.
    fs::remove_all(QFile::encodeName(theirs).toStdString());
}

void TestPackageArchive::brokenPackagesLeaveNothing_data()
{
    // failsAt "open" requires open to fail, "extract" requires open to succeed and extractAll to
    // fail, and "any" accepts either; errorPart must appear in the error, ignoring case.
    QTest::addColumn<QString>("package");
    QTest::addColumn<QString>("mutation");
    QTest::addColumn<QString>("password");
    QTest::addColumn<quint64>("maxTotalBytes");
    QTest::addColumn<QString>("failsAt");
    QTest::addColumn<QString>("errorPart");

    // The default limit, for rows that do not test the total size.
    const quint64 noLimit = ArchiveLimits().maxTotalBytes;
    QTest::newRow("missing file") << ""
                                  << "missing" << kPassword << noLimit << "open"
                                  << "does not exist";
    QTest::newRow("empty file") << ""
                                << "empty" << kPassword << noLimit << "open"
                                << "not a ZIP archive";
    QTest::newRow("random bytes") << ""
                                  << "random" << kPassword << noLimit << "open"
                                  << "not a ZIP archive";
    QTest::newRow("truncated") << "infozip-deflate.qtz"
                               << "truncate" << kPassword << noLimit << "open"
                               << "truncated";
    // A wrong password slips past the one-byte check now and then; it must still be named.
    QTest::newRow("wrong password") << "infozip-deflate.qtz"
                                    << ""
                                    << "0000@0000@0000" << noLimit << "any"
                                    << "password";
    QTest::newRow("stored data damaged") << "infozip-stored.qtz"
                                         << "flip picture.jpg" << kPassword << noLimit << "extract"
                                         << "damaged (CRC mismatch)";
    QTest::newRow("deflated data damaged") << "infozip-deflate.qtz"
                                           << "flip audio" << kPassword << noLimit << "extract"
                                           << "damaged";
    QTest::newRow("entry named dot dot") << "hostile-dotdot.zip"
                                         << "" << kPassword << noLimit << "open"
                                         << "hostile entry name";
    QTest::newRow("entry named dot") << "hostile-dot.zip"
                                     << "" << kPassword << noLimit << "open"
                                     << "hostile entry name";
    QTest::newRow("compression bomb") << "bomb.zip"
                                      << "" << kPassword << noLimit << "open"
                                      << "compression bomb";
    // A 1000-byte cap is smaller than the audio entry alone (3600 bytes), so open must refuse the
    // package.
    QTest::newRow("total over limit") << "infozip-deflate.qtz"
                                      << "" << kPassword << quint64(1000) << "open"
                                      << "exceeds the limit";
    // Declares 1 MiB (1 << 20) for the first entry of bomb.zip while its data inflates to more, so
    // the overrun shows only during extraction.
    QTest::newRow("header understates size") << "bomb.zip"
                                             << "understate" << kPassword << noLimit << "extract"
                                             << "more data than its header declares";
}

void TestPackageArchive::brokenPackagesLeaveNothing()
{
    QFETCH(QString, package);
    QFETCH(QString, mutation);
    QFETCH(QString, password);
    QFETCH(quint64, maxTotalBytes);
    QFETCH(QString, failsAt);
    QFETCH(QString, errorPart);

    QTemporaryDir root;
    const QString path = root.filePath("package.qtz");
    // Rows without a fixture start from empty bytes; "empty" writes them as they are and "missing"
    // writes no file at all.
    QByteArray bytes = package.isEmpty() ? QByteArray() : readFile(fixture(package));
    if (mutation == "random") {
        bytes = randomBytes(4096, 7);
    } else if (mutation == "truncate") {
        bytes.truncate(bytes.size() / 2);
    } else if (mutation == "flip picture.jpg") {
        QVERIFY(flipDataByte(bytes, "picture.jpg"));
    } else if (mutation == "flip audio") {
        QVERIFY(flipDataByte(bytes, kAudioRaw));
    } else if (mutation == "understate") {
        QVERIFY(understateSize(bytes, 1 << 20));
    }
    if (mutation != "missing") {
        QVERIFY(writeFile(path, bytes));
    }

    const QString target = root.filePath("target");
    QVERIFY(QDir().mkpath(target));
    // A sentinel file that a failed extraction must leave unchanged.
    QVERIFY(writeFile(target + "/keep.txt", "untouched"));

    ArchiveLimits limits;
    limits.maxTotalBytes = maxTotalBytes;
    PackageReader reader;
    Status status = reader.open(path, password, limits);
    if (failsAt == "open") {
        QVERIFY(!status.ok());
    } else if (failsAt == "extract") {
        QVERIFY2(status.ok(), qPrintable(status.error()));
    }
    if (status.ok()) {
        status = reader.extractAll(target);
    }
    // Whichever stage fails, the whole sequence must end in an error.
    QVERIFY(!status.ok());
    QVERIFY2(status.error().contains(errorPart, Qt::CaseInsensitive), qPrintable(status.error()));

    // Only the sentinel remains in the target, with its old contents, so no partial entry or
    // temporary file survives.
    QCOMPARE(rawListing(target), QSet<QByteArray>({"keep.txt"}));
    QCOMPARE(readFile(target + "/keep.txt"), QByteArray("untouched"));
    QSet<QByteArray> rootNames{"target"};
    if (mutation != "missing") {
        rootNames.insert("package.qtz");
    }
    // The root holds only the target and the package file, so nothing was written beside the
    // target either.
    QCOMPARE(rawListing(root.path()), rootNames);
}

void TestPackageArchive::hostileNamesLandInsideTarget()
{
    QTemporaryDir root;
    const QString target = root.filePath("target");
    PackageReader reader;
    const Status opened = reader.open(fixture("hostile-names.zip"), kPassword);
    QVERIFY2(opened.ok(), qPrintable(opened.error()));

    const QList<ArchiveEntry>& entries = reader.entries();
    // Seven entries but five files: the folder entry yields nothing, and two entries share the
    // bare name dup.txt.
    QCOMPARE(entries.size(), 7);
    QCOMPARE(entries[0].bareName, QString("evil.txt"));
    QCOMPARE(entries[1].bareName, QString("x.txt"));
    QCOMPARE(entries[2].bareName, QString("y.jpg"));
    QVERIFY(entries[3].isFolder);
    QVERIFY(entries[3].bareName.isEmpty());
    // The first entry is not encrypted; opening with a password still reads it.
    QVERIFY(!entries[0].encrypted);

    const Status extracted = reader.extractAll(target);
    QVERIFY2(extracted.ok(), qPrintable(extracted.error()));
    // Parent, absolute and drive names all end up inside the target, and nothing appears beside
    // it.
    QCOMPARE(rawListing(root.path()), QSet<QByteArray>({"target"}));
    QCOMPARE(rawListing(target), QSet<QByteArray>({"evil.txt", "x.txt", "y.jpg", "inner.txt", "dup.txt"}));
    QCOMPARE(readFile(target + "/evil.txt"), QByteArray("evil"));
    QCOMPARE(readFile(target + "/y.jpg"), QByteArray("drive"));

    // The later of two entries with one bare name wins, on disk and for lookups alike.
    QCOMPARE(readFile(target + "/dup.txt"), QByteArray("second"));
    // indexOf ignores case and returns the later duplicate, index 6.
    QCOMPARE(reader.indexOf("DUP.TXT"), 6);
    QCOMPARE(reader.read(reader.indexOf("dup.txt")).value(), QByteArray("second"));

    // A folder entry has an empty bare name, so no name finds it and reading it by index fails; -1
    // and 7 lie outside the seven entries.
    QCOMPARE(reader.indexOf("folder"), -1);
    QVERIFY(!reader.read(3).ok());
    QVERIFY(!reader.read(-1).ok());
    QVERIFY(!reader.read(7).ok());
}

void TestPackageArchive::extractReplacesExistingFiles()
{
    QTemporaryDir target;
    // TestInfo.Inf is in the package and must be overwritten; answers.dat is not and must be left
    // alone.
    QVERIFY(writeFile(target.filePath("TestInfo.Inf"), "old"));
    QVERIFY(writeFile(target.filePath("answers.dat"), "mine"));

    PackageReader reader;
    QVERIFY(reader.open(fixture("infozip-deflate.qtz"), kPassword).ok());
    const Status extracted = reader.extractAll(target.path());
    QVERIFY2(extracted.ok(), qPrintable(extracted.error()));
    QCOMPARE(readFile(target.filePath("TestInfo.Inf")), kTestInfo);
    QCOMPARE(readFile(target.filePath("answers.dat")), QByteArray("mine"));
    QCOMPARE(rawListing(target.path()), utf8Names({"TestInfo.Inf", "answers.dat", "picture.jpg", kAudioName}));
}

void TestPackageArchive::extractRefusesFolderInTheWay()
{
    QTemporaryDir target;
    // A folder with an entry's name blocks extraction of that entry.
    QVERIFY(QDir(target.path()).mkdir("picture.jpg"));

    PackageReader reader;
    QVERIFY(reader.open(fixture("infozip-deflate.qtz"), kPassword).ok());
    const Status extracted = reader.extractAll(target.path());
    QVERIFY(!extracted.ok());
    QVERIFY2(extracted.error().contains("picture.jpg"), qPrintable(extracted.error()));
    // The blocking folder is the only name left and stays empty, so no other entry was extracted
    // either.
    QCOMPARE(rawListing(target.path()), QSet<QByteArray>({"picture.jpg"}));
    QVERIFY(QDir(target.filePath("picture.jpg")).isEmpty());
}

void TestPackageArchive::parallelExtractionFailureLeavesNothing()
{
    QTemporaryDir root;
    const QString source = root.filePath("source");
    QVERIFY(QDir().mkpath(source));
    // Six 1 MiB entries, packed together and then one of them damaged.
    for (int i = 0; i < 6; ++i) {
        QVERIFY(writeFile(QStringLiteral("%1/part%2.jpg").arg(source).arg(i), randomBytes(1 << 20, 10 + i)));
    }
    const QString package = root.filePath("big.qtz");
    QVERIFY(PackageWriter::packFolder(source, package, kPassword).ok());
    QByteArray bytes = readFile(package);
    QVERIFY(flipDataByte(bytes, "part3.jpg"));
    QVERIFY(writeFile(package, bytes));

    const QString target = root.filePath("target");
    PackageReader reader;
    QVERIFY(reader.open(package, kPassword).ok());
    const Status extracted = reader.extractAll(target);
    QVERIFY(!extracted.ok());
    // The error names the damaged entry even when extraction of the other entries is in progress.
    QVERIFY2(extracted.error().contains("part3.jpg"), qPrintable(extracted.error()));
    // The folder did not exist before, so it is gone again.
    QVERIFY(!QFileInfo::exists(target));
}

void TestPackageArchive::verifyAllListsDamagedEntries()
{
    QTemporaryDir root;
    QByteArray bytes = readFile(fixture("infozip-stored.qtz"));
    // Damage to a stored entry is seen only when its CRC is checked.
    QVERIFY(flipDataByte(bytes, "picture.jpg"));
    const QString path = root.filePath("damaged.qtz");
    QVERIFY(writeFile(path, bytes));

    PackageReader reader;
    QVERIFY(reader.open(path, kPassword).ok());
    const QStringList problems = reader.verifyAll();
    // Exactly one problem, naming the quoted entry and its CRC failure.
    QCOMPARE(problems.size(), 1);
    QVERIFY2(problems[0].contains("'picture.jpg'") && problems[0].contains("CRC"), qPrintable(problems[0]));
    // The intact entries stay readable.
    QCOMPARE(reader.read(0).value(), kTestInfo);
}

void TestPackageArchive::writerFailuresKeepTarget_data()
{
    QTest::addColumn<QString>("sourceCase");
    QTest::addColumn<bool>("targetFolderExists");
    QTest::addColumn<QString>("errorPart");

    // Each row makes packFolder fail: a missing output folder is not created, a missing source is
    // refused, a file name outside code page 949 is refused, and a source without files is
    // refused.
    QTest::newRow("target folder missing") << "good" << false << "does not exist";
    QTest::newRow("source folder missing") << "missing" << true << "does not exist";
    QTest::newRow("name outside code page 949") << "emoji" << true << "code page 949";
    QTest::newRow("nothing to pack") << "empty" << true << "no files";
}

void TestPackageArchive::writerFailuresKeepTarget()
{
    QFETCH(QString, sourceCase);
    QFETCH(bool, targetFolderExists);
    QFETCH(QString, errorPart);

    QTemporaryDir root;
    const QString source = root.filePath("source");
    if (sourceCase != "missing") {
        QVERIFY(QDir().mkpath(source));
    }
    if (sourceCase == "good" || sourceCase == "emoji") {
        QVERIFY(writeFile(source + "/TestInfo.Inf", kTestInfo));
    }
    if (sourceCase == "emoji") {
        // A file name holding a character outside code page 949.
        QVERIFY(writeFile(source + QStringLiteral(u"/smile-\U0001F600.txt"), "x"));
    }
    const QString outFolder = root.filePath("out");
    if (targetFolderExists) {
        QVERIFY(QDir().mkpath(outFolder));
        // A previous package that every failure must leave as it was.
        QVERIFY(writeFile(outFolder + "/exam.qtz", "previous package"));
    }

    const Status packed = PackageWriter::packFolder(source, outFolder + "/exam.qtz", kPassword);
    QVERIFY(!packed.ok());
    QVERIFY2(packed.error().contains(errorPart), qPrintable(packed.error()));
    // With an output folder, the old package remains alone and unchanged; without one, the folder
    // must still not exist.
    if (targetFolderExists) {
        QCOMPARE(rawListing(outFolder), QSet<QByteArray>({"exam.qtz"}));
        QCOMPARE(readFile(outFolder + "/exam.qtz"), QByteArray("previous package"));
    } else {
        QVERIFY(!QFileInfo::exists(outFolder));
    }
}

void TestPackageArchive::writerReplacesExistingTarget()
{
    QTemporaryDir root;
    const QString source = root.filePath("source");
    QVERIFY(QDir().mkpath(source));
    QVERIFY(writeFile(source + "/TestInfo.Inf", kTestInfo));
    // The package may be written into the very folder it packs; it must not swallow itself.
    const QString package = source + "/exam.qtz";
    QVERIFY(writeFile(package, "previous package"));

    const Status packed = PackageWriter::packFolder(source, package, kPassword);
    QVERIFY2(packed.ok(), qPrintable(packed.error()));
    // The old package was replaced in place and no temporary file remains in the source.
    QCOMPARE(rawListing(source), QSet<QByteArray>({"TestInfo.Inf", "exam.qtz"}));

    PackageReader reader;
    const Status opened = reader.open(package, kPassword);
    QVERIFY2(opened.ok(), qPrintable(opened.error()));
    // One entry only: the previous exam.qtz was not packed into the new one.
    QCOMPARE(reader.entries().size(), 1);
    QCOMPARE(reader.read(0).value(), kTestInfo);
}

QTEST_GUILESS_MAIN(TestPackageArchive)
#include "TestPackageArchive.moc"
