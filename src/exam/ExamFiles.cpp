/*
 * Resolves a name from the exam information to a file in the data folder, trying the exact name
 * before a case-insensitive scan.
 */
#include "ExamFiles.h"

#include "package/PackageArchive.h"

#include <QDir>
#include <QFileInfo>

QString DataFilePath(const QString& dataFolder, const QString& name)
{
    const QString bare = BareEntryName(name);
    if (bare.isEmpty()) {
        return {};
    }
    const QDir folder(dataFolder);
    QString exact = folder.filePath(bare);
    if (QFileInfo::exists(exact)) {
        return exact;
    }
    // Hidden and system files are listed too, so such a file is still found by case.
    const QStringList files = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& file : files) {
        if (file.compare(bare, Qt::CaseInsensitive) == 0) {
            return folder.filePath(file);
        }
    }
    // No match: the exact path is returned though it does not exist.
    return exact;
}
