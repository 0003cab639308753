/*
 * Turns an AuthoringDraft into an exam package file. CheckDraftForBuild first rejects anything the
 * package cannot store. Then BuildPackage, under one process-wide mutex, copies the named files
 * into a fresh temporary folder beside "MakeTest", writes the test info file there, packs the
 * folder into the scratch archive and moves that archive onto the target. Only after the target is
 * written do the staged files move into "MakeTest". The free functions pick the guid, the target
 * name, the staged file list and the PackageDraft that the info file is written from.
 */
#include "PackageBuilder.h"

#include "app/Cp949.h"
#include "app/SharedHelpers.h"
#include "package/PackageArchive.h"
#include "package/TestInfoReader.h"
#include "server/LoginReply.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSaveFile>
#include <QTemporaryDir>

#include <filesystem>
#include <system_error>

namespace {

const QString kStagingFolder = QStringLiteral("MakeTest");
// The scratch archive's path is relative to the program folder. Every builder using the same
// folder packs into this one file.
const QString kScratchArchive = QStringLiteral("Exam/OTestData.ZIP");
const QString kPackageExtension = QStringLiteral(".QTZ");

// Every build stages into "MakeTest" and packs into the one scratch archive.
QMutex& buildMutex()
{
    // A function-local static, so one mutex is shared by all PackageBuilder objects in the
    // process, whatever their program folders.
    static QMutex mutex;
    return mutex;
}

void report(const BuildProgress& progress, int position)
{
    // An empty callback means nobody is listening, and reporting is skipped.
    if (progress) {
        progress(position, kBuildCaption);
    }
}

Status buildFailure(const QString& detail)
{
    return Status::failure(QStringLiteral("문제지 파일을 만들지 못했습니다.\n") + detail);
}

// A field showing its hint, or nothing but blanks, names no file.
bool namesFile(const QString& text, const QString& hint)
{
    // A path of nothing but spaces or control characters is not staged.
    return text != hint && !TrimBlanksAndControls(text).isEmpty();
}

std::optional<QString> fileKeyValue(const QString& text, const QString& hint)
{
    // Only a text equal to the hint gives no key. Any other text is reduced to its bare entry
    // name.
    return text == hint ? std::nullopt : std::optional<QString>(BareEntryName(text));
}

std::filesystem::path fsPath(const QString& path)
{
    // Going through UTF-16 keeps every character of a non-ASCII path when it is handed to
    // std::filesystem.
    return {path.toStdU16String()};
}

// Replaces the target in one step, so readers never see half a package.
Status copyReplacing(const QString& source, const QString& target)
{
    // QSaveFile writes to a temporary file. An early return without commit discards that file, so
    // the target keeps its old content.
    QFile in(source);
    QSaveFile out(target);
    if (!in.open(QIODevice::ReadOnly)) {
        return Status::failure(QStringLiteral("%1: %2").arg(source, in.errorString()));
    }
    if (!out.open(QIODevice::WriteOnly)) {
        return Status::failure(QStringLiteral("%1: %2").arg(target, out.errorString()));
    }
    // Copying in 1 MiB chunks keeps memory use flat even for a large audio file.
    constexpr qint64 kChunk = qint64(1) << 20;
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(kChunk);
        // An empty read before the end of the source counts as a read failure.
        if (chunk.isEmpty() || out.write(chunk) != chunk.size()) {
            return Status::failure(QStringLiteral("%1: %2").arg(target, out.errorString()));
        }
    }
    if (!out.commit()) {
        return Status::failure(QStringLiteral("%1: %2").arg(target, out.errorString()));
    }
    return {};
}

// The label names the field in the teacher's message. singleLine is false only for the student
// message, which may span lines.
struct CheckedText
{
    QString label;
    QString text;
    bool singleLine = true;
};

// The order decides which failure the teacher sees first: the five header fields, then two texts
// per grid row (50 rows give 100 entries), then the staged file names.
QList<CheckedText> textsToStore(const AuthoringDraft& draft)
{
    QList<CheckedText> texts = {
        {QStringLiteral("시험 제목"), draft.title},
        {QStringLiteral("시험 분류"), draft.category},
        {QStringLiteral("대상 학년"), draft.grade},
        {QStringLiteral("시험 시간"), draft.testTimeText},
        {QStringLiteral("안내 메시지"), draft.message, false},
    };
    for (qsizetype i = 0; i < draft.rows.size(); ++i) {
        const QString question = QString::number(i + 1);
        texts.append({question + QStringLiteral("번 문제의 형식"), draft.rows.at(i).typeCell});
        texts.append({question + QStringLiteral("번 문제의 정답"), draft.rows.at(i).answer});
    }
    const QStringList files = FilesToStage(draft);
    for (const QString& file : files) {
        // A file name is checked as its bare name, the form the info file stores.
        texts.append({QStringLiteral("파일 이름 ") + file, BareEntryName(file)});
    }
    return texts;
}

