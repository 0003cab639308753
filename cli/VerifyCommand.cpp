/*
 * Checks a package for integrity and completeness and prints every problem found, not just the
 * first. RunVerifyCommand starts from the entry checks of verifyAll, then parses TestInfo.Inf and
 * adds what missingFiles finds, so one run lists CRC failures and absent pages together. The exit
 * code is success only when that list is empty.
 */
#include "VerifyCommand.h"

#include "package/PackageArchive.h"

namespace {

/// The problems with the files TestInfo.Inf names. Names are matched by their bare part, regardless
/// of case, since that is how they land and are opened on Windows.
QStringList missingFiles(const PackageReader& reader, const TestInfoContent& content)
{
    QStringList problems;
    const TestInfoType& info = content.info;
    // With zero or fewer pages the loop below does not run, so this is the only problem reported
    // for the pages.
    if (info.pages < 1) {
        problems.append(QStringLiteral("TestInfo.Inf declares no pages"));
    }
    for (int page = 1; page <= info.pages; ++page) {
        const QString name = info.imageOf(page);
        if (name.isEmpty()) {
            problems.append(QStringLiteral("page %1 has no file name in TestInfo.Inf").arg(page));
        } else if (reader.indexOf(BareEntryName(name)) < 0) {
            problems.append(QStringLiteral("page %1 file %2 is missing").arg(QString::number(page), name));
        }
    }
    // The audio file is optional: an empty name adds no problem.
    if (!info.audio.isEmpty() && reader.indexOf(BareEntryName(info.audio)) < 0) {
        problems.append(QStringLiteral("audio file %1 is missing").arg(info.audio));
    }
    return problems;
}

} // namespace

int RunVerifyCommand(const CommandContext& context)
{
    PackageReader reader;
    if (const Status opened = reader.open(context.positional.at(0), context.password); !opened) {
        return ReportFailure(context.err, opened.error());
    }
    QStringList problems = reader.verifyAll();
    const int testInfoIndex = reader.indexOf(QLatin1String(kTestInfoFileName));
    if (testInfoIndex < 0) {
        problems.append(QStringLiteral("TestInfo.Inf is missing"));
    } else if (const Result<QByteArray> bytes = reader.read(testInfoIndex); bytes) {
        const Result<TestInfoContent> content = ReadTestInfoBytes(bytes.value());
        if (content) {
            problems += missingFiles(reader, content.value());
        } else {
            problems.append(QStringLiteral("TestInfo.Inf: %1").arg(content.error()));
        }
    }
    // An unreadable TestInfo.Inf is already among verifyAll's problems.

    if (problems.isEmpty()) {
        context.out << "OK\n";
        return kExitSuccess;
    }
    // Problems go to the output stream, not the error stream, and the bad-input exit code follows.
    for (const QString& problem : problems) {
        context.out << problem << '\n';
    }
    return kExitBadInput;
}
