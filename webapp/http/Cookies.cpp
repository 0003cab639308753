/*
 * Reads and writes the session cookie. SessionTokenOf scans every Cookie header, splits it at ";"
 * and returns the rest of the first pair that starts with the cookie name and "=". So "a=1;
 * ZELTAR_SESSION=abc" gives "abc", while "ZELTAR_SESSIONX=abc" does not match.
 */
#include "Cookies.h"

#include <QStringList>

#include <httplib.h>

namespace webapp {

QString SessionTokenOf(const httplib::Request& request)
{
    const std::string wanted = std::string(kSessionCookieName) + '=';
    const auto [first, last] = request.headers.equal_range("Cookie");
    for (auto it = first; it != last; ++it) {
        const QString header = QString::fromLatin1(it->second.data(), static_cast<qsizetype>(it->second.size()));
        for (const QString& pair : header.split(u';')) {
            const QString trimmed = pair.trimmed();
            if (trimmed.startsWith(QLatin1String(wanted.c_str()))) {
                return trimmed.mid(static_cast<qsizetype>(wanted.size()));
            }
        }
    }
    return {};
}

std::string SessionCookieHeader(const QString& token)
{
    return std::string(kSessionCookieName) + '=' + token.toStdString() + "; Path=/; HttpOnly; SameSite=Lax";
}

} // namespace webapp
