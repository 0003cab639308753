/*
 * Unpacks an exam package into the base folder's Data: the package is copied there as
 * TestData.Zip, extracted with the password, its test info read, and the package recorded in the
 * data bank. Progress goes to the callback at fixed percentages from 0 to 100. Each failure before
 * the data-bank step ends the load with its status, while the data-bank result travels in the
 * loaded value.
 */
#include "ExamPackageLoader.h"

#include "app/SharedHelpers.h"
#include "package/DataBank.h"
#include "package/PackageArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

void report(const LoadProgress& progress, int position)
{
    // An empty callback is allowed and gets no reports.
    if (progress) {
        progress(position);
    }
}

// Emptying "Data" would delete a package the student picked from inside it; work on a copy.
QString outsideDataFolder(const QString& packagePath, const QString& dataFolder, const QString& baseFolder)
{
    const QFileInfo package(packagePath);
    // A package in any folder but Data is used where it lies.
    if (package.absoluteDir() != QDir(dataFolder)) {
        return packagePath;
    }
    const QString temp = baseFolder + QStringLiteral("Temp");
    QDir().mkpath(temp);
    const QString copy = temp + u'/' + package.fileName();
    QFile::remove(copy);
    // A failed copy falls back to the original path.
    return QFile::copy(packagePath, copy) ? copy : packagePath;
}

} // namespace

QString PackageLoadFailureMessage(const QString& error)
{
    // The CR LF pairs put blank lines around the reason, which is inserted as given.
    return QStringLiteral("\r\n   시험지 파일을 열 수 없습니다.   \r\n\r\n   ") + error + QStringLiteral("\r\n");
}

Result<LoadedExamPackage> LoadExamPackageFiles(const QString& packagePath, const QString& baseFolder,
                                               const QString& password, const LoadProgress& progress)
{
    if (!QFileInfo(packagePath).isFile()) {
        return Result<LoadedExamPackage>::failure(QStringLiteral("no such package file: %1").arg(packagePath));
    }
    report(progress, 0);
    const QString dataFolder = baseFolder + QStringLiteral("Data");
    // Must run before ClearFolder, which empties Data and would take a package picked from there
    // with it.
    const QString source = outsideDataFolder(packagePath, dataFolder, baseFolder);
    QDir().mkpath(dataFolder);
    ClearFolder(dataFolder);
    const QString archivePath = dataFolder + QStringLiteral("/TestData.Zip");
    // The archive inside Data always has this fixed name, whatever the package was called.
    if (!QFile::copy(source, archivePath)) {
        return Result<LoadedExamPackage>::failure(QStringLiteral("cannot copy %1 to %2").arg(source, archivePath));
    }
    report(progress, 20);

    PackageReader reader;
    Status unpacked = reader.open(archivePath, password);
    // Extraction runs only after a successful open; a failure of either returns its status.
    if (unpacked.ok()) {
        unpacked = reader.extractAll(dataFolder);
    }
    if (!unpacked.ok()) {
        return unpacked;
    }
    report(progress, 50);
    report(progress, 70);

    // The test info comes from the files just extracted into Data.
    Result<TestInfoContent> content = ReadTestInfo(dataFolder + u'/' + QLatin1String(kTestInfoFileName));
    if (!content) {
        return content.status();
    }
    report(progress, 80);
    LoadedExamPackage loaded;
    // The path the caller gave, not a Temp copy, is kept and handed to the data bank.
    loaded.packagePath = packagePath;
    loaded.content = std::move(content).value();
    // A data-bank failure does not fail the load; the caller finds it in dataBankStatus.
    loaded.dataBankStatus = RecordInDataBank(baseFolder, packagePath, loaded.content.info);
    report(progress, 90);
    report(progress, 100);
    return loaded;
}
