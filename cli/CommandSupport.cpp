/*
 * Helpers every command shares: reporting a failure as one prefixed line with the bad-input exit
 * status, and reading TestInfo.Inf from a package that is already open.
 */
#include "CommandSupport.h"

#include "package/PackageArchive.h"

int ReportFailure(QTextStream& err, const QString& message)
{
    // A core message could span lines; the contract is one line per failure.
    QString line = message;
    // "\r\n" is replaced first, so a Windows line end becomes one space rather than two.
    line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    line.replace(u'\n', u' ');
    line.replace(u'\r', u' ');
    err << "zeltar-pack: " << line << '\n';
    return kExitBadInput;
}

Result<TestInfoContent> ReadPackageTestInfo(const PackageReader& reader)
{
    const int index = reader.indexOf(QLatin1String(kTestInfoFileName));
    // A package without the entry parses empty bytes and gets the defaults, not a failure.
    if (index < 0) {
        return ReadTestInfoBytes({});
    }
    const Result<QByteArray> bytes = reader.read(index);
    if (!bytes) {
        return bytes.status();
    }
    return ReadTestInfoBytes(bytes.value());
}
