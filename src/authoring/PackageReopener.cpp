/*
 * Reopens a package for editing. The package is unpacked into a temporary folder under "LoadData",
 * its test info file is read into a copy of the current draft, and only when both steps succeed
 * does the unpacked folder replace "LoadData/Data". LoadTestInfo gets the Data folder as its path
 * prefix before the swap, so the loaded paths point where the files will lie afterwards. When a
 * step fails, the old Data folder stays and the caller's draft is left untouched.
 */
#include "PackageReopener.h"

#include "app/IniProfile.h"
#include "app/SharedHelpers.h"
#include "package/PackageArchive.h"
#include "package/TestInfoReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

const QString kInfo = QStringLiteral("info");
const QString kData = QStringLiteral("data");
const QString kTest = QStringLiteral("test");
const QString kWorkFolder = QStringLiteral("LoadData");
const QString kDataFolder = QStringLiteral("Data");

Status reopenFailure(const QString& detail)
{
    return Status::failure(QStringLiteral("시험문제 파일을 불러오지 못했습니다.\n") + detail);
}

// A stored name with folder parts would point outside the unpacked files; the entries were
// unpacked under their bare names, so that is where the file is.
QString unpackedPath(const QString& folderPrefix, const QString& storedName)
{
    // With the Data prefix and a stored name "p1.jpg", the result is the prefix followed by
    // "p1.jpg". An empty bare name gives an empty path.
    const QString bare = BareEntryName(storedName);
    return bare.isEmpty() ? QString() : folderPrefix + bare;
}

// A field the package leaves alone keeps its text, unless it names a file of the unpacking that
// this reopening replaces: that file is gone, so the field shows its hint again.
QString fileField(const QString& storedName, const QString& currentText, const QString& folderPrefix,
                  const QString& hint)
{
    if (QString path = unpackedPath(folderPrefix, storedName); !path.isEmpty()) {
        return path;
    }
    // Current text under the Data prefix points into the folder this reopening replaces, so it
    // falls back to the hint. A path elsewhere is kept.
    return currentText.startsWith(folderPrefix) ? hint : currentText;
}

// A grade or category typed into the package stays what it was even when the server's list no
// longer offers it; a silently kept earlier choice would be saved in its place.
void takeIfGiven(QString& field, const QString& stored)
{
    if (!stored.isEmpty()) {
        field = stored;
    }
}

Result<QStringList> readPages(const IniProfile& ini, const QString& folderPrefix)
{
    // A missing "pages" key counts as 1, so "image1" is still read.
    const int pages = ini.readInteger(kData, QStringLiteral("pages"), 1);
    if (pages < 0 || pages > kMaxPages) {
        return reopenFailure(QStringLiteral("쪽 수가 올바르지 않습니다: %1").arg(pages));
    }
    QStringList files;
    for (int page = 1; page <= pages; ++page) {
        const QString path =
            unpackedPath(folderPrefix, ini.readString(kData, QStringLiteral("image") + QString::number(page)));
        // Pages with no stored name are skipped, so the list can be shorter than the count.
        if (!path.isEmpty()) {
            files.append(path);
        }
    }
    return files;
}

Result<QList<AnswerGridRow>> readRows(const IniProfile& ini)
{
    // A missing "max" key gives zero rows.
    const int count = ini.readInteger(kTest, QStringLiteral("max"), 0);
    if (count < 0 || count > kMaxQuestions) {
        return reopenFailure(
            QStringLiteral("문제 수가 올바르지 않습니다: %1 (0에서 %2까지)").arg(count).arg(kMaxQuestions));
    }
    QList<AnswerGridRow> rows;
    rows.reserve(count);
    for (int question = 1; question <= count; ++question) {
        const QString line = ini.readString(kTest, QString::number(question));
        // Each key line is split at colons. Field 1 becomes a type cell and field 2 is the answer,
        // which is why a build refuses colons in either.
        rows.append({TypeCellOfLetter(ExtractField(line, u':', 1)), ExtractField(line, u':', 2)});
    }
    return rows;
}

// Only "4" and "5" name an item of the box; anything else leaves none chosen, and a build then
// asks the teacher to choose.
int choiceIndexOf(const IniProfile& ini)
{
    // "selnums" 5 gives index 1. A missing key gives 0 - 4 = -4, which maps to -1.
    const int index = ini.readInteger(kTest, QStringLiteral("selnums"), 0) - 4;
    return index == 0 || index == 1 ? index : -1;
}

Result<QByteArray> readInfoFile(const QString& folder)
{
    // Without QDir::CaseSensitive the name filter ignores case, so a differently cased info file
    // is still found. Sorting by name makes the pick deterministic when several match.
    const QStringList found =
        QDir(folder).entryList({QLatin1String(kTestInfoFileName)}, QDir::Files | QDir::Hidden, QDir::Name);
    if (found.isEmpty()) {
        return reopenFailure(QStringLiteral("시험 정보 파일(%1)이 없습니다.").arg(QLatin1String(kTestInfoFileName)));
    }
    QFile file(QDir(folder).filePath(found.first()));
    if (!file.open(QIODevice::ReadOnly)) {
        return reopenFailure(file.errorString());
    }
    return file.readAll();
}

} // namespace

PackageReopener::PackageReopener(QString programFolder, QString password)
    : programFolder_(std::move(programFolder)), password_(std::move(password))
{
}

QString PackageReopener::workFolder() const
{
    return QDir(programFolder_).filePath(kWorkFolder);
}

QString PackageReopener::dataFolder() const
{
    return QDir(workFolder()).filePath(kDataFolder) + u'/';
}