QString unstorableCharacters(const QString& text)
{
    QString found;
    // Working by code points checks a character outside the BMP as one character, not as two
    // surrogate halves.
    const QList<uint> codePoints = text.toUcs4();
    for (const uint codePoint : codePoints) {
        const char32_t wide = codePoint;
        const QString character = QString::fromUcs4(&wide, 1);
        // Each unstorable character is listed once, in order of first appearance, so a text with
        // the same emoji three times reports it once.
        if (!Cp949::canEncode(character) && !found.contains(character)) {
            found += character;
        }
    }
    return found;
}

Status checkStorable(const CheckedText& checked)
{
    if (checked.singleLine && (checked.text.contains(u'\n') || checked.text.contains(u'\r'))) {
        return Status::failure(checked.label + QStringLiteral("에는 줄바꿈을 쓸 수 없습니다."));
    }
    const QString unstorable = unstorableCharacters(checked.text);
    if (!unstorable.isEmpty()) {
        return Status::failure(checked.label + QStringLiteral("에 저장할 수 없는 문자가 있습니다: ") + unstorable);
    }
    return {};
}

Status checkChosen(const QString& text, const QString& label, const QString& message)
{
    const QString trimmed = TrimBlanksAndControls(text);
    // A box that is blank or still shows its label counts as not chosen.
    return trimmed.isEmpty() || trimmed == label ? Status::failure(message) : Status();
}

Status checkKeyLines(const QList<AnswerGridRow>& rows)
{
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QString question = QString::number(i + 1);
        // The reopener splits each key line at colons, so an answer "a:b" would come back as "a"
        // alone.
        if (rows.at(i).answer.contains(u':')) {
            return Status::failure(question + QStringLiteral("번 문제의 정답에는 콜론(:)을 쓸 수 없습니다."));
        }
        // Only the letter taken from the type cell goes into the key line, so only the letter is
        // checked. The label part may contain anything.
        if (LetterOfTypeCell(rows.at(i).typeCell).contains(u':')) {
            return Status::failure(question + QStringLiteral("번 문제의 형식에는 콜론(:)을 쓸 수 없습니다."));
        }
    }
    return {};
}

Status checkStagedNames(const AuthoringDraft& draft)
{
    const QStringList files = FilesToStage(draft);
    for (const QString& file : files) {
        const QString bare = BareEntryName(file);
        if (bare.isEmpty()) {
            return Status::failure(QStringLiteral("파일 이름이 없는 항목이 있습니다: ") + file);
        }
        // The comparison ignores case because the staged file would land in the same folder as the
        // info file written next to it.
        if (bare.compare(QLatin1String(kTestInfoFileName), Qt::CaseInsensitive) == 0) {
            return Status::failure(
                QStringLiteral("'%1' 파일은 넣을 수 없습니다. 시험 정보 파일과 이름이 같습니다.").arg(file));
        }
    }
    return {};
}

} // namespace

PackageBuilder::PackageBuilder(QString programFolder, QString password)
    : programFolder_(std::move(programFolder)), password_(std::move(password))
{
}

QString PackageBuilder::stagingFolder() const
{
    return QDir(programFolder_).filePath(kStagingFolder);
}

QString PackageBuilder::scratchArchivePath() const
{
    return QDir(programFolder_).filePath(kScratchArchive);
}

