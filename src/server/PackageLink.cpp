/*
 * Recognises package links in the catalogue and works out what a download needs: the re-encoded
 * request address, a file name screened by checkFileName, the target path under Temp, and the
 * failure text shown to the student.
 */
#include "PackageLink.h"

#include "app/Cp949.h"
#include "server/UrlDecode.h"

#include <QRegularExpression>

namespace {

const QLatin1String kPackageExtension(".QTZ");
const QLatin1String kFileNameKey("filename=");

/// Drops any folder or drive part, so the file always lands directly in the download folder.
QString lastPathComponent(const QString& name)
{
    // Slash, backslash and colon all count as separators, so "C:\x\a.QTZ" and "../a.QTZ" both come
    // down to "a.QTZ".
    static const QRegularExpression separator(QStringLiteral("[/\\\\:]"));
    const qsizetype cut = name.lastIndexOf(separator);
    return cut < 0 ? name : name.mid(cut + 1);
}

bool isDeviceName(const QString& name)
{
    // Windows opens these devices whatever extension follows the name.
    static const QRegularExpression device(QStringLiteral("^(CON|PRN|AUX|NUL|COM[0-9]|LPT[0-9])(\\..*)?$"),
                                           QRegularExpression::CaseInsensitiveOption);
    return device.match(name).hasMatch();
}

bool hasForbiddenCharacter(const QString& name)
{
    // Also matches every character below 0x20 and DEL.
    static const QRegularExpression forbidden(QStringLiteral("[<>:\"/\\\\|?*\\x00-\\x1f\\x7f]"));
    return name.contains(forbidden);
}

} // namespace

std::optional<PackageLink> PackageLink::fromAddress(const QString& address)
{
    Result<QString> decoded = UrlDecode(address);
    // The extension may appear anywhere in the decoded address and in any case, for example inside
    // a query string.
    if (!decoded || !decoded->toUpper().contains(kPackageExtension)) {
        return std::nullopt;
    }
    return PackageLink(std::move(decoded).value());
}

QString PackageLink::encodedAddress() const
{
    // "+" and "%" are encoded too: after decoding they stand for themselves, not for a blank or an escape.
    return QString::fromLatin1(Cp949::encode(address_).toPercentEncoding(":/?#@!$&'()*,;="));
}

Result<QString> PackageLink::fileName() const
{
    // Only the first "filename=" counts, and everything after it, later parameters included, is
    // taken as the name before decoding.
    const qsizetype at = address_.indexOf(kFileNameKey);
    if (at < 0) {
        return Result<QString>::failure(QStringLiteral("the link names no file (no \"filename=\")"));
    }
    Result<QString> decoded = UrlDecode(address_.mid(at + kFileNameKey.size()));
    if (!decoded) {
        return decoded;
    }
    // The name is checked after the cut, so the name that is checked is exactly the name that is
    // saved.
    const QString name = lastPathComponent(decoded.value());
    if (const Status usable = checkFileName(name); !usable) {
        return usable;
    }
    return name;
}

Result<QString> PackageLink::targetPath(const QString& programFolder) const
{
    Result<QString> name = fileName();
    if (!name) {
        return name;
    }
    // No separator is added here, so programFolder must already end with "/".
    return programFolder + QStringLiteral("Temp/") + name.value();
}

QString PackageLink::failureMessage(const QString& error) const
{
    return QStringLiteral("WEBDOWN ERR1: ") + error + QStringLiteral("/URL=") + encodedAddress();
}

Status PackageLink::checkFileName(const QString& name)
{
    const auto refuse = [&name](const QString& why) {
        return Status::failure(QStringLiteral("not a usable file name: \"%1\" (%2)").arg(name, why));
    };
    // The checks run in this order, and the first refusal puts its reason in the message.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) {
        return refuse(QStringLiteral("no name"));
    }
    if (hasForbiddenCharacter(name)) {
        return refuse(QStringLiteral("a control character or one of < > : \" / \\ | ? *"));
    }
    if (name.endsWith(u'.') || name.endsWith(u' ')) {
        return refuse(QStringLiteral("ends with a dot or a blank"));
    }
    if (isDeviceName(name)) {
        return refuse(QStringLiteral("a device name"));
    }
    return {};
}
