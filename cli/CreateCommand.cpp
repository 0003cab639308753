/*
 * Builds a new package from an authoring folder. ReadExamFolder checks exam.ini and lists the
 * files to pack. Those files are copied into a temporary staging folder, and a freshly written
 * TestInfo.Inf is added beside them. The staging folder is then packed to the target. The new guid
 * is printed only after packing succeeds, so output on standard output means a package was
 * written.
 */
#include "CreateCommand.h"

#include "ExamIni.h"
#include "app/SharedHelpers.h"
#include "package/PackageArchive.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

int RunCreateCommand(const CommandContext& context)
{
    const QString& target = context.positional.at(0);
    const QString folder = context.options.value(QStringLiteral("--from"));
    Result<ExamSource> source = ReadExamFolder(folder);
    if (!source) {
        return ReportFailure(context.err, source.error());
    }
    PackageDraft& draft = source->draft;
    // The guid is set here because ReadExamFolder fills in everything else in the draft.
    draft.guid = NewGuidHex();

    // The package holds exactly what is staged, so exam.ini and stray files in the folder stay out.
    const QTemporaryDir staging;
    // QTemporaryDir removes the staging folder and its contents when this function returns,
    // including after every early failure return below.
    if (!staging.isValid()) {
        return ReportFailure(context.err,
                             QStringLiteral("cannot create a staging folder: %1").arg(staging.errorString()));
    }
    const QDir sourceDir(folder);
    for (const QString& name : source->files) {
        if (!QFile::copy(sourceDir.filePath(name), staging.filePath(name))) {
            return ReportFailure(context.err, QStringLiteral("cannot copy %1").arg(sourceDir.filePath(name)));
        }
    }
    // TestInfo.Inf is written after the copies; checkFolderFile has already kept any page or audio
    // from having that name.
    if (const Status written = WriteTestInfoFile(draft, staging.filePath(QLatin1String(kTestInfoFileName))); !written) {
        return ReportFailure(context.err, written.error());
    }
    if (const Status packed = PackageWriter::packFolder(staging.path(), target, context.password); !packed) {
        return ReportFailure(context.err, packed.error());
    }
    context.out << draft.guid << '\n';
    return kExitSuccess;
}
