#pragma once

#include "app/Result.h"
#include "package/TestInfoReader.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QTextStream>

class PackageReader;

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitBadInput = 1; ///< bad input or a failed check
inline constexpr int kExitUsage = 2;

/// What a command gets once the command line has been taken apart.
struct CommandContext
{
    QStringList positional;          ///< the command's arguments, in order
    QHash<QString, QString> options; ///< "--from" -> its value
    QString password;                ///< the package password to use
    QTextStream& out;
    QTextStream& err;
};

/// Writes "zeltar-pack: message" as one line on the error stream; returns kExitBadInput.
int ReportFailure(QTextStream& err, const QString& message);

/// "TestInfo.Inf" of an opened package, read in memory. A package without one gives the defaults,
/// as the loader treats it.
Result<TestInfoContent> ReadPackageTestInfo(const PackageReader& reader);
