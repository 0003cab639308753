/*
 * Text helpers for the pages. HtmlEscape escapes five characters, and UrlEncodeCp949
 * percent-encodes a value's code page 949 bytes. HtmlBytesCp949 encodes a whole page, replacing
 * each character the code page lacks with a hex numeric reference.
 */
#include "Html.h"

#include "app/Cp949.h"

#include <QList>

namespace webapp {

QString HtmlEscape(const QString& text)
{
    QString out;
    // An extra eighth is reserved as room for the entities.
    out.reserve(text.size() + text.size() / 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        case '\'':
            out += QLatin1String("&#39;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString UrlEncodeCp949(const QString& text)
{
    return QString::fromLatin1(Cp949::encode(text).toPercentEncoding());
}

QByteArray HtmlBytesCp949(const QString& html)
{
    // When every character fits, the page is encoded in one pass.
    if (Cp949::canEncode(html)) {
        return Cp949::encode(html);
    }
    QString safe;
    safe.reserve(html.size());
    const QList<uint> codePoints = html.toUcs4();
    // The loop walks code points rather than UTF-16 units, so a character beyond U+FFFF becomes
    // one reference. For example, U+1F600 becomes "&#x1f600;", written in lowercase hex.
    for (const uint codePoint : codePoints) {
        const QString one = QString::fromUcs4(reinterpret_cast<const char32_t*>(&codePoint), 1);
        safe += Cp949::canEncode(one) ? one : QStringLiteral("&#x%1;").arg(codePoint, 0, 16);
    }
    return Cp949::encode(safe);
}

} // namespace webapp
