/*
 * Serves a group's test packages: the paged catalogue, download tickets, uploads from teachers,
 * the category and grade lists, and the file name a download is saved as. An upload is checked
 * against the signed-in user, then opened and verified with the server's package password. It is
 * then stored in three steps: reserve a slot in Store, write a new file revision through
 * PackageStorage, and publish the record against the slot's earlier revision. Catalogue and
 * download both refuse a request whose user id differs from the viewer's, and they only reach
 * packages of the viewer's group.
 */
#include "CatalogueService.h"

#include "app/Cp949.h"
#include "package/PackageArchive.h"
#include "package/TestInfoReader.h"
#include "service/FieldRules.h"

#include <QDateTime>
#include <QRegularExpression>

namespace webapp {

namespace {

constexpr int kMaxTitle = 100;
constexpr int kMaxSubject = 50;
constexpr int kMaxGuid = 64;
constexpr int kMaxSearch = 50;

Refused badUpload(const QString& message)
{
    return Refused{Refusal::BadInput, message};
}

/// Opens the package as every client will and returns what its TestInfo.Inf says.
Result<TestInfoContent> inspectPackage(const QString& path, const QString& password)
{
    // Checks run in order, and the first failure is returned. The package must open with the
    // password, every entry must verify, TestInfo.Inf must exist and parse, and each file it names
    // must be inside the package.
    PackageReader reader;
    if (const Status opened = reader.open(path, password); !opened) {
        return Result<TestInfoContent>::failure(QStringLiteral("패키지를 열 수 없습니다: ") + opened.error());
    }
    if (const QStringList broken = reader.verifyAll(); !broken.isEmpty()) {
        return Result<TestInfoContent>::failure(QStringLiteral("손상된 항목이 있습니다: ") + broken.join(u", "));
    }
    const int infoIndex = reader.indexOf(QString::fromLatin1(kTestInfoFileName));
    if (infoIndex < 0) {
        return Result<TestInfoContent>::failure(QStringLiteral("TestInfo.Inf가 없습니다."));
    }
    Result<QByteArray> infoBytes = reader.read(infoIndex);
    if (!infoBytes) {
        return infoBytes.status();
    }
    Result<TestInfoContent> content = ReadTestInfoBytes(infoBytes.value());
    if (!content) {
        return Result<TestInfoContent>::failure(QStringLiteral("TestInfo.Inf를 읽을 수 없습니다: ") + content.error());
    }
    // A package without its pages or audio would fail on every student's machine.
    QStringList needed = content->info.image.mid(0, content->info.pages);
    if (!content->info.audio.isEmpty()) {
        needed.append(content->info.audio);
    }
    // Only the first pages image names are required, plus the audio file when one is named. An
    // empty name in that range fails as a missing file.
    for (const QString& name : needed) {
        if (name.isEmpty() || reader.indexOf(name) < 0) {
            return Result<TestInfoContent>::failure(QStringLiteral("패키지에 없는 파일: ") + name);
        }
    }
    return content;
}

} // namespace

CatalogueService::CatalogueService(Store& store, PackageStorage& storage, QString packagePassword)
    : store_(store), storage_(storage), packagePassword_(std::move(packagePassword))
{
}

Outcome<CatalogueView> CatalogueService::catalogue(const UserRecord& viewer, const QString& requestedUserId,
                                                   const QString& search, int page)
{
    // A viewer can only list their own catalogue, and it always shows the viewer's own group.
    if (requestedUserId != viewer.userId) {
        return Refused{Refusal::Forbidden, QStringLiteral("다른 사용자의 시험지 목록은 볼 수 없습니다.")};
    }
    CatalogueView view;
    view.userId = viewer.userId;
    // The search text is trimmed and cut to 50 characters, and a page number below 1 becomes 1,
    // before either reaches the store.
    view.search = search.trimmed().left(kMaxSearch);
    view.page = std::max(1, page);
    Result<PackagePage> found =
        store_.listPackages(viewer.groupId, view.search, (view.page - 1) * kPageSize, kPageSize);
    if (!found) {
        return Outcome<CatalogueView>::internal(found.status());
    }
    view.total = found->total;
    // This is ceiling division with a floor of one page. With a page size of 20, 41 packages give
    // 3 pages, and none gives 1.
    view.pageCount = std::max<qint64>(1, (found->total + kPageSize - 1) / kPageSize);
    view.rows = found->rows;
    return view;
}

Outcome<DownloadTicket> CatalogueService::download(const UserRecord& viewer, const QString& requestedUserId,
                                                   qint64 packageId)
{
    if (requestedUserId != viewer.userId) {
        return Refused{Refusal::Forbidden, QStringLiteral("다른 사용자의 시험지는 받을 수 없습니다.")};
    }
    // The package is looked up by id alone, and the revision and group checks follow. A record
    // without a positive revision, or one from another group, is refused with the same NotFound as
    // an unknown id.
    Result<std::optional<PackageRecord>> found = store_.findPackage(packageId);
    if (!found) {
        return Outcome<DownloadTicket>::internal(found.status());
    }
    // Another group's package is answered like a missing one, so ids reveal nothing.
    if (!found.value() || found.value()->revision <= 0 || found.value()->groupId != viewer.groupId) {
        return Refused{Refusal::NotFound, QStringLiteral("시험지를 찾을 수 없습니다.")};
    }
    // The ticket carries the record and the storage path of its current revision.
    return DownloadTicket{*found.value(), storage_.filePath(found.value()->id, found.value()->revision)};
}

Outcome<PackageRecord> CatalogueService::upload(const UserRecord& uploader, const FormValues& form,
                                                IncomingPackage& file)
{
    const QString userId = form.value(QStringLiteral("userid"));
    const QString groupId = form.value(QStringLiteral("academy"));
    const QString guid = form.value(QStringLiteral("guid"));
    // The form checks come before anything touches the uploaded file: the user id must match, the
    // uploader must be a teacher in their own group, and the GUID must be 1 to 64 letters, digits,
    // underscores or hyphens. The pattern needs at least one character, so an empty GUID fails
    // too.
    if (userId != uploader.userId) {
        return Refused{Refusal::Forbidden, QStringLiteral("로그인한 사용자와 userid가 다릅니다.")};
    }
    // The stored level decides; the form's userlevel is only what the client believes.
    if (!uploader.isAuthor()) {
        return Refused{Refusal::Forbidden, QStringLiteral("시험지를 올릴 권한이 없습니다.")};
    }
    if (groupId != uploader.groupId) {
        return Refused{Refusal::Forbidden, QStringLiteral("자기 그룹에만 올릴 수 있습니다.")};
    }
    static const QRegularExpression guidShape(QStringLiteral("^[A-Za-z0-9_\\-]+$"));
    if (guid.size() > kMaxGuid || !guidShape.match(guid).hasMatch()) {
        return badUpload(QStringLiteral("guid가 없거나 올바르지 않습니다."));
    }
    QString title = form.value(QStringLiteral("title")).trimmed();
    QString subject = form.value(QStringLiteral("subject")).trimmed();
    QString grade = form.value(QStringLiteral("grade")).trimmed();
    // Title, subject and grade are trimmed before the plain-text check. Empty ones pass here and
    // are filled from the package later.
    for (const QString* text : {&title, &subject, &grade}) {
        if (!FieldRules::isPlainText(*text)) {
            return badUpload(QStringLiteral("제목, 분류, 학년에 쓸 수 없는 문자가 있습니다."));
        }
    }
    // An empty file is refused before finish() is ever called on it.
    if (file.size() == 0) {
        return badUpload(QStringLiteral("file1에 패키지 파일이 없습니다."));
    }
    if (const Status finished = file.finish(); !finished) {
        return Outcome<PackageRecord>::internal(finished);
    }
    Result<TestInfoContent> content = inspectPackage(file.path(), packagePassword_);
    if (!content) {
        return badUpload(content.error());
    }
    // The GUID inside the package must equal the form's, so a package is never stored under a GUID
    // other than its own.
    if (content->info.guid != guid) {
        return badUpload(QStringLiteral("패키지의 guid(%1)가 양식의 guid와 다릅니다.").arg(content->info.guid));
    }
    // Any blank form field falls back to the trimmed value from TestInfo.Inf.
    if (title.isEmpty()) {
        title = content->info.title.trimmed();
    }
    if (subject.isEmpty()) {
        subject = content->info.subject.trimmed();
    }
    if (grade.isEmpty()) {
        grade = content->info.grade.trimmed();
    }
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // reservePackage returns the slot for this GUID. When another group already holds it, the
    // slot's group differs and the upload is refused before any file is installed.
    Result<Store::PackageSlot> slot = store_.reservePackage(guid, uploader.groupId, uploader.userId, now);
    if (!slot) {
        return Outcome<PackageRecord>::internal(slot.status());
    }
    if (slot->groupId != uploader.groupId) {
        return Refused{Refusal::Conflict, QStringLiteral("다른 그룹이 같은 guid의 시험지를 이미 올렸습니다.")};
    }
    // The title is cut to 100 characters, and subject and grade to 50. Each upload gets a fresh
    // revision, so it is installed under a different revision from the slot's current one.
    PackageRecord package;
    package.id = slot->id;
    package.guid = guid;
    package.groupId = uploader.groupId;
    package.uploader = uploader.userId;
    package.title = title.left(kMaxTitle);
    package.subject = subject.left(kMaxSubject);
    package.grade = grade.left(kMaxSubject);
    package.revision = PackageStorage::newRevision();
    package.size = file.size();
    package.uploadedAt = now;
    if (const Status installed = storage_.install(file, package.id, package.revision); !installed) {
        return Outcome<PackageRecord>::internal(installed);
    }
    // Publishing succeeds only while the stored revision is still the one the slot reported. If
    // another upload published first, or the store fails, the newly installed file is discarded
    // and the previous revision stays in place.
    Result<bool> published = store_.publishPackage(package, slot->revision);
    if (!published || !published.value()) {
        storage_.discard(package.id, package.revision);
        if (!published) {
            return Outcome<PackageRecord>::internal(published.status());
        }
        return Refused{Refusal::Conflict, QStringLiteral("같은 시험지가 동시에 올라오고 있습니다. 다시 시도하세요.")};
    }
    // A download that already opened the old file keeps reading it; new ones get the new revision.
    storage_.discard(package.id, slot->revision);
    return package;
}

// Categories and grades come from the same store list, told apart by the item kind string and
// limited to the given group.
Result<QStringList> CatalogueService::categories(const QString& groupId)
{
    return store_.listItems(QStringLiteral("category"), groupId);
}

Result<QStringList> CatalogueService::grades(const QString& groupId)
{
    return store_.listItems(QStringLiteral("grade"), groupId);
}

// The saved name is built from the title: unsafe characters become underscores, the result is
// trimmed and cut to 80 characters, and trailing dots are removed. The title "수학: 1단원?" becomes
// "수학_ 1단원_.QTZ". A title of only dots, or one that code page 949 cannot encode, falls back to the
// GUID.
QString CatalogueService::downloadFileName(const PackageRecord& package)
{
    // "%" and "+" would change meaning when the client decodes the link twice; path and reserved
    // characters would not survive as a file name.
    static const QRegularExpression unsafe(QStringLiteral("[\\\\/:*?\"<>|%+#&=;\\x00-\\x1f\\x7f]"));
    QString name = package.title;
    name.replace(unsafe, QStringLiteral("_"));
    name = name.trimmed().left(80);
    while (name.endsWith(u'.')) {
        name.chop(1);
    }
    if (name.isEmpty() || !Cp949::canEncode(name)) {
        name = package.guid;
    }
    return name + QStringLiteral(".QTZ");
}

} // namespace webapp
