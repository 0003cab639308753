/*
 * Stores each score form as its own file and reads it back, refusing any file whose framing or
 * checksum does not hold. keep writes a magic number, the format version, the serialized field
 * list and its SHA-256 digest through QSaveFile. read checks the header, then the digest, then
 * parses the payload with fieldsOf. pending lists the files in name order, which the naming makes
 * chronological. remove and setAside handle a record once it is acknowledged or found unreadable,
 * and valueOf decodes one field so callers can filter records.
 */
#include "ScoreOutbox.h"

#include "app/Cp949.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

namespace {

constexpr quint32 kMagic = 0x5A534F42; // "ZSOB"
constexpr quint32 kFormatVersion = 1;
// A fixed stream version keeps the byte layout the same whichever Qt version writes or reads the
// file.
constexpr QDataStream::Version kStreamVersion = QDataStream::Qt_6_4;
// The count is checked before the read loop, so a damaged count cannot drive a long loop or a
// large list.
constexpr int kMaxFields = 10000;

QByteArray payloadOf(const EncodedFormFields& fields)
{
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    out.setVersion(kStreamVersion);
    // The layout is the count as quint32, then a name and a value per field, matching what
    // fieldsOf reads back.
    out << static_cast<quint32>(fields.size());
    for (const EncodedFormField& field : fields) {
        out << field.name << field.value;
    }
    return payload;
}

QByteArray digestOf(const QByteArray& payload)
{
    return QCryptographicHash::hash(payload, QCryptographicHash::Sha256);
}

Result<EncodedFormFields> fieldsOf(const QByteArray& payload)
{
    QDataStream in(payload);
    in.setVersion(kStreamVersion);
    quint32 count = 0;
    in >> count;
    if (count > kMaxFields) {
        return Result<EncodedFormFields>::failure(QStringLiteral("too many fields"));
    }
    EncodedFormFields fields;
    // The loop stops at the first stream error; the check after it rejects both a short read and
    // trailing bytes.
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        EncodedFormField field;
        in >> field.name >> field.value;
        fields.append(field);
    }
    if (in.status() != QDataStream::Ok || !in.atEnd()) {
        return Result<EncodedFormFields>::failure(QStringLiteral("the fields are cut short or followed by garbage"));
    }
    return fields;
}

} // namespace

ScoreOutbox::ScoreOutbox(QString folder) : folder_(std::move(folder))
{
    // Paths are built by plain concatenation, so the folder must end with "/".
    if (!folder_.endsWith(u'/')) {
        folder_ += u'/';
    }
}

QString ScoreOutbox::folderOf(const QString& programFolder)
{
    // programFolder must already end with "/", because nothing is inserted between it and
    // "Outbox/".
    return programFolder + QStringLiteral("Outbox/");
}

QString ScoreOutbox::newRecordPath() const
{
    // Names sort by the moment they were kept (UTC, so clock changes for summer time do not
    // reorder them); the random tail keeps two records of the same millisecond apart.
    for (;;) {
        // Both numbers are zero-padded to a fixed width, so 42 ms becomes "000000000000042" and
        // string order equals time order. The loop draws again only when the name already exists.
        const QString name = QStringLiteral("score-%1-%2%3")
                                 .arg(QDateTime::currentMSecsSinceEpoch(), 15, 10, QLatin1Char('0'))
                                 .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'))
                                 .arg(QLatin1String(kRecordSuffix));
        if (!QFileInfo::exists(folder_ + name)) {
            return folder_ + name;
        }
    }
}

Result<QString> ScoreOutbox::keep(const EncodedFormFields& fields) const
{
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder_)) {
        return Result<QString>::failure(QStringLiteral("cannot make the folder %1").arg(folder_));
    }
    const QString path = newRecordPath();
    const QByteArray payload = payloadOf(fields);
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(kStreamVersion);
    // The digest covers only the payload. The magic number and version are checked separately, so
    // a foreign file is told apart from a damaged one.
    out << kMagic << kFormatVersion << payload << digestOf(payload);

    QSaveFile file(path);
    // QSaveFile writes to a temporary file and puts it at path only on commit, so a failed or
    // short write leaves no partial record.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        return Result<QString>::failure(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    }
    return path;
}

QStringList ScoreOutbox::pending() const
{
    const QDir dir(folder_);
    // Sorting by name equals sorting by age because of the fixed-width names. Set-aside ".bad"
    // files do not end with ".score" and are not listed.
    QStringList names = dir.entryList({QStringLiteral("*") + QLatin1String(kRecordSuffix)}, QDir::Files, QDir::Name);
    for (QString& name : names) {
        name = folder_ + name;
    }
    return names;
}

Result<EncodedFormFields> ScoreOutbox::read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return Result<EncodedFormFields>::failure(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    }
    QDataStream in(&file);
    in.setVersion(kStreamVersion);
    quint32 magic = 0;
    quint32 version = 0;
    QByteArray payload;
    QByteArray digest;
    in >> magic >> version;
    // A file that fails the header check is reported as not a score record, and its payload is
    // never read.
    if (in.status() != QDataStream::Ok || magic != kMagic || version != kFormatVersion) {
        return Result<EncodedFormFields>::failure(QStringLiteral("%1 is not a kept score record").arg(path));
    }
    in >> payload >> digest;
    // atEnd rejects trailing bytes, and the digest comparison rejects any change inside the
    // payload.
    if (in.status() != QDataStream::Ok || !in.atEnd() || digest != digestOf(payload)) {
        return Result<EncodedFormFields>::failure(QStringLiteral("%1 is damaged").arg(path));
    }
    Result<EncodedFormFields> fields = fieldsOf(payload);
    if (!fields) {
        return Result<EncodedFormFields>::failure(QStringLiteral("%1 is damaged: %2").arg(path, fields.error()));
    }
    return fields;
}

bool ScoreOutbox::remove(const QString& path)
{
    return QFile::remove(path);
}

QString ScoreOutbox::setAside(const QString& path)
{
    QString target = path + QLatin1String(kDamagedSuffix);
    // If "x.score.bad" exists, the names tried next are "x.score.2.bad", "x.score.3.bad" and so
    // on.
    for (int n = 2; QFileInfo::exists(target); ++n) {
        target = path + QStringLiteral(".%1").arg(n) + QLatin1String(kDamagedSuffix);
    }
    return QFile::rename(path, target) ? target : QString();
}

QString ScoreOutbox::valueOf(const EncodedFormFields& fields, const QByteArray& name)
{
    for (const EncodedFormField& field : fields) {
        // The first field with the name wins.
        if (field.name == name) {
            return Cp949::decode(field.value);
        }
    }
    return {};
}
