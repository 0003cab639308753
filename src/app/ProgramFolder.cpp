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

// A writable folder of the executable is a portable install, unless it is the system's own
// program folder: run as root, an installed client would otherwise write its data into /usr/bin.
bool isPortableInstall(const QString& exeDir)
{
    if (exeDir.isEmpty() || !QFileInfo(exeDir).isWritable()) {
        return false;
    }
    const QString canonical = QFileInfo(exeDir).canonicalFilePath();
    return !canonical.startsWith(QLatin1String("/usr/")) && !canonical.startsWith(QLatin1String("/bin")) &&
           !canonical.startsWith(QLatin1String("/sbin"));
}

QString resolveProgramFolder()
{
    const QString home = qEnvironmentVariable("ZELTAR_HOME");
    if (!home.isEmpty()) {
        return QDir(home).absolutePath();
    }
    QString exeDir = QCoreApplication::instance() != nullptr ? QCoreApplication::applicationDirPath() : QString();
    if (isPortableInstall(exeDir)) {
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