Result<BuiltPackage> PackageBuilder::BuildPackage(const AuthoringDraft& draft, const QString& guid,
                                                  const QString& targetPath, const BuildProgress& progress) const
{
    // An empty guid is rejected before anything touches the disk.
    if (guid.isEmpty()) {
        return buildFailure(QStringLiteral("시험지 GUID가 비어 있습니다."));
    }
    // Validation runs before the lock, so a rejected draft never waits for another build.
    if (Status checked = CheckDraftForBuild(draft); !checked) {
        return checked;
    }
    // The lock is held until return, which covers the scratch archive and "MakeTest" for the whole
    // build.
    QMutexLocker lock(&buildMutex());
    report(progress, 0);
    if (!QDir().mkpath(programFolder_)) {
        return buildFailure(QStringLiteral("작업 폴더를 만들 수 없습니다: ") + programFolder_);
    }
    // QTemporaryDir fills in "XXXXXX" and deletes the folder with its contents when it leaves
    // scope. That cleans up after every failing return below.
    QTemporaryDir stage(QDir(programFolder_).filePath(kStagingFolder + QStringLiteral(".new-XXXXXX")));
    if (!stage.isValid()) {
        return buildFailure(stage.errorString());
    }
    if (Status copied = CopyFilesToStaging(draft, stage.path(), progress); !copied) {
        return copied;
    }
    report(progress, 10);
    if (Status written = WriteTestInfo(draft, guid, stage.path()); !written) {
        return written;
    }
    report(progress, 30);
    report(progress, 50);
    if (Status packed = PackStagedFiles(stage.path()); !packed) {
        return packed;
    }
    report(progress, 70);
    if (Status moved = MoveArchiveTo(targetPath); !moved) {
        return moved;
    }
    // This runs only after the target is in place, so a failed build leaves "MakeTest" as the last
    // good build left it.
    KeepStagedFiles(stage.path());
    report(progress, 100);
    return BuiltPackage{targetPath, guid};
}

Status PackageBuilder::CopyFilesToStaging(const AuthoringDraft& draft, const QString& stage,
                                          const BuildProgress& progress) const
{
    const QStringList files = FilesToStage(draft);
    QStringList failures;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString& source = files.at(i);
        // Files are staged under their bare names. QFile::copy will not overwrite, so the target
        // is removed first, and that is how a later file with the same bare name replaces an
        // earlier one.
        const QString target = QDir(stage).filePath(BareEntryName(source));
        QFile::remove(target);
        QFile file(source);
        // Failures are collected rather than stopping the loop, so the message lists every file
        // that could not be copied.
        if (!file.copy(target)) {
            failures.append(QStringLiteral("  %1 (%2)").arg(source, file.errorString()));
        }
        // Copying fills positions 0 to 10. With 3 files it reports 3, 6 and 10. The loop is
        // skipped when there are no files, so there is no division by zero.
        report(progress, static_cast<int>(10 * (i + 1) / files.size()));
    }
    if (!failures.isEmpty()) {
        return buildFailure(QStringLiteral("다음 파일을 복사하지 못했습니다:\n") + failures.join(u'\n'));
    }
    return {};
}

Status PackageBuilder::WriteTestInfo(const AuthoringDraft& draft, const QString& guid, const QString& stage)
{
    const Status written =
        WriteTestInfoFile(PackageDraftFor(draft, guid), QDir(stage).filePath(QLatin1String(kTestInfoFileName)));
    // The writer's own message is wrapped in the common build-failure text.
    return written ? written : buildFailure(written.error());
}

Status PackageBuilder::PackStagedFiles(const QString& stage) const
{
    const QString scratch = scratchArchivePath();
    if (!QDir().mkpath(QFileInfo(scratch).absolutePath())) {
        return buildFailure(QStringLiteral("폴더를 만들 수 없습니다: ") + QFileInfo(scratch).absolutePath());
    }
    // A scratch archive left by an earlier failed move is stale.
    QFile::remove(scratch);
    // The staged folder is packed with the builder's password.
    const Status packed = PackageWriter::packFolder(stage, scratch, password_);
    return packed ? packed : buildFailure(packed.error());
}

Status PackageBuilder::MoveArchiveTo(const QString& targetPath) const
{
    const QString scratch = scratchArchivePath();
    const QFileInfo target(targetPath);
    // A folder at the target path is refused before any parent folders are created.
    if (target.isDir()) {
        return buildFailure(QStringLiteral("저장할 곳이 폴더입니다: ") + targetPath);
    }
    if (!QDir().mkpath(target.absolutePath())) {
        return buildFailure(QStringLiteral("폴더를 만들 수 없습니다: ") + target.absolutePath());
    }
    std::error_code error;
    // The error_code overload does not throw. A rename that succeeds replaces the target in one
    // step.
    std::filesystem::rename(fsPath(scratch), fsPath(targetPath), error);
    if (!error) {
        return {};
    }
    // Another file system, or a platform whose rename will not replace: copy into place instead.
    if (Status copied = copyReplacing(scratch, targetPath); !copied) {
        return buildFailure(QStringLiteral("저장할 곳에 쓸 수 없습니다: ") + copied.error());
    }
    // The scratch archive is removed only after a successful copy. A failed copy leaves it behind
    // for PackStagedFiles to remove on the next build.
    QFile::remove(scratch);
    return {};
}

