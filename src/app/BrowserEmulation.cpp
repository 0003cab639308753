/*
 * Maps a mode number to a browser emulation value and, on Windows only, stores that value in the
 * current user's registry under the executable's file name.
 */
#include "BrowserEmulation.h"

#ifdef Q_OS_WIN
#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>
#endif

int BrowserEmulationValue(int mode)
{
    switch (mode) {
    case 1:
        return 7000;
    case 2:
        return 8888;
    case 3:
        return 9999;
    case 5:
        return 11000;
    case 6:
        return 11001;
    default:
        return 10001;
    }
}

void SetBrowserEmulation(bool enable, int mode, const QString& exeName)
{
    // Returning here leaves any value already in the registry untouched.
    if (!enable || mode == 0) {
        return;
    }
#ifdef Q_OS_WIN
    // Only the file name is used as the value name, so the folder the program runs from does not
    // matter.
    const QString name = exeName.isEmpty() ? QFileInfo(QCoreApplication::applicationFilePath()).fileName() : exeName;
    QSettings key(QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\"
                                 "FEATURE_BROWSER_EMULATION"),
                  QSettings::NativeFormat);
    key.setValue(name, BrowserEmulationValue(mode));
#else
    Q_UNUSED(exeName)
#endif
}
