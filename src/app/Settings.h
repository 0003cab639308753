#pragma once

#include "app/Result.h"

#include <QString>

/// Installation settings kept in "zeltar.ini" (UTF-8) in the program folder.
/// Missing keys take the defaults; the environment can override the server and the password.
struct Settings
{
    static constexpr const char* kFileName = "zeltar.ini";
    static constexpr const char* kSection = "Settings";

    QString serverBase = QStringLiteral("http://127.0.0.1:8080/webapp/");
    QString registrationUrl = QStringLiteral("http://127.0.0.1:8080/Join/join2-2.php");
    QString packagePassword = QStringLiteral("7301@2646@0915");
    int requestTimeoutSeconds = 30;

    /// Reads the settings below the folder, writing the file with the defaults when it is missing.
    /// ZELTAR_SERVER_BASE and ZELTAR_PACKAGE_PASSWORD override what the file says.
    static Result<Settings> load(const QString& programFolder);

    /// The package password alone, for tools that need nothing else: environment, then the
    /// program folder's file, then the default.
    static QString packagePasswordFor(const QString& programFolder);
};
