/*
 * Small helpers shared across the program: taking one field out of a delimited string, emptying a
 * folder, making a GUID, and appending lines to a log file. The log path override and the log
 * writes share one mutex. A path set through SetLogFilePath therefore applies to the next
 * WriteLog, and appends from several threads of this process do not mix within a line.
 */
#include "SharedHelpers.h"

#include "app/ProgramFolder.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QUuid>

#include "app/Cp949.h"

// Skips index-1 delimiters, then takes the text up to the next delimiter or the end. For example,
// ExtractField("a|b|c", '|', 2) gives "b", index 3 gives "c", and index 4 gives an empty string.
QString ExtractField(const QString& text, QChar delimiter, int index)
{
    if (index < 1) {
        return {};
    }
    qsizetype start = 0;
    for (int field = 1; field < index; ++field) {
        const qsizetype next = text.indexOf(delimiter, start);
        if (next < 0) {
            return {};
        }
        start = next + 1;
    }
    const qsizetype end = text.indexOf(delimiter, start);
    return text.mid(start, end < 0 ? -1 : end - start);
}

void ClearFolder(const QString& path)
{
    QDir dir(path);
    const QStringList files =
        dir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString& name : files) {
        const QString file = dir.filePath(name);
        // Read-only files are deleted too; restore write permission first where the platform needs it.
        QFile::setPermissions(file, QFile::permissions(file) | QFileDevice::WriteOwner);
        QFile::remove(file);
    }
}

QString NewGuidHex()
{
    // Id128 drops the braces and dashes, and toUpper turns the hexadecimal digits to upper case.
    return QUuid::createUuid().toString(QUuid::Id128).toUpper();
}

namespace {

QMutex& logMutex()
{
    static QMutex mutex;
    return mutex;
}

QString& logPathOverride()
{
    // An empty string means no override, so setting an empty path restores the default file beside
    // the program.
    static QString path;
    return path;
}

} // namespace

QString LogFilePath()
{
    QMutexLocker lock(&logMutex());
    if (!logPathOverride().isEmpty()) {
        return logPathOverride();
    }
    // completeBaseName keeps everything before the last dot, so a program file client.exe writes
    // to client.Log in the program folder.
    QString base = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    if (base.isEmpty()) {
        base = QStringLiteral("zeltar");
    }
    return ProgramFolder() + base + QStringLiteral(".Log");
}

void SetLogFilePath(const QString& path)
{
    QMutexLocker lock(&logMutex());
    logPathOverride() = path;
}

void WriteLog(const QString& line)
{
    // The path is fetched before the lock is taken. LogFilePath locks the same non-recursive mutex
    // itself, so calling it with the lock already held would deadlock.
    const QString path = LogFilePath();
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss - "));
    QMutexLocker lock(&logMutex());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        return;
    }
    // Each line is encoded as Cp949 and ends in CR LF. The file is opened and closed again for
    // every line.
    file.write(Cp949::encode(stamp + line + QStringLiteral("\r\n")));
}
