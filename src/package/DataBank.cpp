/*
 * Records a loaded package in a local bank: the file is copied into DataBank, then two lines keyed
 * by its guid are written to DataBank.Ini.
 */
#include "DataBank.h"

#include "app/IniProfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

Status RecordInDataBank(const QString& programFolder, const QString& packagePath, const TestInfoType& info)
{
    if (info.guid.isEmpty()) {
        return {};
    }
    // Joined with no separator, so programFolder must already end in one.
    const QString bankFolder = programFolder + QStringLiteral("DataBank");
    QDir().mkpath(bankFolder);
    const QString fileName = QFileInfo(packagePath).fileName();
    const QString copy = bankFolder + u'/' + fileName;
    // Skipped when the package already is the bank copy, since removing that copy first would
    // delete the source.
    if (QFileInfo(copy).absoluteFilePath() != QFileInfo(packagePath).absoluteFilePath()) {
        QFile::remove(copy);
        QFile::copy(packagePath, copy);
    }

    const QString indexPath = programFolder + QStringLiteral("DataBank.Ini");
    // A failed load returns its status, and nothing is written to the index.
    Result<IniProfile> index = IniProfile::load(indexPath, IniProfile::Encoding::Cp949);
    if (!index) {
        return index.status();
    }
    index->writeString(QStringLiteral("info"), info.guid, info.title + u'|' + info.grade);
    index->writeString(QStringLiteral("file"), info.guid, fileName);
    return index->save(indexPath);
}