void PackageBuilder::KeepStagedFiles(const QString& stage) const
{
    // The package is complete by now; this folder only shows what the last build packed, so a
    // file that cannot be moved here is no reason to fail the build.
    const QString staging = stagingFolder();
    QDir().mkpath(staging);
    ClearFolder(staging);
    // Hidden files are moved too, so "MakeTest" holds everything that was packed.
    const QStringList files = QDir(stage).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& name : files) {
        QFile::rename(QDir(stage).filePath(name), QDir(staging).filePath(name));
    }
}

QString GuidForBuild(bool loadedFromPackage, const QString& examGuid)
{
    // A draft not loaded from a package always gets a new guid, even when examGuid is set.
    return loadedFromPackage && !examGuid.isEmpty() ? examGuid : NewGuidHex();
}

QString PackageTargetPath(const QString& chosenPath)
{
    // nameStart is the index just past the last '/' or '\', or 0 when there is none. For
    // "C:\a.b\exam" it is 7, while the last dot is at 4, so ".QTZ" is appended.
    const qsizetype nameStart =
        std::max(chosenPath.lastIndexOf(QLatin1Char('/')), chosenPath.lastIndexOf(QLatin1Char('\\'))) + 1;
    const qsizetype dot = chosenPath.lastIndexOf(QLatin1Char('.'));
    // A leading dot belongs to the name (a hidden file), not to an extension.
    if (dot <= nameStart) {
        return chosenPath + kPackageExtension;
    }
    // "exam.qtz" is returned unchanged, while "exam.zip" becomes "exam.QTZ".
    if (chosenPath.mid(dot).compare(kPackageExtension, Qt::CaseInsensitive) == 0) {
        return chosenPath;
    }
    return chosenPath.left(dot) + kPackageExtension;
}

Status CheckDraftForBuild(const AuthoringDraft& draft)
{
    if (Status s = checkChosen(draft.category, AuthoringHints::kCategory,
                               QStringLiteral("시험 분류를 선택하거나 입력하세요."));
        !s) {
        return s;
    }
    if (Status s =
            checkChosen(draft.grade, AuthoringHints::kGrade, QStringLiteral("대상 학년을 선택하거나 입력하세요."));
        !s) {
        return s;
    }
    // Only 0 and 1 pass. PackageDraftFor turns them into 4 and 5 choices, and -1 (nothing chosen)
    // is rejected here.
    if (draft.choiceIndex != 0 && draft.choiceIndex != 1) {
        return Status::failure(QStringLiteral("객관식 문항 수(4지선다형 또는 5지선다형)를 선택하세요."));
    }
    if (Status s = checkKeyLines(draft.rows); !s) {
        return s;
    }
    if (Status s = checkStagedNames(draft); !s) {
        return s;
    }
    // Character checks come last, after the structural checks on boxes, key lines and file names.
    const QList<CheckedText> texts = textsToStore(draft);
    for (const CheckedText& checked : texts) {
        if (Status s = checkStorable(checked); !s) {
            return s;
        }
    }
    return {};
}

PackageDraft PackageDraftFor(const AuthoringDraft& draft, const QString& guid)
{
    PackageDraft package;
    package.guid = guid;
    package.title = draft.title;
    package.subject = draft.category;
    package.message = draft.message;
    package.target = draft.grade;
    // Page names are stored bare. The files were staged under those same names, so each page entry
    // matches a packed file.
    for (const QString& file : draft.pageFiles) {
        package.pages.append(BareEntryName(file));
    }
    package.audio = fileKeyValue(draft.audioPath, AuthoringHints::kAudio);
    package.study = fileKeyValue(draft.studyPath, AuthoringHints::kStudy);
    package.choiceCount = 4 + draft.choiceIndex;
    package.testTime = draft.testTimeText;
    // Every grid row becomes a key entry, including rows with an empty answer.
    for (const AnswerGridRow& row : draft.rows) {
        package.questions.append({LetterOfTypeCell(row.typeCell), row.answer});
    }
    return package;
}

QStringList FilesToStage(const AuthoringDraft& draft)
{
    // Pages come first, in page order, then the audio and the explanation file.
    QStringList files = draft.pageFiles;
    if (namesFile(draft.audioPath, AuthoringHints::kAudio)) {
        files.append(draft.audioPath);
    }
    if (namesFile(draft.studyPath, AuthoringHints::kStudy)) {
        files.append(draft.studyPath);
    }
    return files;
}
