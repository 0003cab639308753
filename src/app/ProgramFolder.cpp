#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString withTrailingSlash(QString path)
{
    if (!path.endsWith(u'/')) {
        path += u'/';
    }
    return path;
}

QString resolveProgramFolder()
{
    const QString home = qEnvironmentVariable("ZELTAR_HOME");
    if (!home.isEmpty()) {
        return QDir(home).absolutePath();
    }
    QString exeDir = QCoreApplication::instance() != nullptr ? QCoreApplication::applicationDirPath() : QString();
    if (!exeDir.isEmpty() && QFileInfo(exeDir).isWritable()) {
        return exeDir;
    }
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

} // namespace

QString ProgramFolder()
{
    QString folder = withTrailingSlash(resolveProgramFolder());
    QDir().mkpath(folder);
    return folder;
}

bool CreateWorkingFolders(const QString& programFolder)
{
    bool ok = true;
    for (const char* name : kWorkingFolders) {
        ok = QDir().mkpath(programFolder + QLatin1String(name)) && ok;
    }
    return ok;
}
