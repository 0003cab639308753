/*
 * Prepares a package upload and reads its reply. UploadFileName turns the exam title into a file
 * name: refused characters become "_", the name is cut to a byte limit and device names are
 * defused. UploadPackagePath places that name in the program folder's "Temp". BuildUploadForm
 * assembles the post fields and the file part for the upload endpoint, and InterpretUploadReply
 * sorts the server's answer into accepted, refused or failed transfer, each with its message.
 * TransferPercent turns byte counts into a progress percentage.
 */
#include "UploadForm.h"

#include "app/Cp949.h"
#include "server/LoginReply.h"
#include "server/ServerEndpoints.h"

#include <QDir>
#include <QFileInfo>

#include <string_view>

namespace {

const QString kPackageExtension = QStringLiteral(".QTZ");
const QString kUploadFolder = QStringLiteral("Temp");
// Linux allows 255 bytes per name; this leaves room for the extension and a save file's suffix.
constexpr qsizetype kMaxNameBytes = 200;
constexpr int kMaxReasonLength = 200;

bool refusedInFileNames(char32_t c)
{
    // Control characters below 0x20 and DEL are refused along with these nine characters.
    static constexpr std::u32string_view kRefused = U"\\/:*?\"<>|";
    return c < 0x20 || c == 0x7F || kRefused.find(c) != std::u32string_view::npos;
}

QString withSafeCharacters(const QString& title)
{
    QString cleaned;
    // The title is walked by code point rather than by UTF-16 unit, so a character outside the BMP
    // is tested and replaced as one.
    const QList<uint> codePoints = title.toUcs4();
    for (const uint codePoint : codePoints) {
        const char32_t c = codePoint;
        const QString character = QString::fromUcs4(&c, 1);
        // Each refused or unencodable code point becomes a single "_", and trimming afterwards
        // drops any leading and trailing blanks.
        cleaned += refusedInFileNames(c) || !Cp949::canEncode(character) ? QStringLiteral("_") : character;
    }
    return cleaned.trimmed();
}

QString cutToNameLimit(const QString& name)
{
    QString cut;
    qsizetype bytes = 0;
    const QList<uint> codePoints = name.toUcs4();
    for (const uint codePoint : codePoints) {
        const char32_t c = codePoint;
        const QString character = QString::fromUcs4(&c, 1);
        // This counts UTF-8 bytes and stops before the character that would pass the limit, so a
        // three-byte Hangul syllable is never split: 67 syllables make 201 bytes, so 66 are kept.
        bytes += character.toUtf8().size();
        if (bytes > kMaxNameBytes) {
            break;
        }
        cut += character;
    }
    // The cut can leave a blank at the end, so the name is trimmed again.
    return cut.trimmed();
}

bool isWindowsDeviceName(const QString& name)
{
    // Only the part before the first dot counts, trimmed and uppercased, so "con.txt" and "Con "
    // both match.
    const QString stem = name.section(u'.', 0, 0).trimmed().toUpper();
    static const QStringList devices = {QStringLiteral("CON"), QStringLiteral("PRN"), QStringLiteral("AUX"),
                                        QStringLiteral("NUL")};
    if (devices.contains(stem)) {
        return true;
    }
    // COM1 to COM9 and LPT1 to LPT9 match, while COM0 and COM10 do not.
    return stem.size() == 4 && (stem.startsWith(QStringLiteral("COM")) || stem.startsWith(QStringLiteral("LPT"))) &&
           stem.at(3) >= u'1' && stem.at(3) <= u'9';
}

QString keptAt(const QString& packagePath)
{
    return QStringLiteral("\n문제지 파일은 %1에 저장되어 있습니다.").arg(packagePath);
}

QString refusalReason(const QString& reply)
{
    const QLatin1String marker(ReplyMarkers::kError);
    // This takes the text after the first error marker and is called only once HasMarker has found
    // one. It trims blanks and controls and keeps at most 200 characters.
    const QString reason = TrimBlanksAndControls(reply.mid(reply.indexOf(marker) + marker.size()));
    return reason.left(kMaxReasonLength);
}

} // namespace

QString UploadFileName(const QString& title, const QString& guid)
{
    // Cleaning comes before cutting, so the byte limit counts the replacements. A title of only
    // blanks trims to empty and falls back to the guid.
    QString name = cutToNameLimit(withSafeCharacters(title));
    if (name.isEmpty()) {
        name = guid;
    }
    // The device check runs after the guid fallback, and "NUL" becomes "_NUL.QTZ".
    if (isWindowsDeviceName(name)) {
        name.prepend(u'_');
    }
    return name + kPackageExtension;
}

QString UploadPackagePath(const QString& programFolder, const QString& title, const QString& guid)
{
    // Folder "/app" and title "Math" give "/app/Temp/Math.QTZ".
    return QDir(QDir(programFolder).filePath(kUploadFolder)).filePath(UploadFileName(title, guid));
}

UploadForm BuildUploadForm(const QString& serverBase, const SignedInUser& user, const QString& guid,
                           const AuthoringDraft& draft, const QString& packagePath)
{
    UploadForm form;
    form.address = EndpointAddress(serverBase, Endpoints::kUpload);
    // These fields are sent in this order, and the "subject" field carries the draft's category.
    form.fields = {
        {QStringLiteral("cmd"), QStringLiteral("upload")},
        {QStringLiteral("academy"), user.groupId},
        {QStringLiteral("userid"), user.userId},
        {QStringLiteral("userlevel"), user.level},
        {QStringLiteral("guid"), guid},
        {QStringLiteral("title"), draft.title},
        {QStringLiteral("subject"), draft.category},
        {QStringLiteral("grade"), draft.grade},
    };
    // Only the bare file name reaches the server; the full local path is used only to read the
    // file.
    form.file = {QStringLiteral("file1"), QFileInfo(packagePath).fileName(), packagePath,
                 QByteArrayLiteral("octet/stream")};
    return form;
}

UploadOutcome InterpretUploadReply(const ServerReply& reply, const QString& packagePath)
{
    // A refusal may come with an error status; its "<ERR>" reason is what the teacher needs.
    const QString text = reply.text();
    // The marker is checked before the transfer status, so a refusal that comes with an HTTP error
    // still reports as Refused with its reason.
    if (HasMarker(text, ReplyMarkers::kError)) {
        QString message = QStringLiteral("서버가 문제지 등록을 거절했습니다.");
        const QString reason = refusalReason(text);
        if (!reason.isEmpty()) {
            message += QStringLiteral("\n사유: ") + reason;
        }
        return {UploadOutcome::Kind::Refused, message + keptAt(packagePath)};
    }
    // Both failure messages end with the package path, so the teacher can find the built file.
    if (!reply.ok) {
        QString message =
            QStringLiteral("서버에 문제지를 보내지 못했습니다. 네트워크 연결을 확인한 뒤 다시 시도하세요.");
        if (!reply.error.isEmpty()) {
            message += QStringLiteral("\n(") + reply.error + u')';
        }
        return {UploadOutcome::Kind::TransferFailed, message + keptAt(packagePath)};
    }
    return {UploadOutcome::Kind::Accepted, kUploadedMessage};
}

int TransferPercent(qint64 done, qint64 total)
{
    // This guard avoids division by zero and negative counts; 1 of 3 gives 33, because integer
    // division cuts the fraction.
    if (total <= 0 || done <= 0) {
        return 0;
    }
    if (done >= total) {
        return 100;
    }
    return static_cast<int>(done * 100 / total);
}
