#pragma once

// What the window tests share: a throw-away program folder, the server address the client
// uses, and quick access to controls by their objectName.

#include "app/FileAssociation.h"
#include "app/MessageBoxes.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

/// A fresh program folder and desktop data folder, with the client pointed at a server.
/// Every message box is answered OK unless a test queues another answer.
class ClientFixture
{
public:
    explicit ClientFixture(const QString& serverBase, int requestTimeoutSeconds = 0,
                           const QString& registrationUrl = QString())
    {
        qputenv("ZELTAR_HOME", home.path().toUtf8());
        qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/xdg")).toUtf8());
        qputenv("ZELTAR_SERVER_BASE", serverBase.toUtf8());
        SetDesktopCachePolicy(DesktopCaches::Leave);
        QByteArray settings = "[Settings]\n";
        if (requestTimeoutSeconds > 0) {
            settings += "RequestTimeoutSeconds=" + QByteArray::number(requestTimeoutSeconds) + "\n";
        }
        if (!registrationUrl.isEmpty()) {
            settings += "RegistrationUrl=" + registrationUrl.toUtf8() + "\n";
        }
        QFile ini(home.filePath(QStringLiteral("zeltar.ini")));
        if (ini.open(QIODevice::WriteOnly)) {
            ini.write(settings);
        }
        MessageBoxSeam::clear();
        MessageBoxSeam::setDefaultAnswer(QMessageBox::Ok);
    }
    ~ClientFixture() { MessageBoxSeam::clear(); }
    ClientFixture(const ClientFixture&) = delete;
    ClientFixture& operator=(const ClientFixture&) = delete;

    /// The program folder, ending with "/".
    QString folder() const { return home.path() + u'/'; }

    QTemporaryDir home;
};

/// The control of the window with that objectName, or null.
template <typename T> T* control(const QWidget* window, const char* name)
{
    return window->findChild<T*>(QLatin1String(name));
}