Result<ReopenedPackage> PackageReopener::reopen(const QString& packagePath, const AuthoringDraft& current) const
{
    // isFile is false for a folder as well as for a missing path.
    if (!QFileInfo(packagePath).isFile()) {
        return reopenFailure(QStringLiteral("파일을 찾을 수 없습니다: ") + packagePath);
    }
    if (!QDir().mkpath(workFolder())) {
        return reopenFailure(QStringLiteral("작업 폴더를 만들 수 없습니다: ") + workFolder());
    }
    // The temporary folder sits inside the work folder beside Data, so the later rename stays
    // within one parent folder.
    QTemporaryDir fresh(QDir(workFolder()).filePath(kDataFolder + QStringLiteral(".new-XXXXXX")));
    if (!fresh.isValid()) {
        return reopenFailure(fresh.errorString());
    }
    if (Status extracted = ExtractPackage(packagePath, fresh.path()); !extracted) {
        return extracted;
    }
    const Result<QByteArray> info = readInfoFile(fresh.path());
    if (!info) {
        return info.status();
    }
    // The paths are built with the final Data prefix, not the temporary path, because the files
    // move there on the swap.
    Result<ReopenedPackage> loaded = LoadTestInfo(info.value(), dataFolder(), current);
    if (!loaded) {
        return loaded;
    }
    if (Status swapped = SwapInDataFolder(fresh.path()); !swapped) {
        return swapped;
    }
    // The unpacked folder now lives on as Data, so the temporary-folder guard must not remove
    // anything on destruction.
    fresh.setAutoRemove(false);
    return loaded;
}

Status PackageReopener::ExtractPackage(const QString& packagePath, const QString& folder) const
{
    PackageReader reader;
    Status unpacked = reader.open(packagePath, password_);
    if (unpacked) {
        unpacked = reader.extractAll(folder);
    }
    return unpacked ? unpacked : reopenFailure(unpacked.error());
}

Status PackageReopener::SwapInDataFolder(const QString& freshFolder) const
{
    const QString live = QDir(workFolder()).filePath(kDataFolder);
    // A new guid makes the retired name unique, so a leftover from an earlier run never blocks the
    // rename.
    const QString retired = QDir(workFolder()).filePath(kDataFolder + QStringLiteral(".old-") + NewGuidHex());
    const bool hadLive = QFileInfo::exists(live);
    QDir dir;
    if (hadLive && !dir.rename(live, retired)) {
        return reopenFailure(QStringLiteral("이전에 불러온 파일을 정리할 수 없습니다: ") + live);
    }
    if (!dir.rename(freshFolder, live)) {
        if (hadLive) {
            // The earlier Data folder is put back, so the paths of the previous reopening still
            // lead to their files.
            dir.rename(retired, live);
        }
        return reopenFailure(QStringLiteral("풀어 놓은 파일을 옮길 수 없습니다: ") + live);
    }
    if (hadLive) {
        // The retired folder is deleted only after the new Data folder is in place.
        QDir(retired).removeRecursively();
    }
    // Loose files directly in the work folder belong to no reopening.
    ClearFolder(workFolder());
    return {};
}

Result<ReopenedPackage> LoadTestInfo(const QByteArray& infoBytes, const QString& folderPrefix,
                                     const AuthoringDraft& current)
{
    const IniProfile ini = IniProfile::fromBytes(infoBytes, IniProfile::Encoding::Cp949);
    // The draft starts as a copy of the current one, so fields the package lacks keep their
    // current values. The guid is read from the info section.
    ReopenedPackage reopened{current, ini.readString(kInfo, QStringLiteral("guid"))};
    AuthoringDraft& draft = reopened.draft;
    // The title and message are always replaced, even with empty text when the keys are missing.
    draft.title = ini.readString(kInfo, QStringLiteral("title"));
    draft.message = DecodeMessage(ini.readString(kInfo, QStringLiteral("message")));
    takeIfGiven(draft.grade, ini.readString(kInfo, QStringLiteral("target")));
    takeIfGiven(draft.category, ini.readString(kInfo, QStringLiteral("subject")));
    // Missing keys fall back to "10" questions and "30" for the time. This text is separate from
    // the rows that readRows builds from the same "max" key.
    draft.questionCountText = ini.readString(kTest, QStringLiteral("max"), QStringLiteral("10"));
    draft.testTimeText = ini.readString(kTest, QStringLiteral("testtime"), QStringLiteral("30"));

    Result<QStringList> pages = readPages(ini, folderPrefix);
    if (!pages) {
        return pages.status();
    }
    draft.pageFiles = std::move(pages).value();
    draft.audioPath = fileField(ini.readString(kData, QStringLiteral("audio")), current.audioPath, folderPrefix,
                                AuthoringHints::kAudio);
    draft.studyPath = fileField(ini.readString(kData, QStringLiteral("study")), current.studyPath, folderPrefix,
                                AuthoringHints::kStudy);

    Result<QList<AnswerGridRow>> rows = readRows(ini);
    if (!rows) {
        return rows.status();
    }
    draft.rows = std::move(rows).value();
    draft.choiceIndex = choiceIndexOf(ini);
    return reopened;
}

QString TypeCellOfLetter(const QString& letter)
{
    // An empty letter is read as objective, matching the single-answer type cell "객관식,S".
    if (letter.isEmpty() || letter == u"S") {
        return QStringLiteral("객관식,S");
    }
    if (letter == u"J") {
        return QStringLiteral("주관식,J");
    }
    if (letter == u"M") {
        return QStringLiteral("객관식(복수정답),M");
    }
    if (letter == u"A") {
        return QStringLiteral("객관식(모두선택),A");
    }
    // An unknown letter is kept after "?," so the cell still carries it in its letter position.
    return QStringLiteral("?,") + letter;
}
