#pragma once

#include "app/Result.h"
#include "authoring/AuthoringDraft.h"
#include "authoring/TestInfoWriter.h"

#include <QString>

#include <functional>

/// Caption of the progress window while a package is built.
inline const QString kBuildCaption = QStringLiteral("문제지 파일로 저장하고 있습니다..");
/// Shown after a save that produced the package.
inline const QString kSavedMessage = QStringLiteral(" 출제한 시험문제지를 저장하였습니다. ");

/// Reports a build's progress: a position from 0 to 100 and the caption to show with it.
using BuildProgress = std::function<void(int position, const QString& caption)>;

/// A package that was written completely.
struct BuiltPackage
{
    QString path; ///< the target it now lies at
    QString guid; ///< the guid inside it, for ExamGuid and the upload
};

/// Turns an authoring draft into an exam package file.
///
/// The files are staged in a fresh folder (so a page picked from the staging folder itself is
/// never deleted before it is copied), "TestInfo.Inf" is written beside them, the folder is packed
/// into the scratch archive "Exam/OTestData.ZIP" and that archive replaces the target in one
/// step. Any failure stops the build with a message and leaves the target as it was: a package is
/// never written without a file it names. Afterwards "MakeTest" holds exactly the packed files.
///
/// BuildPackage may run on a worker thread so the window keeps painting; builds are serialised
/// because they share the scratch archive and "MakeTest". The progress callback runs on the
/// building thread.
class PackageBuilder
{
public:
    PackageBuilder(QString programFolder, QString password);

    Result<BuiltPackage> BuildPackage(const AuthoringDraft& draft, const QString& guid, const QString& targetPath,
                                      const BuildProgress& progress = {}) const;

    QString stagingFolder() const;
    QString scratchArchivePath() const;

private:
    Status CopyFilesToStaging(const AuthoringDraft& draft, const QString& stage, const BuildProgress& progress) const;
    static Status WriteTestInfo(const AuthoringDraft& draft, const QString& guid, const QString& stage);
    Status PackStagedFiles(const QString& stage) const;
    Status MoveArchiveTo(const QString& targetPath) const;
    void KeepStagedFiles(const QString& stage) const;

    QString programFolder_;
    QString password_;
};

/// The guid a build writes: the reopened package's own while the draft was just loaded from one
/// and that package had a guid; otherwise a new one.
QString GuidForBuild(bool loadedFromPackage, const QString& examGuid);

/// The save target for the name chosen in the save dialog: its extension replaced by ".QTZ", or
/// ".QTZ" appended when it has none. An extension that already reads ".qtz" in any case is kept,
/// so choosing an existing package replaces that very file.
QString PackageTargetPath(const QString& chosenPath);

/// Checks what a build cannot turn into a sound package, with a message for the teacher: no
/// category or grade, no answer-choice count, an answer holding ":" (the key would be cut there),
/// a line break where the file keeps one line, and text that code page 949 cannot store.
Status CheckDraftForBuild(const AuthoringDraft& draft);

/// The "TestInfo.Inf" content of a draft: bare file names, the audio and explanation keys only
/// when their fields do not show their hints, 4 or 5 choices, one key line per grid row.
/// Expects a draft that CheckDraftForBuild accepted.
PackageDraft PackageDraftFor(const AuthoringDraft& draft, const QString& guid);

/// The files a build copies, in order: pages, then the audio and the explanation file when their
/// fields name one. A later file with the same bare name replaces an earlier one.
QStringList FilesToStage(const AuthoringDraft& draft);
